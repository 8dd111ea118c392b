#pragma once

#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement; finalized when destroyed.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, const QString &sql); // throws DataError; rejects trailing statements
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    sqlite3_stmt *handle() const { return m_stmt; }
    void bind(int index, const QVariant &value); // 1-based
    bool step();                                 // true while a row is available; throws on error
    void reset();

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// The page cache a connection to a file of fileBytes takes on a machine with
// ramBytes of memory, in KiB: the whole file, up to an eighth of the memory
// and 256 MB, never below the engine's default of 2000 KiB. Lookups into
// large tables miss the default cache on every node of a tree.
qint64 PageCacheKib(qint64 fileBytes, qint64 ramBytes);
qint64 PhysicalMemoryBytes();

struct ResultLayout; // a result's columns as a record set reads them (RecordSet.cpp)

// A read statement lent out of a connection's cache, with what its last run
// returned so the next run can reserve its storage at once.
struct CachedRead
{
    explicit CachedRead(SqliteStatement prepared) : statement(std::move(prepared)) {}
    SqliteStatement statement;
    int lastRows = -1;                          // -1: never read to its end
    std::vector<size_t> lastBytesByColumn;      // text and blob bytes per column
    int reprepares = 0;                         // the engine's count of re-preparations seen
    std::shared_ptr<const ResultLayout> layout; // as read after the last preparation
};

// An open connection to one SQLite database file with the program's settings:
// no foreign keys enforced (the program keeps links itself), a rollback journal,
// a busy timeout, recursive triggers (so a row that INSERT OR REPLACE removes
// passes the delete trigger of the stock figures), and the functions ucase
// and str, and a page cache sized by PageCacheKib.
class SqliteConnection
{
public:
    // Whether opening makes sure the stock figures are sound (StockFigures).
    enum class StockUpkeep { Ensure, Leave };

    // Opens an existing database file; never creates one. Throws DataError when
    // the file is missing or is not a database, or when its stock figures need
    // a rebuild that fails. Leave is for the check that reports on the file
    // as it is.
    explicit SqliteConnection(const QString &path, StockUpkeep upkeep = StockUpkeep::Ensure);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

    // Runs one statement that returns no rows. Throws DataError.
    void execute(const QString &sql);
    qint64 lastInsertRowId() const;
    int changes() const;

    // Whether the file on disk is still the one this connection opened.
    bool stillRefersToFile() const;

    // Whether the column is its table's primary key; remembered per connection
    // until a statement finds the schema changed (forgetSchema).
    bool isPrimaryKey(const char *database, const char *table, const char *column);
    void forgetSchema() { m_primaryKeys.clear(); }

    // The program's text in this engine's dialect; remembered, as list windows
    // and dialogs send the same texts again and again.
    const QString &translated(const QString &programSql);

    // A read statement for the text, prepared once and kept between runs: the
    // engine prepares it again by itself when the schema changed, so its
    // columns are to be read after its first step. Give it back with
    // keepReadStatement once read to its end; one that failed is dropped.
    std::unique_ptr<CachedRead> takeReadStatement(const QString &sql);
    void keepReadStatement(const QString &sql, std::unique_ptr<CachedRead> read);

    // A prepared statement kept with the connection for texts that run again
    // and again with other parameters (the write-back statements); reset and
    // unbound when handed out.
    SqliteStatement &cachedStatement(const QString &sql);

private:
    void closeAfterFailedOpen();

    sqlite3 *m_db = nullptr;
    QString m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    std::unordered_map<std::string, bool> m_primaryKeys;
    std::unordered_map<QString, SqliteStatement> m_statements;
    std::unordered_map<QString, std::unique_ptr<CachedRead>> m_reads;
    std::unordered_map<QString, QString> m_translations;
    std::chrono::steady_clock::time_point m_busySince; // when the current wait for a lock began
};

// The message of the connection's last error.
QString SqliteErrorText(sqlite3 *db);

// Hands out connections for a connection string. One idle connection per
// database file is kept for the next operation.
namespace Engine {

// Throws DataError for a provider other than the single-file engine, a missing
// file or a file that is not a database.
std::unique_ptr<SqliteConnection> connect(const QString &connectionString);

// Gives a connection back after an operation that succeeded.
void release(std::unique_ptr<SqliteConnection> connection);

// Closes the idle connections, to every file or to the one named. Called
// before a database file is copied, replaced, restored or backed up.
void closeIdleConnections(const QString &path = QString());

// How long a connection waits for another process's lock, in milliseconds.
void setBusyTimeout(int milliseconds);
int busyTimeout();

} // namespace Engine
