#include "SqliteBackup.h"

#include "DataError.h"
#include "SqliteConnection.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

namespace {

// Pages copied per step: small enough to report progress and let other
// programs write between steps.
constexpr int kPagesPerStep = 1024;

// One online backup from a source connection into a destination connection;
// finished when destroyed.
class SqliteBackupRun
{
public:
    SqliteBackupRun(sqlite3 *destination, sqlite3 *source)
        : m_backup(sqlite3_backup_init(destination, "main", source, "main"))
    {
        if (!m_backup)
            throw DataError(QStringLiteral("Cannot start the backup: %1").arg(SqliteErrorText(destination)));
    }
    ~SqliteBackupRun()
    {
        if (m_backup)
            sqlite3_backup_finish(m_backup);
    }
    SqliteBackupRun(const SqliteBackupRun &) = delete;
    SqliteBackupRun &operator=(const SqliteBackupRun &) = delete;

    int step() { return sqlite3_backup_step(m_backup, kPagesPerStep); }
    int remaining() const { return sqlite3_backup_remaining(m_backup); }
    int pageCount() const { return sqlite3_backup_pagecount(m_backup); }

    // Ends the backup; the destination's result code.
    int finish()
    {
        const int code = sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        return code;
    }

private:
    sqlite3_backup *m_backup = nullptr;
};

} // namespace

bool SnapshotDatabase(const QString &source, const QString &target, const FileProgress &progress)
{
    // Copied as they are: a snapshot never sets up or rebuilds stock figures.
    SqliteConnection from(source, SqliteConnection::StockUpkeep::Leave);
    SqliteConnection to(target, SqliteConnection::StockUpkeep::Leave);
    SqliteBackupRun backup(to.handle(), from.handle());
    QElapsedTimer waiting;
    for (;;) {
        const int code = backup.step();
        if (code == SQLITE_DONE)
            break;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            // Another program holds a lock: wait for it, but not forever.
            if (!waiting.isValid())
                waiting.start();
            if (waiting.elapsed() > Engine::busyTimeout())
                throw DataError(
                    QStringLiteral("The database '%1' is locked by another program.").arg(source));
            sqlite3_sleep(50);
            continue;
        }
        if (code != SQLITE_OK)
            throw DataError(QStringLiteral("Cannot copy the database '%1': %2")
                                .arg(source, QString::fromUtf8(sqlite3_errstr(code))));
        waiting.invalidate();
        const int pages = backup.pageCount();
        if (progress && pages > 0 &&
            !progress(static_cast<double>(pages - backup.remaining()) / static_cast<double>(pages)))
            return false;
    }
    const int code = backup.finish();
    if (code != SQLITE_OK)
        throw DataError(
            QStringLiteral("Cannot copy the database '%1': %2").arg(source, SqliteErrorText(to.handle())));
    if (progress)
        progress(1.0);
    return true;
}

bool IsSqliteDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
        return false;
    file.close();
    try {
        SqliteConnection connection(path, SqliteConnection::StockUpkeep::Leave); // reads the schema
        return true;
    } catch (const DataError &) {
        return false;
    }
}
