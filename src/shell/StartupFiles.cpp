#include "StartupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Copies through a temporary name, so an interrupted copy never leaves a
// half-written working database behind.
void CopyIfMissing(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source) || QFileInfo::exists(target))
        return;
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (QFile::copy(source, partial)) {
        QFile::setPermissions(partial,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (!QFile::rename(partial, target))
            QFile::remove(partial);
    }
}

} // namespace

void PrepareWorkingDatabase(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString working = folder.filePath(QStringLiteral("stocklan.mdb"));
    CopyIfMissing(folder.filePath(QStringLiteral("basestk.ddb")), working);
    CopyIfMissing(folder.filePath(QStringLiteral("stocklan.ddb")), working);
}
