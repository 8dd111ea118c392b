#include "SqliteConnection.h"

#include "ConnectionString.h"
#include "DataError.h"
#include "ItemMinimum.h"
#include "SqlDialect.h"
#include "StockFigures.h"
#include "StocktakeTables.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <map>

namespace {

int g_busyTimeoutMs = 5000;

// While another connection holds the file, the lock is tried again this often.
// The engine's own timeout sleeps up to 100 ms between tries: a writer that
// sleeps so long can miss every gap between another writer's saves (or a
// backup's steps) and give up although the file was free again and again.
constexpr int kBusyPollMs = 2;

int WaitWhileBusy(void *since, int tries)
{
    auto &start = *static_cast<std::chrono::steady_clock::time_point *>(since);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        start = now;
    if (g_busyTimeoutMs <= 0 || now - start >= std::chrono::milliseconds(g_busyTimeoutMs))
        return 0;
    sqlite3_sleep(kBusyPollMs);
    return 1;
}

// Idle connections by file path.
std::map<QString, std::unique_ptr<SqliteConnection>> &IdleConnections()
{
    static std::map<QString, std::unique_ptr<SqliteConnection>> idle;
    return idle;
}

bool FileIdentity(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    device = static_cast<quint64>(info.st_dev);
    inode = static_cast<quint64>(info.st_ino);
    return true;
}

QString TextArgument(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void ResultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// ucase(x): the text upper-cased with Unicode rules; null stays null.
void UcaseFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    ResultText(context, TextArgument(argv[0]).toUpper());
}

// str(x): a number as text with a leading blank when it is not negative; other
// values as their text; null stays null.
void StrFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_value_int64(argv[0]);
        ResultText(context, (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number));
        return;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(argv[0]);
        ResultText(context,
                   (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number, 'g', 15));
        return;
    }
    default:
        ResultText(context, TextArgument(argv[0]));
        return;
    }
}

} // namespace

qint64 PageCacheKib(qint64 fileBytes, qint64 ramBytes)
{
    constexpr qint64 kDefaultKib = 2000;
    constexpr qint64 kMostKib = 256 * 1024;
    const qint64 wanted = std::min({fileBytes / 1024, ramBytes / 8 / 1024, kMostKib});
    return std::max(kDefaultKib, wanted);
}

qint64 PhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<qint64>(pages) * pageSize : 0;
}

QString SqliteErrorText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// --- SqliteStatement ---------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        throw DataError(SqliteErrorText(db));
    if (!m_stmt)
        throw DataError(QStringLiteral("Invalid SQL statement: the text holds no statement."));
    // One statement per text: anything but blanks or a ';' after it is refused,
    // so a text can never carry a second statement.
    for (const char *rest = tail; rest && *rest; ++rest) {
        if (*rest != ';' && !QChar::isSpace(static_cast<uchar>(*rest))) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DataError(QStringLiteral("Characters found after end of SQL statement."));
        }
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray text =
                value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QByteArray text = value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DataError(SqliteErrorText(m_db));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DataError(SqliteErrorText(m_db));
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// --- SqliteConnection --------------------------------------------------------

SqliteConnection::SqliteConnection(const QString &path, StockUpkeep upkeep) : m_path(path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        throw DataError(QStringLiteral("Could not find file '%1'.").arg(path));
    if (!file.isFile())
        throw DataError(QStringLiteral("'%1' is not a database file.").arg(path));
    FileIdentity(path, m_device, m_inode);

    // Read-write without create: a wrong path never makes a new database. A
    // write-protected file opens read-only.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString message = SqliteErrorText(m_db);
        closeAfterFailedOpen();
        throw DataError(QStringLiteral("Cannot open database '%1': %2").arg(path, message));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, WaitWhileBusy, &m_busySince);
    sqlite3_create_function_v2(m_db, "ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, UcaseFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "str", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, StrFunction,
                               nullptr, nullptr, nullptr);
    try {
        execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
        execute(QStringLiteral("PRAGMA recursive_triggers=ON"));
        execute(
            QStringLiteral("PRAGMA cache_size=-%1").arg(PageCacheKib(file.size(), PhysicalMemoryBytes())));
        // Reading the schema makes a file that is not a database fail here.
        {
            SqliteStatement check(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            check.step();
        }
        // Once per opened file, not per query: the adapter keeps this
        // connection for the next operation.
        if (upkeep == StockUpkeep::Ensure) {
            StockFigures::EnsureSound(*this);
            ItemMinimum::EnsureTable(*this);
            StocktakeTables::EnsureTables(*this);
        }
    } catch (const StockFigures::SetUpCancelled &) {
        closeAfterFailedOpen();
        throw; // the user's choice, not a fault of the file
    } catch (const DataError &error) {
        closeAfterFailedOpen();
        throw DataError(QStringLiteral("Cannot open database '%1': %2").arg(path, error.description()));
    }
}

// The statements kept so far are finalized first, or the engine would
// refuse to close and keep the file open.
void SqliteConnection::closeAfterFailedOpen()
{
    m_statements.clear();
    m_reads.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

SqliteConnection::~SqliteConnection()
{
    m_statements.clear(); // finalized before the connection closes
    m_reads.clear();
    sqlite3_close_v2(m_db);
}

bool SqliteConnection::isPrimaryKey(const char *database, const char *table, const char *column)
{
    std::string key = std::string(database ? database : "") + '\t' + table + '\t' + column;
    const auto found = m_primaryKeys.find(key);
    if (found != m_primaryKeys.end())
        return found->second;
    int primaryKey = 0;
    const bool known = sqlite3_table_column_metadata(m_db, database, table, column, nullptr, nullptr, nullptr,
                                                     &primaryKey, nullptr) == SQLITE_OK;
    const bool result = known && primaryKey != 0;
    m_primaryKeys.emplace(std::move(key), result);
    return result;
}

SqliteStatement &SqliteConnection::cachedStatement(const QString &sql)
{
    constexpr size_t kMostStatements = 64;
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        if (m_statements.size() >= kMostStatements)
            m_statements.clear();
        found = m_statements.emplace(sql, SqliteStatement(m_db, sql)).first;
    }
    found->second.reset();
    return found->second;
}

const QString &SqliteConnection::translated(const QString &programSql)
{
    constexpr size_t kMostTranslations = 256;
    auto found = m_translations.find(programSql);
    if (found == m_translations.end()) {
        if (m_translations.size() >= kMostTranslations)
            m_translations.clear();
        found = m_translations.emplace(programSql, TranslateSql(programSql)).first;
    }
    return found->second;
}

std::unique_ptr<CachedRead> SqliteConnection::takeReadStatement(const QString &sql)
{
    const auto found = m_reads.find(sql);
    if (found == m_reads.end())
        return std::make_unique<CachedRead>(SqliteStatement(m_db, sql));
    std::unique_ptr<CachedRead> read = std::move(found->second);
    m_reads.erase(found);
    return read;
}

void SqliteConnection::keepReadStatement(const QString &sql, std::unique_ptr<CachedRead> read)
{
    // Reset at once: a statement left on a row would hold the file's read lock.
    read->statement.reset();
    constexpr size_t kMostReads = 64;
    if (m_reads.size() >= kMostReads)
        m_reads.clear();
    m_reads[sql] = std::move(read);
}

void SqliteConnection::execute(const QString &sql)
{
    SqliteStatement statement(m_db, sql);
    while (statement.step()) {
    }
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::stillRefersToFile() const
{
    quint64 device = 0;
    quint64 inode = 0;
    return FileIdentity(m_path, device, inode) && device == m_device && inode == m_inode;
}

// --- Engine ------------------------------------------------------------------

namespace Engine {

std::unique_ptr<SqliteConnection> connect(const QString &connectionString)
{
    // The same string comes with every operation: its file is read from it once.
    // Opened by the user interface's thread only, as the idle connections are.
    static QString lastString;
    static QString lastPath;
    if (connectionString.isEmpty() || connectionString != lastString) {
        const ConnectionTarget target = ParseConnectionString(connectionString);
        if (!target.isFileProvider())
            throw DataError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
        // SQLite files carry no password of their own: every file opens. An
        // encrypting engine would check target.databasePassword here.
        const QFileInfo file(target.dataSource);
        lastPath = file.absoluteFilePath();
        // A relative name depends on the current folder: read again each time.
        lastString = file.isAbsolute() ? connectionString : QString();
    }
    const QString path = lastPath;

    auto &idle = IdleConnections();
    const auto found = idle.find(path);
    if (found != idle.end()) {
        std::unique_ptr<SqliteConnection> connection = std::move(found->second);
        idle.erase(found);
        if (connection->stillRefersToFile())
            return connection;
    }
    return std::make_unique<SqliteConnection>(path);
}

void release(std::unique_ptr<SqliteConnection> connection)
{
    if (!connection)
        return;
    if (sqlite3_get_autocommit(connection->handle()) == 0)
        return; // a transaction left open: never reuse such a connection
    const QString path = connection->path();
    IdleConnections()[path] = std::move(connection);
}

void closeIdleConnections(const QString &path)
{
    auto &idle = IdleConnections();
    if (path.isEmpty()) {
        idle.clear();
        return;
    }
    idle.erase(QFileInfo(path).absoluteFilePath());
}

void setBusyTimeout(int milliseconds)
{
    g_busyTimeoutMs = milliseconds; // read by every connection's busy handler
}

int busyTimeout()
{
    return g_busyTimeoutMs;
}

} // namespace Engine
