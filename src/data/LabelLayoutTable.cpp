#include "LabelLayoutTable.h"

#include "SqliteConnection.h"

#include <sqlite3.h>

namespace LabelLayoutTable {

namespace {

bool HasTable(SqliteConnection &connection, const char *name)
{
    SqliteStatement statement(
        connection.handle(),
        QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE")
            .arg(QString::fromLatin1(name)));
    return statement.step() && sqlite3_column_int64(statement.handle(), 0) > 0;
}

} // namespace

void EnsureTable(SqliteConnection &connection)
{
    if (!HasTable(connection, "Material") || HasTable(connection, kTable))
        return;
    const QString columns = QStringLiteral(
        "LabelLayouts (Name TEXT COLLATE NOCASE PRIMARY KEY, PageWidth DOUBLE, PageHeight DOUBLE, "
        "LabelRows INTEGER, LabelColumns INTEGER, LabelWidth DOUBLE, LabelHeight DOUBLE, "
        "LeftMargin DOUBLE, TopMargin DOUBLE, HorizontalGap DOUBLE, VerticalGap DOUBLE)");
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
        connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + columns);
        return;
    }
    // IF NOT EXISTS: another program may have made it since the look.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + columns);
}

} // namespace LabelLayoutTable
