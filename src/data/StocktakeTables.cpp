#include "StocktakeTables.h"

#include "SqliteConnection.h"

#include <sqlite3.h>

namespace StocktakeTables {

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

// Counted is null until the line is counted; OnHand and Cost are written when
// the stocktake is applied, with the Adjustment and the movement (MovementKey)
// that made it. StartMovement is the highest movement key at the start: the
// movements entered since then are those above it.
const char kStocktake[] =
    "Stocktake (PKey INTEGER PRIMARY KEY AUTOINCREMENT, Location INTEGER DEFAULT 0, "
    "WithSub INTEGER DEFAULT 0, Category INTEGER DEFAULT 0, Started DATETIME, "
    "CountDate DATETIME, StartMovement INTEGER DEFAULT 0, Closed INTEGER DEFAULT 0, "
    "Applied DATETIME, UncountedAsZero INTEGER DEFAULT 0, UserRecord INTEGER DEFAULT 0)";
const char kStocktakeLine[] =
    "StocktakeLine (PKey INTEGER PRIMARY KEY AUTOINCREMENT, StocktakeKey INTEGER, MaterialKey INTEGER, "
    "Location INTEGER, Expected DOUBLE DEFAULT 0, Counted DOUBLE, Added INTEGER DEFAULT 0, OnHand DOUBLE, "
    "Cost DOUBLE, Adjustment DOUBLE DEFAULT 0, MovementKey INTEGER DEFAULT 0)";
// One line per item and location: a second workstation adding the same
// unexpected item adds to the line the first one made.
const char kLineIndex[] = "StocktakeLine_Item ON StocktakeLine (StocktakeKey, MaterialKey, Location)";

} // namespace

void EnsureTables(SqliteConnection &connection)
{
    if (!HasTable(connection, "MaterialAction") ||
        (HasTable(connection, "Stocktake") && HasTable(connection, "StocktakeLine")))
        return;
    const QString stocktake = QString::fromLatin1(kStocktake);
    const QString line = QString::fromLatin1(kStocktakeLine);
    const QString index = QString::fromLatin1(kLineIndex);
    // A read-only file lists no stocktakes instead of failing every read.
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
        connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + stocktake);
        connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + line);
        return;
    }
    // One transaction: another program opening the file meanwhile sees both
    // tables or none (IF NOT EXISTS: it may have made them since the look).
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + stocktake);
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + line);
        connection.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + index);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace StocktakeTables
