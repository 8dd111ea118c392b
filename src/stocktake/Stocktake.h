#pragma once

#include "data/DataError.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// A stocktake: the count of one location (optionally with its sub-locations,
// optionally of one category of items) that sets the stock figures to what
// was counted. Kept in the program's own tables Stocktake and StocktakeLine
// on the current database (a file or the server), so a count can be left and
// continued later, from another workstation too.
//
// The figures of a line:
//   expected  the item's quantity at the location when the stocktake started;
//   moved     every change of that figure since then (goods received, shipped
//             and transferred in or out while counting);
//   on hand   the figure now: expected + moved;
//   counted   what was counted, or nothing yet;
//   difference = counted - (expected + moved).
// Applying writes, per line with a difference, one receiving into or one
// shipping out of the line's location, so the figure becomes the counted
// quantity whatever moved while counting, and no other location changes.
//
// Every function works through the data layer's connection (ConnectionString)
// and throws DataError when the database fails; a rule that refuses what was
// asked throws StocktakeRefused, whose text is meant for the user. No function
// shows a window.

// Stocktake.PKey: the number the user sees and names on the command line.
using StocktakeNumber = qint32;

enum class StocktakeStatus { Open, Closed };

// What a new stocktake counts.
struct StocktakeScope
{
    qint32 location = 0;           // Location.GroupID
    bool withSubLocations = false; // every location beneath it in the tree too
    qint32 category = 0;           // MaterialGroup.GroupID with its sub-categories; 0 = every item
};

// One stocktake as lists show it.
struct StocktakeInfo
{
    StocktakeNumber number = 0;
    StocktakeScope scope;
    QString locationPath; // "Store:Shelf 2" (LocationPath's form)
    QString categoryPath; // "Tools:Hand tools"; empty for every category
    QDateTime started;    // when the expected quantities were taken
    QDate countDate;      // the day of the count: the adjustments are dated so
    StocktakeStatus status = StocktakeStatus::Open;
    QDateTime applied;            // closed: when the adjustments were written
    bool uncountedAsZero = false; // closed: how uncounted lines were applied
    int lines = 0;
    int countedLines = 0;
};

// One line of the count sheet, the counting grid and the review.
struct StocktakeLine
{
    qint32 key = 0; // StocktakeLine.PKey
    qint32 location = 0;
    QString locationPath;
    qint32 itemKey = 0; // Material.PKey
    QString item;       // MaterialName
    QString barCode;
    QString unit;    // MUnit
    double cost = 0; // the item's cost; for a closed stocktake the cost it was applied at
    double expected = 0;
    double moved = 0;
    double onHand = 0; // now; for a closed stocktake as it was just before the adjustment
    std::optional<double> counted;
    // Not on the sheet at the start: added while counting (a scan of an item
    // that was not expected there). Its expected quantity is the figure at
    // the start as far as the movements entered since then tell.
    bool addedWhileCounting = false;
    // Closed stocktakes: the quantity applied (positive received, negative
    // shipped; 0 for none) and the movement written for it (0 for none).
    double adjustment = 0;
    qint32 movementKey = 0;

    bool isCounted() const { return counted.has_value(); }
    // counted - (expected + moved); nothing while not counted.
    std::optional<double> difference() const;
};

// How apply and the differences treat lines that were never counted.
enum class UncountedLines {
    CountAsZero, // the goods are gone: adjusted to 0
    LeaveOut,    // not counted, not changed
};

// The adjustment a line gets: its difference, or for an uncounted line
// -(expected + moved) when counted as 0 and nothing when left out. Rounded
// to the figures' precision (1e-9) so that sums of fractions that cancel out
// write no movement.
double AdjustmentOf(const StocktakeLine &line, UncountedLines uncounted);

// One row of the differences report: a line with a non-zero adjustment.
struct StocktakeDifference
{
    QString locationPath;
    QString item;
    QString unit;
    double book = 0;    // expected + moved
    double counted = 0; // 0 for an uncounted line counted as 0
    bool wasCounted = true;
    double difference = 0; // counted - book
    double cost = 0;
    double value = 0; // difference * cost
};

struct StocktakeDifferences
{
    QList<StocktakeDifference> rows; // by location path, then item
    double gainValue = 0;            // sum of the positive values
    double lossValue = 0;            // sum of the negative values (negative)
    double totalValue = 0;           // gain + loss
};

// What adding to a count did.
struct CountResult
{
    qint32 lineKey = 0;
    double counted = 0;     // the line's count after the addition
    bool lineAdded = false; // the item was not on the sheet: a line was added
};

// One entry of a batch of counts (a handheld scanner's export).
struct CountEntry
{
    QString code;         // a bar code, or failing that an item name
    double quantity = 1;  // added to the line's count
    QString locationPath; // needed only when the item has lines at several locations
};

struct CountEntryResult
{
    bool counted = false;
    QString refusal; // why not, for the user
    CountResult result;
};

// A stocktake refused by a rule: an overlapping open stocktake, a closed one
// changed, a second apply, a code no item carries, a negative count.
class StocktakeRefused : public DataError
{
public:
    using DataError::DataError;
};

namespace Stocktakes {

// Starts a stocktake of the scope: records the start and, per item with a
// non-zero figure at each location of the scope (of the category when one is
// given), the expected quantity, in one transaction. The count date is today.
// Refused when the location does not exist, or when an open stocktake
// already counts a location of the scope (and, both having a category, the
// categories share items). Returns the new number.
StocktakeNumber Start(const StocktakeScope &scope);

// The location (GroupID) a path names ("Store:Shelf 2", names as LocationPath
// joins them, compared as the database compares text); 0 when none does.
// The same for a category path of MaterialGroup.
qint32 LocationOfPath(const QString &path);
qint32 CategoryOfPath(const QString &path);

// Every stocktake, newest first; only the open or the closed ones when asked.
QList<StocktakeInfo> List(std::optional<StocktakeStatus> only = std::nullopt);

// One stocktake; refused when there is none with the number.
StocktakeInfo Read(StocktakeNumber number);

// The lines, by location path and item name, with the figures as they stand
// now (for a closed stocktake, as they were applied).
QList<StocktakeLine> Lines(StocktakeNumber number);

// The one statement Lines reads the lines with (the program's SQL); the
// paths and the order are added after it. For measuring it on its own.
QString LinesStatement(StocktakeNumber number);

// Sets the count of a line as typed (replacing what was counted); nothing
// makes the line uncounted again. One small write: what other workstations
// count into other lines is untouched. Refused for a closed stocktake, a
// line of another stocktake and a negative quantity.
void SetCount(StocktakeNumber number, qint32 lineKey, std::optional<double> quantity);

// Adds to the count of the item's line at the location (a scan adds 1). The
// addition is made by the database in one statement, so two workstations
// adding to the same line lose none. An item not on the sheet gets a line of
// its own there. location 0 means: the item's only line in the stocktake, or
// the stocktake's own location when it has none; an item with lines at
// several locations is refused without one. The location must be one of the
// scope's. Refused for a closed stocktake and a result below 0.
CountResult AddCount(StocktakeNumber number, qint32 itemKey, double quantity, qint32 location = 0);

// AddCount for the item whose bar code is the code (blanks around it
// ignored); refused when no item carries it.
CountResult AddCountByBarCode(StocktakeNumber number, const QString &barCode, double quantity = 1,
                              qint32 location = 0);

// A batch of counts in one transaction: each entry's code is looked up as a
// bar code, then as an item name; entries that are refused (unknown code,
// ambiguous location) are reported and the others counted. A closed
// stocktake refuses the whole batch.
QList<CountEntryResult> AddCounts(StocktakeNumber number, const QList<CountEntry> &entries);

// Writes the adjustments in one transaction: per line with a non-zero
// adjustment one movement of the item at the line's location (a receiving of
// a gain, a shipping of a loss), from or to the company "Stocktake" (found,
// or created), dated the count date, priced at the item's cost; each line
// keeps its adjustment, its movement and the figures it was applied at; then
// the stocktake is closed. Refused for a closed stocktake (never twice).
// Returns the number of movements written.
int Apply(StocktakeNumber number, UncountedLines uncounted);

// The lines with a non-zero adjustment and their value at cost: for an open
// stocktake what applying would write now, for a closed one what was written
// (uncounted is then taken from how it was applied).
StocktakeDifferences Differences(StocktakeNumber number, UncountedLines uncounted);

} // namespace Stocktakes
