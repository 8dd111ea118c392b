#include "StartupFiles.h"

#include "settings/ProgramFolder.h"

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

void PrepareWorkingDatabase(const QString &programFolder, const QString &executableFolder)
{
    const QString working = QDir(programFolder).filePath(QStringLiteral("stocklan.mdb"));
    CopyIfMissing(ShippedFile(programFolder, executableFolder, QStringLiteral("basestk.ddb")), working);
    CopyIfMissing(ShippedFile(programFolder, executableFolder, QStringLiteral("stocklan.ddb")), working);
}
