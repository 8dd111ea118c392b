/*
 * Wraps SQLite connections and prepared statements so that every error becomes a
 * std::runtime_error, and reads query results in one fixed way for the reference timings. A
 * RawStatement keeps its connection's raw handle to fetch error messages.
 */
#include "RawSqlite.h"

#include <cstring>

namespace {

[[noreturn]] void Fail(sqlite3 *db, const std::string &context)
{
    // A null handle means SQLite could not allocate one, so there is no message to ask it for.
    throw std::runtime_error(context + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

RawDatabase::RawDatabase(const std::string &path)
{
    // Without SQLITE_OPEN_CREATE a missing file fails instead of being created.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        // SQLite may hand back a handle even when opening fails, so it is closed here; closing
        // null does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
}

RawDatabase::~RawDatabase()
{
    // close_v2 defers the close while statements remain unfinalized instead of failing.
    sqlite3_close_v2(m_db);
}

void RawDatabase::execute(const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the message and it must be freed with sqlite3_free, so it is copied
        // first.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::int64_t RawDatabase::scalar(const std::string &sql)
{
    RawStatement statement(*this, sql);
    // The first column of the first row; no row gives 0, as does a NULL value.
    return statement.step() ? sqlite3_column_int64(statement.handle(), 0) : 0;
}

void RawDatabase::setPageCacheKib(std::int64_t kib)
{
    execute("PRAGMA cache_size=-" + std::to_string(kib));
}

void RawDatabase::setMemoryMapBytes(std::int64_t bytes)
{
    execute("PRAGMA mmap_size=" + std::to_string(bytes));
}

RawStatement::RawStatement(RawDatabase &db, const std::string &sql) : m_db(db.handle())
{
    // Only the first statement of sql is prepared; any further text is ignored.
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        Fail(m_db, "cannot prepare \"" + sql + "\"");
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_stmt);
}

void RawStatement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        Fail(m_db, "bind");
}

void RawStatement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        Fail(m_db, "bind");
}

void RawStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Fail(m_db, "bind");
}

void RawStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        Fail(m_db, "bind");
}

bool RawStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code other than a row or done throws.
    Fail(m_db, "step");
}

void RawStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Clearing the bindings sets every parameter to NULL, so the next use must bind all it needs.
    sqlite3_clear_bindings(m_stmt);
}

void RawStatement::run()
{
    while (step()) {
    }
    reset();
}

RawReadResult ReadEveryValue(RawDatabase &db, const std::string &sql)
{
    RawStatement statement(db, sql);
    return ReadEveryValue(statement);
}

RawReadResult ReadEveryValue(RawStatement &statement)
{
    sqlite3_stmt *stmt = statement.handle();
    const int columns = sqlite3_column_count(stmt);
    RawReadResult result;
    while (statement.step()) {
        ++result.rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                // Integers are added, float bits xored, text adds its first byte plus its length
                // (1 when empty), blobs their length, nulls nothing; a row (7, 'ab') gives 7 + 97
                // + 2 = 106 and 10 value bytes.
                result.checksum += static_cast<std::uint64_t>(sqlite3_column_int64(stmt, c));
                result.valueBytes += 8;
                break;
            case SQLITE_FLOAT: {
                const double number = sqlite3_column_double(stmt, c);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &number, sizeof bits);
                result.checksum ^= bits;
                result.valueBytes += 8;
                break;
            }
            case SQLITE_TEXT: {
                const unsigned char *text = sqlite3_column_text(stmt, c);
                const int bytes = sqlite3_column_bytes(stmt, c);
                result.checksum += bytes > 0 ? text[0] + static_cast<std::uint64_t>(bytes) : 1;
                result.valueBytes += bytes;
                break;
            }
            case SQLITE_BLOB: {
                const int bytes = sqlite3_column_bytes(stmt, c);
                (void)sqlite3_column_blob(stmt, c);
                result.checksum += static_cast<std::uint64_t>(bytes);
                result.valueBytes += bytes;
                break;
            }
            default:
                break;
            }
        }
    }
    // The reset leaves the statement ready for its next reading.
    statement.reset();
    return result;
}
