#include "SqliteBackup.h"

#include "DataError.h"
#include "SqliteConnection.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

#include <sqlite3.h>

namespace {

// Pages copied per step: the source is read-locked only while a step runs, so
// a step stays short and other programs' saves get in between steps.
constexpr int kPagesPerStep = 64;
// The pause after each step, in which a waiting save takes the file.
constexpr int kPauseMs = 2;
// A save between steps makes the copy start over. After this many restarts
// the rest is copied in one step: the saves then wait for one whole copy,
// which ends, instead of starting the copy over for as long as they come.
constexpr int kRestartsBeforeWholeCopy = 3;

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

    int step(int pages) { return sqlite3_backup_step(m_backup, pages); }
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

namespace {

// How long the copy waits for a step, or for its turn to write-lock the file,
// before it gives up: saves come one after another, so a few busy timeouts.
constexpr int kPatienceTimeouts = 4;
// Locks are tried this often while waiting, instead of the engine's growing
// sleeps: a save holds the file only for a moment, and the copy takes the gap
// after it.
constexpr int kPollMs = 1;

[[noreturn]] void ThrowLocked(const QString &source)
{
    throw DataError(QStringLiteral("The database '%1' is locked by another program.").arg(source));
}

// A connection that holds the file's write lock, so no save changes it while
// the rest is copied; it takes its turn among the saves.
std::unique_ptr<SqliteConnection> HoldOffSaves(const QString &source, qint64 patienceMs)
{
    auto holder = std::make_unique<SqliteConnection>(source, SqliteConnection::StockUpkeep::Leave);
    sqlite3_busy_timeout(holder->handle(), 0);
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        const int code = sqlite3_exec(holder->handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            return holder;
        if ((code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED)
            throw DataError(QStringLiteral("Cannot copy the database '%1': %2")
                                .arg(source, SqliteErrorText(holder->handle())));
        if (waiting.elapsed() > patienceMs)
            ThrowLocked(source);
        sqlite3_sleep(kPollMs);
    }
}

} // namespace

bool SnapshotDatabase(const QString &source, const QString &target, const FileProgress &progress)
{
    // Copied as they are: a snapshot never sets up or rebuilds stock figures.
    SqliteConnection from(source, SqliteConnection::StockUpkeep::Leave);
    SqliteConnection to(target, SqliteConnection::StockUpkeep::Leave);
    // The copy is a fresh temporary file: no journal and no syncs, so that
    // no step holds the source while the disk catches up.
    to.execute(QStringLiteral("PRAGMA journal_mode=OFF"));
    to.execute(QStringLiteral("PRAGMA synchronous=OFF"));
    sqlite3_busy_timeout(from.handle(), 0);
    SqliteBackupRun backup(to.handle(), from.handle());
    const qint64 patience = qint64(kPatienceTimeouts) * Engine::busyTimeout();
    std::unique_ptr<SqliteConnection> holder; // rolled back when it goes
    QElapsedTimer waiting;
    int restarts = 0;
    int lastRemaining = -1;
    for (;;) {
        if (restarts >= kRestartsBeforeWholeCopy && !holder)
            holder = HoldOffSaves(source, patience);
        const int code = backup.step(holder ? -1 : kPagesPerStep);
        if (code == SQLITE_DONE)
            break;
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
            // A save holds the file: wait for the gap after it, but not forever.
            if (!waiting.isValid())
                waiting.start();
            if (waiting.elapsed() > patience)
                ThrowLocked(source);
            sqlite3_sleep(kPollMs);
            continue;
        }
        if (code != SQLITE_OK)
            throw DataError(QStringLiteral("Cannot copy the database '%1': %2")
                                .arg(source, QString::fromUtf8(sqlite3_errstr(code))));
        waiting.invalidate();
        const int pages = backup.pageCount();
        const int remaining = backup.remaining();
        if (lastRemaining >= 0 && remaining >= lastRemaining)
            ++restarts;
        lastRemaining = remaining;
        if (progress && pages > 0 &&
            !progress(static_cast<double>(pages - remaining) / static_cast<double>(pages)))
            return false;
        sqlite3_sleep(kPauseMs);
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
