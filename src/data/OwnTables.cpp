/*
 * Looks up tables by name in sqlite_master and adds the program's own tables to files of the
 * template. It returns early when the template is absent or every table exists. It uses TEMP
 * tables on a read-only main database, and otherwise one IMMEDIATE transaction.
 */
#include "OwnTables.h"

#include "SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>

bool HasTable(SqliteConnection &connection, const QString &name)
{
    SqliteStatement statement(
        connection.handle(),
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    statement.bind(1, name);
    return statement.step() && sqlite3_column_int64(statement.handle(), 0) > 0;
}

namespace {

// The table name is the text before the first space, so each definition must begin with its name
// followed by a space.
QString TableName(const QString &definition)
{
    return definition.section(QLatin1Char(' '), 0, 0);
}

} // namespace

void EnsureOwnTables(SqliteConnection &connection, const QString &templateTable, const QStringList &tables,
                     const QStringList &uniqueIndexes)
{
    if (!HasTable(connection, templateTable))
        return;
    const bool allThere = std::all_of(tables.begin(), tables.end(), [&connection](const QString &table) {
        return HasTable(connection, TableName(table));
    });
    if (allThere)
        return;
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
        for (const QString &table : tables)
            connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + table);
        return;
    }
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString &table : tables)
            connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table);
        for (const QString &index : uniqueIndexes)
            connection.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + index);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback result is ignored, so a failing rollback cannot replace the original
        // exception, which is rethrown below.
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
