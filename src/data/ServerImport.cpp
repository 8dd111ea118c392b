/*
 * Creates the program's schema on a PostgreSQL server and copies a SQLite database file onto it.
 * ImportFile lists the file's tables, matches each one to the server's columns by lower-case name,
 * and streams the shared columns through COPY FROM STDIN in the text form that AppendCopyValue
 * writes. All of it runs inside InTransaction, so a DataError from any table rolls back every
 * table copied before it. The materialaction stock trigger is off while the tables are copied, and
 * the two rebuild functions run only after the last CopyTable.
 */
#include "ServerImport.h"

#include "DataError.h"
#include "PgConnection.h"
#include "ServerSchema.h"
#include "SqliteConnection.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Tables the server keeps itself: the stock figures are made from the movements.
const QStringList kServerKept = {QStringLiteral("stocktotal"), QStringLiteral("stockonlocation"),
                                 QStringLiteral("stockstate")};
// Tables whose fixed rows the schema writes; a file's own rows replace them.
const QStringList kFixedRows = {QStringLiteral("rentgroup")};

// Collects the first column of every result row as text; the list is empty when the query returns
// no rows.
QStringList Column0(PgConnection &server, const QString &sql, const std::vector<QVariant> &parameters = {})
{
    const PgResult result = server.execute(sql, parameters);
    QStringList values;
    for (int row = 0; row < result.rows(); ++row)
        values << result.text(row, 0);
    return values;
}

// One value in COPY's text form: backslash, tab and line breaks escaped,
// bytes as \\x hex.
void AppendCopyValue(QByteArray &line, sqlite3_stmt *stmt, int column)
{
    // The cell's storage type picks the encoding. For example, blob bytes 01 AB are written as
    // \\x01ab; COPY removes one backslash, leaving \x01ab, the hex form the server reads as bytea.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        line += QByteArray::number(sqlite3_column_int64(stmt, column));
        return;
    case SQLITE_FLOAT:
        // Seventeen significant digits give back the same double when the server reads the value.
        line += QByteArray::number(sqlite3_column_double(stmt, column), 'g', 17);
        return;
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                               sqlite3_column_bytes(stmt, column));
        line += "\\\\x" + bytes.toHex();
        return;
    }
    // Text cells arrive here as UTF-8 bytes. Backslash, tab, line feed and carriage return are
    // escaped, so a tab inside a value cannot be read as a column separator.
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int length = sqlite3_column_bytes(stmt, column);
        for (int i = 0; i < length; ++i) {
            const char c = text[i];
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
            }
        }
        return;
    }
    }
}

// Embedded quotes are doubled, so a"b becomes "a""b".
QString QuotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Copies one table's rows (the columns both sides have) through COPY.
qint64 CopyTable(SqliteConnection &file, PgConnection &server, const QString &table,
                 const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << QuotedName(column);
    PGconn *conn = server.handle();
    // The table and column names are lowered because the server spells its names in lower case and
    // quoted names keep their case. The SELECT on the file keeps the file's own spelling.
    const QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN")
                             .arg(QuotedName(table.toLower()), quoted.join(QLatin1Char(',')).toLower());
    // The connection must be in the COPY_IN state before any data is put. Otherwise the server's
    // message is thrown, and nothing is read from the file.
    PGresult *started = PQexec(conn, copy.toUtf8().constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        throw DataError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());

    SqliteStatement select(
        file.handle(),
        QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1Char(',')), QuotedName(table)));
    qint64 rows = 0;
    QByteArray chunk;
    // This becomes false when PQputCopyData fails, and then no further rows are read from the
    // file.
    bool sent = true;
    while (sent && select.step()) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                chunk += '\t';
            AppendCopyValue(chunk, select.handle(), c);
        }
        chunk += '\n';
        ++rows;
        // Rows gather into one buffer and are sent once it holds more than 1 << 20 = 1048576
        // bytes. Whatever is left after the loop is sent afterwards.
        if (chunk.size() > (1 << 20)) {
            sent = PQputCopyData(conn, chunk.constData(), static_cast<int>(chunk.size())) == 1;
            chunk.clear();
        }
    }
    if (sent && !chunk.isEmpty())
        sent = PQputCopyData(conn, chunk.constData(), static_cast<int>(chunk.size())) == 1;
    // Passing a message makes the server fail the COPY. That failure then comes back through
    // PQgetResult and is thrown, so a partly sent table is never committed.
    PQputCopyEnd(conn, sent ? nullptr : "the file could not be read");
    QString error;
    // Results are read until PQgetResult returns null, which the connection requires before its
    // next command. Only the first error message is kept.
    while (PGresult *result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    if (!error.isEmpty())
        throw DataError(QStringLiteral("%1: %2").arg(table, error));
    return rows;
}

// Runs work between BEGIN and COMMIT and returns what it returns. Any exception leads to a
// ROLLBACK and is rethrown unchanged. A DataError raised by the ROLLBACK itself is swallowed, so
// the caller sees the first fault.
template <class Work> auto InTransaction(PgConnection &server, Work work)
{
    server.execute(QStringLiteral("BEGIN"));
    try {
        auto result = work();
        server.execute(QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        try {
            server.execute(QStringLiteral("ROLLBACK"));
        } catch (const DataError &) {
            // A lost connection has rolled back already.
        }
        throw;
    }
}

} // namespace

namespace ServerSetup {

void CreateSchema(PgConnection &server)
{
    // A single table in the current schema is enough to refuse; LIMIT 1 just gives the message a
    // name.
    const QStringList tables = Column0(
        server,
        QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() LIMIT 1"));
    if (!tables.isEmpty())
        throw DataError(
            QStringLiteral("The server database is not empty (it holds the table %1): the schema is "
                           "created in an empty database only.")
                .arg(tables.first()));
    // The lambda returns a value because InTransaction stores work()'s result, which cannot be
    // void.
    InTransaction(server, [&server] {
        server.executeScript(QString::fromUtf8(ServerSchemaScript()));
        return true;
    });
}

qint64 ImportFile(const QString &databaseFile, PgConnection &server)
{
    if (!QFileInfo(databaseFile).isFile())
        throw DataError(QStringLiteral("No database file '%1'.").arg(databaseFile));
    SqliteConnection file(QFileInfo(databaseFile).absoluteFilePath(), SqliteConnection::StockUpkeep::Leave);

    // Lists the file's table names in name order, leaving out SQLite's own tables, whose names
    // start with sqlite.
    QStringList tables;
    {
        SqliteStatement list(file.handle(),
                             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite%' ORDER BY name"));
        while (list.step())
            tables << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(list.handle(), 0)));
    }

    return InTransaction(server, [&] {
        // The figures are made once at the end rather than row by row.
        server.execute(QStringLiteral("ALTER TABLE materialaction DISABLE TRIGGER materialaction_stock"));
        qint64 copied = 0;
        for (const QString &table : tables) {
            const QString lower = table.toLower();
            // The file's copies of the server-kept tables are skipped; the rebuild after the copy
            // makes their rows instead.
            if (kServerKept.contains(lower))
                continue;
            // Reads the server table's live columns, leaving out system columns (attnum <= 0) and
            // dropped ones. An empty list means the current schema has no such table.
            const QStringList serverColumns = Column0(
                server,
                QStringLiteral(
                    "SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                    "AND c.relkind = 'r' AND c.relname = $1 AND a.attnum > 0 AND NOT a.attisdropped"),
                {lower});
            if (serverColumns.isEmpty())
                throw DataError(QStringLiteral("The server database has no table %1: create the schema with "
                                               "\"stocklane-cli server-init\" first.")
                                    .arg(table));
            // The fixed-rows table is emptied so that the file's rows replace the schema's rows.
            // Every other table must have no rows, which LIMIT 1 checks.
            if (kFixedRows.contains(lower)) {
                server.execute(QStringLiteral("DELETE FROM ") + QuotedName(lower));
            } else if (!Column0(server, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QuotedName(lower)))
                            .isEmpty()) {
                throw DataError(
                    QStringLiteral("The server database already holds rows in %1: a file is copied "
                                   "onto a database without rows only.")
                        .arg(table));
            }
            // Only file columns whose lower-case name the server table has are copied. Server
            // columns the file lacks take their defaults under COPY. A table that shares no
            // columns is skipped.
            QStringList columns;
            SqliteStatement info(file.handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
            info.bind(1, table);
            while (info.step()) {
                const QString column =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.handle(), 0)));
                if (serverColumns.contains(column.toLower()))
                    columns << column;
            }
            if (!columns.isEmpty())
                copied += CopyTable(file, server, table, columns);
        }
        server.execute(QStringLiteral("ALTER TABLE materialaction ENABLE TRIGGER materialaction_stock"));
        // Both server functions are called after the trigger is back on and every table is in, so
        // they see all the copied rows.
        server.execute(QStringLiteral("SELECT stock_figures_rebuild()"));
        server.execute(QStringLiteral("SELECT stocklane_reset_keys()"));
        return copied;
    });
}

} // namespace ServerSetup
