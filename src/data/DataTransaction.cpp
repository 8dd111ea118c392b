/*
 * Runs an explicit transaction on one connection, chosen from the connection string in the
 * constructor: a file connection begun with BEGIN IMMEDIATE, or a server connection begun with
 * BEGIN. Every method branches on which of the two pointers is set, and a constructed object has
 * exactly one of them. commit, or a rollback that ends the transaction, clears m_open. The
 * destructor returns the connection to its engine only when m_open is false; otherwise the
 * connection is destroyed.
 */
#include "DataTransaction.h"

#include "ConnectionString.h"
#include "DataError.h"
#include "DataOperations.h"
#include "PgConnection.h"
#include "RecordSet.h"
#include "SqlDialect.h"
#include "SqliteConnection.h"

#include <sqlite3.h>

namespace {

// "?" outside quoted text and names becomes $1, $2, ... for the server.
QString NumberedParameters(const QString &sql)
{
    // Example: SELECT '?', ?, "a?", ? becomes SELECT '?', $1, "a?", $2. A doubled quote inside
    // text closes and reopens the quote, so the text stays quoted.
    QString out;
    out.reserve(sql.size() + 8);
    int number = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            // Numbering starts at 1, matching the order of the bound parameter vector.
            out += QLatin1Char('$') + QString::number(++number);
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

DataTransaction::DataTransaction()
{
    if (IsRemoteMode() || ConnectionString().isEmpty())
        throw DataError(QStringLiteral("No database is open."));
    if (IsServerConnectionString(ConnectionString())) {
        m_server = ServerEngine::connect(ConnectionString());
        m_server->execute(QStringLiteral("BEGIN"));
    } else {
        m_file = Engine::connect(ConnectionString());
        m_file->execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    m_open = true;
}

DataTransaction::~DataTransaction()
{
    // A rollback that did not end the transaction leaves m_open true. The connection is then not
    // released.
    if (m_open)
        rollback();
    // Only a connection that ended its work cleanly is kept for the next one.
    if (!m_open) {
        if (m_server)
            ServerEngine::release(std::move(m_server));
        if (m_file)
            Engine::release(std::move(m_file));
    }
}

void DataTransaction::rollback() noexcept
{
    if (m_file) {
        sqlite3_exec(m_file->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        // sqlite3_get_autocommit returns 0 while a transaction is still open. The result of
        // sqlite3_exec is ignored; the autocommit state alone decides.
        m_open = sqlite3_get_autocommit(m_file->handle()) == 0;
        return;
    }
    try {
        m_server->execute(QStringLiteral("ROLLBACK"));
        m_open = false;
    } catch (const DataError &) {
        // A lost connection has rolled back already; it is not kept.
    }
}

QString DataTransaction::serverSql(const QString &programSql) const
{
    return NumberedParameters(TranslateSql(programSql, SqlTarget::PostgreSql));
}

bool DataTransaction::lockRow(const QString &table, const QString &keyColumn, qint64 key, RowLock lock)
{
    // One ? text serves both engines. For example, a Share lock on orders with id 7 sends SELECT 1
    // FROM orders WHERE id = $1 FOR SHARE with 7 bound.
    const QString select = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyColumn);
    if (m_server) {
        const QString mode =
            lock == RowLock::Share ? QStringLiteral(" FOR SHARE") : QStringLiteral(" FOR UPDATE");
        return m_server->execute(serverSql(select) + mode, {QVariant(key)}).rows() > 0;
    }
    // The prepared statement is cached per text and reset after a single step so the next call can
    // reuse it. A true step means the row exists.
    SqliteStatement &statement = m_file->cachedStatement(select);
    statement.bind(1, QVariant(key));
    const bool found = statement.step();
    statement.reset();
    return found;
}

// On a file nothing runs: the write lock taken by BEGIN IMMEDIATE already makes writers wait.
void DataTransaction::serializeWriters(const QString &table)
{
    // SHARE ROW EXCLUSIVE conflicts with itself and with row writes to the
    // table, not with reads nor with FOR SHARE / FOR UPDATE of its rows.
    if (m_server)
        m_server->execute(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

void DataTransaction::query(RecordSet &rows, const QString &programSql)
{
    if (m_server)
        rows.load(*m_server, TranslateSql(programSql, SqlTarget::PostgreSql), programSql);
    else
        rows.load(*m_file, m_file->translated(programSql));
}

int DataTransaction::execute(const QString &programSql, const std::vector<QVariant> &parameters)
{
    if (m_server)
        return m_server->execute(serverSql(programSql), parameters).affectedRows();
    // Parameters bind at 1-based positions in vector order.
    SqliteStatement &statement = m_file->cachedStatement(m_file->translated(programSql));
    for (size_t i = 0; i < parameters.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, parameters[i]);
    // Steps to the end so the statement completes. changes() then counts the rows it changed.
    while (statement.step()) {
    }
    const int changed = m_file->changes();
    statement.reset();
    return changed;
}

qint64 DataTransaction::insert(const QString &programSql, const std::vector<QVariant> &parameters,
                               const QString &keyColumn)
{
    if (m_server) {
        // RETURNING yields the key in the same round trip. Any row count other than one, or a key
        // text that is not a number, gives 0.
        const PgResult result =
            m_server->execute(serverSql(programSql) + QStringLiteral(" RETURNING ") + keyColumn, parameters);
        return result.rows() == 1 ? result.text(0, 0).toLongLong() : 0;
    }
    // On a file the key comes from lastInsertRowId, not from keyColumn.
    execute(programSql, parameters);
    return m_file->lastInsertRowId();
}

void DataTransaction::commit()
{
    if (!m_open)
        throw DataError(QStringLiteral("The transaction has ended."));
    if (m_server)
        m_server->execute(QStringLiteral("COMMIT"));
    else
        m_file->execute(QStringLiteral("COMMIT"));
    // Cleared only after COMMIT succeeds. If COMMIT throws, m_open stays true and the destructor
    // rolls back.
    m_open = false;
}
