/*
 * Copies, backs up and restores the database file. A backup snapshots the database into a
 * temporary file beside the archive and adds it to a zip archive under the database's file name. A
 * restore extracts the archive into a temporary folder, checks that the first entry is a database
 * and copies it over the target with ReplaceFileWithCopy. That copy goes to a save file that is
 * committed while the old database is exclusively locked. Progress callbacks are split into
 * stages, and a callback that returns false cancels the operation.
 */
#include "DatabaseBackup.h"

#include "DataError.h"
#include "DataOperations.h"
#include "SqliteBackup.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace {

// The share [from, to] of a whole operation's progress.
FileProgress Stage(const FileProgress &whole, double from, double to)
{
    // Example: with from 0.5 and to 1.0, a stage fraction of 0.4 reports 0.5 + 0.5 × 0.4 = 0.7 of
    // the whole. An empty whole gives an empty callback.
    if (!whole)
        return {};
    return [whole, from, to](double fraction) { return whole(from + (to - from) * fraction); };
}

bool SameFile(const QString &a, const QString &b)
{
    // absoluteFilePath resolves a relative path against the current folder but does not follow
    // symbolic links.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool HasSqliteHeader(const QString &path)
{
    QFile file(path);
    // The 16 bytes compared are the 15 characters plus a zero byte. A shorter or unreadable file
    // fails.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// Holds an exclusive lock on an existing database so no other program is in
// the middle of a write while the file is replaced. A damaged database is
// replaced without a lock: mending it is what a restore is for.
std::unique_ptr<SqliteConnection> LockDatabase(const QString &path)
{
    if (!HasSqliteHeader(path))
        return nullptr;
    try {
        auto connection = std::make_unique<SqliteConnection>(path, SqliteConnection::StockUpkeep::Leave);
        connection->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        return connection;
    } catch (const DataError &error) {
        // Only an error whose text contains locked becomes the in-use error. Any other failure
        // counts as damage, and the file is replaced without a lock.
        if (error.description().contains(QLatin1String("locked")))
            throw DataError(QStringLiteral("The database '%1' is in use by another program.").arg(path));
        return nullptr;
    }
}

} // namespace

bool ReplaceFileWithCopy(const QString &source, const QString &target, const FileProgress &progress)
{
    // Closes this program's idle connections to the target before the copy.
    CloseDatabaseConnections(target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Cannot read '%1': %2").arg(source, in.errorString()));
    // QSaveFile writes to a temporary file, and the target changes only at commit. cancelWriting,
    // or destruction without commit, discards the partial copy.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("Cannot write '%1': %2").arg(target, out.errorString()));
    const qint64 total = in.size();
    qint64 done = 0;
    // Copies in blocks of 1 << 20 bytes (1 MiB).
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 got = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (got < 0)
            throw DataError(QStringLiteral("Cannot read '%1': %2").arg(source, in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer.data(), got) != got)
            throw DataError(QStringLiteral("Cannot write '%1': %2").arg(target, out.errorString()));
        done += got;
        // A 3 MiB source reports 1/3, 2/3 and 1. An empty source reports nothing and cannot be
        // cancelled.
        if (progress && total > 0 && !progress(static_cast<double>(done) / static_cast<double>(total))) {
            out.cancelWriting();
            return false;
        }
    }
    // Locked only after the copy, and held across commit until lock goes out of scope at return.
    const auto lock = LockDatabase(target);
    if (!out.commit())
        throw DataError(QStringLiteral("Cannot write '%1': %2").arg(target, out.errorString()));
    return true;
}

BackupResult BackupDatabase(const QString &database, const QString &archive, const FileProgress &progress)
{
    CloseDatabaseConnections(database);
    if (!QFileInfo(database).isFile())
        throw DataError(QStringLiteral("Could not find file '%1'.").arg(database));
    if (SameFile(database, archive))
        throw DataError(QStringLiteral("The archive cannot be the database file itself."));

    // Opened first, so an archive that cannot be updated fails before the copy.
    ZipArchive zip(archive, ZipArchive::Mode::Update);
    // The snapshot sits in the archive's folder. QTemporaryFile deletes it when the function
    // returns, after zip.commit has read it.
    QTemporaryFile snapshot(QFileInfo(archive).absolutePath() + QStringLiteral("/.stocklane-backup-XXXXXX"));
    if (!snapshot.open())
        throw DataError(QStringLiteral("Cannot write in the folder '%1': %2")
                            .arg(QFileInfo(archive).absolutePath(), snapshot.errorString()));
    // The snapshot takes the first half of the progress and the archive write the second. A false
    // return from either counts as a cancel.
    if (!SnapshotDatabase(database, snapshot.fileName(), Stage(progress, 0.0, 0.5)))
        return BackupResult::Cancelled;
    zip.addFile(snapshot.fileName(), QFileInfo(database).fileName());
    if (!zip.commit(Stage(progress, 0.5, 1.0)))
        return BackupResult::Cancelled;
    return BackupResult::Written;
}

QString BackupEntryName(const QString &archive)
{
    const QStringList entries = ZipArchive(archive, ZipArchive::Mode::Read).entryNames();
    // Only the first entry counts, and only when its name contains .mdb. Any other archive reads
    // as holding no backup.
    if (entries.isEmpty() || !entries.first().contains(QLatin1String(".mdb")))
        return QString();
    return entries.first();
}

RestoreResult RestoreDatabase(const QString &archive, const QString &target, const QString &workFolder,
                              const FileProgress &progress)
{
    ZipArchive zip(archive, ZipArchive::Mode::Read);
    const QStringList entries = zip.entryNames();
    // Applies the same test as BackupEntryName.
    if (entries.isEmpty() || !entries.first().contains(QLatin1String(".mdb")))
        return RestoreResult::NotRestored;
    const QString name = ZipArchive::ExtractedFileName(entries.first());
    if (name.isEmpty())
        return RestoreResult::NotRestored;

    if (!QDir().mkpath(workFolder))
        throw DataError(QStringLiteral("Cannot create the folder '%1'.").arg(workFolder));
    // A fresh folder inside workFolder. QTemporaryDir removes it with its contents when the
    // function returns.
    QTemporaryDir extractFolder(QDir(workFolder).filePath(QStringLiteral("restore-XXXXXX")));
    if (!extractFolder.isValid())
        throw DataError(QStringLiteral("Cannot write in the folder '%1': %2")
                            .arg(workFolder, extractFolder.errorString()));
    const ZipArchive::Extraction extraction = zip.extractAll(extractFolder.path(), Stage(progress, 0.0, 0.5));
    if (extraction.cancelled)
        return RestoreResult::Cancelled;

    const QString extracted = extractFolder.filePath(name);
    // Checks the extracted file itself before the target is touched. A missing or non-database
    // file leaves the target as it was.
    if (!QFileInfo(extracted).isFile() || !IsSqliteDatabase(extracted))
        return RestoreResult::NotRestored;
    CloseDatabaseConnections(extracted);
    // The copy takes the second half of the progress. A cancel discards the partial copy and keeps
    // the old database.
    if (!ReplaceFileWithCopy(extracted, target, Stage(progress, 0.5, 1.0)))
        return RestoreResult::Cancelled;
    return RestoreResult::Restored;
}
