#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Thin owners of plain SQLite handles for the data generator and for the
// benchmark's reference timings, which must not go through the program's
// data layer.

class RawDatabase
{
public:
    // Opens an existing file read-write; throws std::runtime_error.
    explicit RawDatabase(const std::string &path);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }
    void execute(const std::string &sql); // runs every statement of the text
    std::int64_t scalar(const std::string &sql);
    // The engine settings the program's kept connection takes, so that a
    // limit read here is held to the same cache: the page cache in KiB and
    // the bytes of the file read through a memory map (0: none).
    void setPageCacheKib(std::int64_t kib);
    void setMemoryMapBytes(std::int64_t bytes);

private:
    sqlite3 *m_db = nullptr;
};

class RawStatement
{
public:
    RawStatement(RawDatabase &db, const std::string &sql);
    ~RawStatement();
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    sqlite3_stmt *handle() const { return m_stmt; }

    // Binding by 1-based index.
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view text);
    void bindNull(int index);

    bool step(); // true while a row is available
    void reset();

    // Steps an insert or update to its end and resets it for the next use.
    void run();

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// The reference reading of a query: prepare, step through every row and read
// every value. Returns a checksum of what was read so nothing is skipped.
struct RawReadResult
{
    std::int64_t rows = 0;
    std::int64_t valueBytes = 0; // 8 per number, the stored length of text and blobs, 0 for null
    std::uint64_t checksum = 0;
};
RawReadResult ReadEveryValue(RawDatabase &db, const std::string &sql);
// The same on a statement prepared once, which is reset after the reading.
RawReadResult ReadEveryValue(RawStatement &statement);
