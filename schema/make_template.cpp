// stocklane_make_template: builds the template databases from the schema scripts.
//
//   stocklane_make_template SCRIPT.sql [SCRIPT.sql ...] OUTPUT.ddb [OUTPUT.ddb ...]
//
// Arguments ending in ".sql" are scripts, run in the order given; the others
// are outputs. Every output is written afresh: the scripts run statement by
// statement in one transaction on a temporary file beside the output, every view is then
// prepared once (SQLite checks a view's body only when it is used), and only
// a complete, checked file is renamed to the output name. On any error the
// tool names the statement's line in the script, removes the temporary file
// and the old output, and exits with status 1.
//
// Host tool of the build: uses the sqlite3 C API only.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

class Failure
{
public:
    explicit Failure(std::string message) : m_message(std::move(message)) {}
    const std::string &message() const { return m_message; }

private:
    std::string m_message;
};

bool readFile(const fs::path &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// 1-based line of the character at offset in text.
int lineAt(const std::string &text, std::size_t offset)
{
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n')
            ++line;
    return line;
}

// Offset of the first character that is neither blank nor part of a comment.
std::size_t skipBlanksAndComments(const std::string &text, std::size_t pos)
{
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
        } else if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            const std::size_t end = text.find("*/", pos + 2);
            pos = end == std::string::npos ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return pos;
}

void execSimple(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = std::string(sql) + ": " + (error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw Failure(message);
    }
}

// Runs every statement of the script in order; a failing statement is named
// by its line in the script.
void runScript(sqlite3 *db, const std::string &script, const std::string &scriptName)
{
    const char *const begin = script.c_str();
    const char *tail = begin;
    while (*tail) {
        const std::size_t start = skipBlanksAndComments(script, static_cast<std::size_t>(tail - begin));
        if (start >= script.size())
            break;
        sqlite3_stmt *raw = nullptr;
        const char *next = nullptr;
        const int rc = sqlite3_prepare_v2(db, begin + start, -1, &raw, &next);
        StmtHandle stmt(raw);
        const int line = lineAt(script, start);
        if (rc != SQLITE_OK) {
            throw Failure(scriptName + ":" + std::to_string(line) + ": " + sqlite3_errmsg(db));
        }
        if (stmt) {
            int step;
            while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            }
            if (step != SQLITE_DONE)
                throw Failure(scriptName + ":" + std::to_string(line) + ": " + sqlite3_errmsg(db));
        }
        if (next == nullptr || next == begin + start)
            break;
        tail = next;
    }
}

// SQLite accepts a view whose body names a missing table or column and fails
// only when the view is used: prepare a select on every view now.
void checkViews(sqlite3 *db)
{
    std::vector<std::string> views;
    {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name", -1,
                               &raw, nullptr) != SQLITE_OK)
            throw Failure(std::string("listing the views: ") + sqlite3_errmsg(db));
        StmtHandle stmt(raw);
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            views.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    }
    for (const std::string &view : views) {
        const std::string sql = "SELECT * FROM \"" + view + "\" LIMIT 0";
        sqlite3_stmt *raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
        StmtHandle stmt(raw);
        if (rc != SQLITE_OK)
            throw Failure("view " + view + ": " + sqlite3_errmsg(db));
    }
}

struct Script
{
    std::string name;
    std::string text;
};

void writeTemplate(const std::vector<Script> &scripts, const fs::path &output)
{
    const fs::path temp = fs::path(output).concat(".tmp");
    std::error_code ec;
    fs::remove(output, ec);
    fs::remove(temp, ec);
    fs::remove(fs::path(temp).concat("-journal"), ec);

    {
        sqlite3 *raw = nullptr;
        const int rc =
            sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK)
            throw Failure("cannot create " + temp.string() + ": " +
                          (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        sqlite3_extended_result_codes(db.get(), 1);

        // A rollback journal, like every connection of the program: the file
        // is complete whenever no write runs. Default page size.
        execSimple(db.get(), "PRAGMA journal_mode = DELETE");
        execSimple(db.get(), "BEGIN");
        for (const Script &script : scripts)
            runScript(db.get(), script.text, script.name);
        checkViews(db.get());
        execSimple(db.get(), "COMMIT");

        sqlite3 *closing = db.release();
        if (sqlite3_close(closing) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(closing);
            sqlite3_close_v2(closing);
            throw Failure("cannot close " + temp.string() + ": " + message);
        }
    }

    fs::rename(temp, output, ec);
    if (ec)
        throw Failure("cannot rename " + temp.string() + " to " + output.string() + ": " + ec.message());
}

void removeOutput(const fs::path &output)
{
    const fs::path temp = fs::path(output).concat(".tmp");
    std::error_code ec;
    fs::remove(temp, ec);
    fs::remove(fs::path(temp).concat("-journal"), ec);
    fs::remove(output, ec);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<Script> scripts;
    std::vector<fs::path> outputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.size() > 4 && argument.compare(argument.size() - 4, 4, ".sql") == 0)
            scripts.push_back({argument, {}});
        else
            outputs.emplace_back(argument);
    }
    if (scripts.empty() || outputs.empty()) {
        std::fprintf(stderr, "usage: %s SCRIPT.sql [SCRIPT.sql ...] OUTPUT.ddb [OUTPUT.ddb ...]\n",
                     argc > 0 ? argv[0] : "make_template");
        return 2;
    }
    for (Script &script : scripts) {
        if (!readFile(script.name, script.text)) {
            std::fprintf(stderr, "stocklane_make_template: cannot read %s\n", script.name.c_str());
            return 1;
        }
    }

    for (const fs::path &output : outputs) {
        std::string failure;
        try {
            writeTemplate(scripts, output);
        } catch (const Failure &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = error.what();
        }
        if (!failure.empty()) {
            std::fprintf(stderr, "stocklane_make_template: %s: %s\n", output.c_str(), failure.c_str());
            // Leave no template of this run behind: the build must not go on
            // with an old or partial file.
            for (const fs::path &other : outputs)
                removeOutput(other);
            return 1;
        }
    }
    return 0;
}
