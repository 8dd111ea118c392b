// File > Restore reads a ZIP archive from anywhere. Reading never crashes, and
// nothing is written outside the restore's work folder but the restored
// database itself; extracting writes only into the folder it is given.

#include "FuzzSupport.h"
#include "data/DataError.h"
#include "data/DatabaseBackup.h"
#include "data/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <cstdint>

namespace {

// Every file below root with its size and time of change, and every folder
// (whose time changes with what is written inside it).
QMap<QString, QString> Listing(const QString &root)
{
    QMap<QString, QString> listing;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        listing.insert(info.filePath(), info.isDir() ? QStringLiteral("folder")
                                                     : QString::number(info.size()) + QLatin1Char(' ') +
                                                           info.lastModified().toString(Qt::ISODateWithMs));
    }
    return listing;
}

bool Inside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

// Every change below root is the target or inside the work folder.
void CheckChanges(const QMap<QString, QString> &before, const QString &root, const QString &target,
                  const QString &work, const char *what)
{
    const QMap<QString, QString> after = Listing(root);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) == it.value() || it.key() == target || it.key() == work ||
            Inside(it.key(), work))
            continue;
        FuzzFailure(what, it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            FuzzFailure(what, QStringLiteral("removed: ") + it.key());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The program folder sits two levels down, so that an entry that climbs
    // out of the work folder lands where it is seen.
    const QString root = FuzzFolder();
    const QString home = root + QStringLiteral("/a/b/home");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    const QString archive = WriteFuzzFile(QStringLiteral("backup.zip"), FuzzBytes(data, size));
    const QString target = home + QStringLiteral("/stocklan.mdb");
    const QString work = home + QStringLiteral("/TMP");

    QMap<QString, QString> before = Listing(root);
    try {
        RestoreDatabase(archive, target, work);
    } catch (const DataError &) {
    }
    CheckChanges(before, root, target, work, "restoring wrote outside the work folder");

    const QString folder = work + QStringLiteral("/extracted");
    before = Listing(root);
    try {
        ZipArchive zip(archive, ZipArchive::Mode::Read);
        const ZipArchive::Extraction extraction = zip.extractAll(folder);
        for (const QString &written : extraction.written) {
            if (QFileInfo(written).absolutePath() != folder)
                FuzzFailure("an entry was extracted outside the folder", written);
        }
    } catch (const DataError &) {
    }
    // The work folder may be made on the way to the folder.
    CheckChanges(before, root, work, folder, "extracting wrote outside the folder");
    return 0;
}
