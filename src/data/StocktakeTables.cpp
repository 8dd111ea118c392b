#include "StocktakeTables.h"

#include "OwnTables.h"

namespace StocktakeTables {

namespace {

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
    EnsureOwnTables(connection, QStringLiteral("MaterialAction"),
                    {QString::fromLatin1(kStocktake), QString::fromLatin1(kStocktakeLine)},
                    {QString::fromLatin1(kLineIndex)});
}

} // namespace StocktakeTables
