#pragma once

#include "FieldType.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;
struct ConnectionTarget;

// A result of one statement on the server; cleared when destroyed.
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(pg_result *result) : m_result(result) {}
    pg_result *handle() const { return m_result.get(); }
    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    int affectedRows() const; // of an INSERT, UPDATE or DELETE
    // Column facts as the server describes them.
    QString name(int column) const;
    unsigned int typeOid(int column) const;
    unsigned int tableOid(int column) const; // 0 for a computed column
    int tableColumn(int column) const;       // 1-based; 0 for a computed column
    const char *bytes(int row, int column) const;
    int length(int row, int column) const;

private:
    struct Clear
    {
        void operator()(pg_result *result) const;
    };
    std::unique_ptr<pg_result, Clear> m_result;
};

// An open libpq connection to one database on a PostgreSQL server: UTF-8, ISO
// dates. The password comes from the connection string, or when that has none
// from libpq's own means (~/.pgpass, PGPASSWORD); it is never part of a message.
class PgConnection
{
public:
    // Whether connecting checks that the database holds the program's tables.
    enum class SchemaCheck { Required, Skip };

    // Connects; throws DataError when the server cannot be reached, refuses
    // the login or (Required) lacks the program's schema.
    explicit PgConnection(const ConnectionTarget &target, SchemaCheck check = SchemaCheck::Required);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    pg_conn *handle() const { return m_conn; }
    // host, port, database and user: which idle connection this one can stand for.
    const QString &identity() const { return m_identity; }

    // Runs one statement; a text with a second statement is refused. Throws
    // DataError.
    PgResult execute(const QString &sql) { return execute(sql, {}); }
    // Runs a script of several statements (the schema). Throws DataError.
    void executeScript(const QString &script);
    // Runs one statement with $1.. parameters, sent as text (bytes as binary).
    PgResult execute(const QString &sql, const std::vector<QVariant> &parameters);

    // Statements sent together and answered together: one round trip. A
    // statement that fails leaves the ones after it unrun and throws its
    // DataError once every answer is read. On a kept connection that the
    // server ended, a batch that opens a transaction and commits nothing is
    // sent once more on a new connection: whatever of it ran was rolled back.
    struct Statement
    {
        QString sql;
        std::vector<QVariant> parameters;
    };
    std::vector<PgResult> executeBatch(const std::vector<Statement> &statements);

    // Whether the connection is up and outside any transaction: fit to be kept.
    bool isIdle() const;
    // Whether a kept connection still stands: false when the server has ended
    // it meanwhile (libpq learns that only from what the server sent). Reads
    // what is waiting without sending anything.
    bool stillConnected();
    // Taken from the kept connections: should its first statement find it
    // ended, the connection is made once more and a statement that changes
    // nothing by running twice (BEGIN, SELECT) is sent again.
    void markReused() { m_reused = true; }
    // When the connection was last given back to be kept.
    std::chrono::steady_clock::time_point keptSince() const { return m_keptSince; }
    void markKept() { m_keptSince = std::chrono::steady_clock::now(); }

    // What the catalog says of a column of a table (PQftable/PQftablecol),
    // remembered per connection.
    struct BaseColumn
    {
        QString relation; // the table or view the server names; empty for a computed column
        QString table;    // the base table: empty for a view's or a computed column
        QString column;
        QString typeName; // the declared type (a domain's own name)
        bool isKey = false;
    };
    const BaseColumn &baseColumn(unsigned int tableOid, int columnNumber);

    // The field type of a result column of the given type.
    FieldType fieldTypeOf(unsigned int typeOid) const;

    // A statement text met a second time outside a transaction is prepared on
    // the server and from then on sent without its text; at most this many
    // are kept, the least recently used given up first.
    void setKeptStatementLimit(int limit) { m_keptStatementLimit = std::max(limit, 1); }

private:
    struct Parameters;
    // A statement text (with which parameters are bytes) met on this connection.
    struct KeptStatement
    {
        QByteArray name; // empty until prepared
        quint64 lastUse = 0;
    };
    // The kept statement of the text, null when the text is sent whole: first
    // met, or inside a transaction (where a stale kept statement would abort
    // work that cannot be sent again).
    KeptStatement *keptStatement(const QByteArray &key, bool inTransaction);
    void forgetStatement(const QByteArray &key);
    void forgetAllStatements(); // the session was made anew: nothing of it is left
    void deallocateUnused();
    [[noreturn]] void fail(pg_result *result = nullptr) const;
    pg_result *run(const QByteArray &sql, const Parameters &parameters);
    pg_result *send(const QByteArray &sql, const Parameters &parameters);
    // The answers of one batch, a null result for each statement whose
    // answer never came (the connection broke). keptAnswers: whether it was
    // sent while no transaction was open and an answer came from a kept
    // statement, which may have gone stale.
    std::vector<pg_result *> sendBatch(const std::vector<Statement> &statements, bool *keptAnswers = nullptr);

    pg_conn *m_conn = nullptr;
    bool m_reused = false;
    std::chrono::steady_clock::time_point m_keptSince;
    QString m_identity;
    std::unordered_map<quint64, BaseColumn> m_baseColumns;
    QHash<QByteArray, KeptStatement> m_statements;
    std::vector<QByteArray> m_unusedStatements; // prepared, given up, still to be deallocated
    quint64 m_statementUses = 0;
    quint64 m_statementNames = 0;
    int m_keptStatementLimit = 200;
};

// The field type a column declared with the type name (as the catalog names
// it: int4, citext, a domain) reports.
FieldType FieldTypeOfServerTypeName(const QString &typeName);

// HOST[:PORT] as libpq takes them; HOST may be a socket folder.
void SplitServerAddress(const QString &server, QString &host, QString &port);

// Hands out server connections for a kind "2" connection string; one idle
// connection per server database and user is kept for the next operation.
namespace ServerEngine {

std::unique_ptr<PgConnection> connect(const QString &connectionString);
void release(std::unique_ptr<PgConnection> connection);
void closeIdleConnections();

} // namespace ServerEngine
