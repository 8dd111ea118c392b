/*
 * Carries a stocktake from its start to its application against the kept stock figures. Start
 * records the scope, the last movement key and one line per kept figure in scope. The count
 * functions add to or set the counted quantities under a shared lock on the stocktake's row, and
 * Apply, under an exclusive lock, turns each line's adjustment into a receiving or shipping
 * movement and closes the stocktake. Lines, List, Read and Differences read it all back through
 * LinesSql and ReadLines, which derive what moved since the start. Each writing function opens its
 * own DataTransaction and commits it at its end, after every refusal it can raise.
 */
#include "stocktake/Stocktake.h"

#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/DataTransaction.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "stocktake/LocationTree.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// MaterialAction.TypeAct of the adjustments: a gain is received, a loss
// shipped (its quantity stored negated, as every shipping).
constexpr qint32 kReceiving = 0;
constexpr qint32 kShipping = 1;

// Figures closer to 0 than this are sums of fractions that cancel out.
constexpr double kFigurePrecision = 1e-9;

// Apply books every adjustment against the company of this name, creating it on the first
// adjustment when none exists.
const QString kCompanyName = QStringLiteral("Stocktake");

QString Number(qint64 value)
{
    return QString::number(value);
}

// Sorted so that one set always gives the same text for an SQL in list, e.g. {12, 3, 7} gives
// "3,7,12".
QString KeyList(const QSet<qint32> &keys)
{
    QList<qint32> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (const qint32 key : sorted)
        texts << Number(key);
    return texts.join(QLatin1Char(','));
}

// Snaps float residue to an exact 0, e.g. 0.1 + 0.2 - 0.3 (about 5.6e-17) becomes 0, so the tests
// of adjustment != 0 in Apply and Differences skip such lines. A value of 1e-9 or more in size
// stays as it is.
double Rounded(double value)
{
    return std::abs(value) < kFigurePrecision ? 0.0 : value;
}

// The stored row of a stocktake, as the rules need it.
struct StocktakeRow
{
    StocktakeNumber number = 0;
    StocktakeScope scope;
    // The highest MaterialAction key when the stocktake started; movements with larger keys are
    // the ones FigureAtStart counts as entered since.
    qint64 startMovement = 0;
    // Set by Apply. A closed stocktake is refused by HoldOpen for every write, and its lines are
    // read at their stored figures.
    bool closed = false;
    QDateTime started;
    // The date Apply gives the movements it writes; today's date is used when it is invalid.
    QDate countDate;
    QDateTime applied;
    // Stored by Apply from the UncountedLines choice it was given.
    bool uncountedAsZero = false;
};

QString StocktakeSql(StocktakeNumber number)
{
    return QStringLiteral(
               "select PKey, Location, WithSub, Category, Started, CountDate, StartMovement, Closed, "
               "Applied, UncountedAsZero from Stocktake where PKey=") +
           Number(number);
}

// Reads only the current record; yields no value when the record set is at its end, which callers
// turn into a refusal of a missing stocktake. The flag columns count as set when nonzero, and
// CountDate keeps only its date.
std::optional<StocktakeRow> RowOf(RecordSet &rows)
{
    if (rows.eof())
        return std::nullopt;
    StocktakeRow row;
    row.number = ToLong(rows.value(QStringLiteral("PKey")));
    row.scope.location = ToLong(rows.value(QStringLiteral("Location")));
    row.scope.withSubLocations = ToLong(rows.value(QStringLiteral("WithSub"))) != 0;
    row.scope.category = ToLong(rows.value(QStringLiteral("Category")));
    row.startMovement = ToLong(rows.value(QStringLiteral("StartMovement")));
    row.closed = ToLong(rows.value(QStringLiteral("Closed"))) != 0;
    row.started = rows.value(QStringLiteral("Started")).toDateTime();
    row.countDate = rows.value(QStringLiteral("CountDate")).toDateTime().date();
    row.applied = rows.value(QStringLiteral("Applied")).toDateTime();
    row.uncountedAsZero = ToLong(rows.value(QStringLiteral("UncountedAsZero"))) != 0;
    return row;
}

[[noreturn]] void RefuseMissing(StocktakeNumber number)
{
    throw StocktakeRefused(QStringLiteral("There is no stocktake %1.").arg(number));
}

[[noreturn]] void RefuseClosed(const StocktakeRow &row)
{
    throw StocktakeRefused(
        QStringLiteral("Stocktake %1 was applied on %2 and is closed: it cannot be changed "
                       "or applied again.")
            .arg(row.number)
            .arg(row.applied.date().toString(Qt::ISODate)));
}

// Reads the stocktake inside the transaction, its row held (shared by the
// counting workstations, exclusively by apply); refused when it is gone or
// closed.
StocktakeRow HoldOpen(DataTransaction &transaction, StocktakeNumber number, DataTransaction::RowLock lock)
{
    // The row is locked before it is read, so the closed flag checked below is read under the same
    // lock Apply takes exclusively. A false result from the lock is refused as a missing
    // stocktake.
    if (!transaction.lockRow(QStringLiteral("Stocktake"), QStringLiteral("PKey"), number, lock))
        RefuseMissing(number);
    RecordSet rows;
    transaction.query(rows, StocktakeSql(number));
    const std::optional<StocktakeRow> row = RowOf(rows);
    if (!row)
        RefuseMissing(number);
    // The closed check follows the read, since the refusal's message names the date from the row.
    if (row->closed)
        RefuseClosed(*row);
    return *row;
}

// --- Lines ---------------------------------------------------------------------

// One statement for the lines of a stocktake with their items and the kept
// figures now; the figures the lines were applied at are columns of their own.
QString LinesSql(StocktakeNumber number)
{
    // Both joins are LEFT joins, so every line of the stocktake appears even when its item has no
    // StockOnLocation row at its location (OnHandNow is then null) or no Material row.
    return QStringLiteral(
               "select StocktakeLine.PKey As LineKey, StocktakeLine.Location As Location, "
               "StocktakeLine.MaterialKey As MaterialKey, Material.MaterialName As Item, "
               "Material.BarCode As BarCode, Material.MUnit As Unit, Material.Cost As ItemCost, "
               "StocktakeLine.Expected As Expected, StocktakeLine.Counted As Counted, "
               "StocktakeLine.Added As Added, StockOnLocation.Quantity As OnHandNow, "
               "StocktakeLine.OnHand As AppliedOnHand, StocktakeLine.Cost As AppliedCost, "
               "StocktakeLine.Adjustment As Adjustment, StocktakeLine.MovementKey As MovementKey "
               "from (StocktakeLine LEFT JOIN Material ON Material.PKey = StocktakeLine.MaterialKey) "
               "LEFT JOIN StockOnLocation ON StockOnLocation.MaterialKey = StocktakeLine.MaterialKey "
               "AND StockOnLocation.Location = StocktakeLine.Location "
               "where StocktakeLine.StocktakeKey = ") +
           Number(number) +
           // Item names in the database's order (letter case aside); the
           // locations' paths are sorted after the read.
           QStringLiteral(" order by Material.MaterialName, StocktakeLine.PKey");
}

// By location path (without regard to case), keeping the statement's order
// of item names within a location.
QList<StocktakeLine> SortedByPath(QList<StocktakeLine> lines, const QHash<qint32, QString> &paths)
{
    // With fewer than two distinct locations there is nothing to reorder, and the statement's
    // order is kept.
    if (paths.size() < 2)
        return lines;
    QList<std::pair<QString, qint32>> byPath;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        byPath.append({it.value().toCaseFolded(), it.key()});
    std::sort(byPath.begin(), byPath.end());
    QHash<qint32, int> rank;
    // Each location gets its position in the sorted list: e.g. Shelf (key 4) and Backroom (key 9)
    // give Backroom rank 0 and Shelf rank 1.
    for (qsizetype i = 0; i < byPath.size(); ++i)
        rank.insert(byPath[i].second, static_cast<int>(i));
    // The stable sort keeps the lines of one location, which share a rank, in the item-name order
    // of the statement.
    std::stable_sort(lines.begin(), lines.end(), [&rank](const StocktakeLine &a, const StocktakeLine &b) {
        return rank.value(a.location) < rank.value(b.location);
    });
    return lines;
}

QList<StocktakeLine> ReadLines(RecordSet &rows, bool closed, const LocationTree &locations)
{
    const int lineKey = rows.fieldIndex(QStringLiteral("LineKey"));
    const int location = rows.fieldIndex(QStringLiteral("Location"));
    const int itemKey = rows.fieldIndex(QStringLiteral("MaterialKey"));
    const int item = rows.fieldIndex(QStringLiteral("Item"));
    const int barCode = rows.fieldIndex(QStringLiteral("BarCode"));
    const int unit = rows.fieldIndex(QStringLiteral("Unit"));
    const int itemCost = rows.fieldIndex(QStringLiteral("ItemCost"));
    const int expected = rows.fieldIndex(QStringLiteral("Expected"));
    const int counted = rows.fieldIndex(QStringLiteral("Counted"));
    const int added = rows.fieldIndex(QStringLiteral("Added"));
    const int onHandNow = rows.fieldIndex(QStringLiteral("OnHandNow"));
    const int appliedOnHand = rows.fieldIndex(QStringLiteral("AppliedOnHand"));
    const int appliedCost = rows.fieldIndex(QStringLiteral("AppliedCost"));
    const int adjustment = rows.fieldIndex(QStringLiteral("Adjustment"));
    const int movementKey = rows.fieldIndex(QStringLiteral("MovementKey"));

    QList<StocktakeLine> lines;
    lines.reserve(rows.recordCount());
    QHash<qint32, QString> paths; // most lines share a few locations
    for (int row = 0; row < rows.recordCount(); ++row) {
        StocktakeLine line;
        line.key = ToLong(rows.valueAt(row, lineKey));
        line.location = ToLong(rows.valueAt(row, location));
        // Each location's path is worked out once and kept in paths, which SortedByPath then
        // reuses for its ranks.
        auto path = paths.constFind(line.location);
        if (path == paths.cend())
            path = paths.insert(line.location, locations.path(line.location));
        line.locationPath = path.value();
        line.itemKey = ToLong(rows.valueAt(row, itemKey));
        line.item = rows.valueAt(row, item).toString();
        line.barCode = rows.valueAt(row, barCode).toString().trimmed();
        line.unit = rows.valueAt(row, unit).toString();
        line.expected = ToDouble(rows.valueAt(row, expected));
        // A null Counted leaves counted empty, marking the line as not yet counted, whereas 0 is a
        // real count of nothing.
        const QVariant count = rows.valueAt(row, counted);
        if (!count.isNull())
            line.counted = ToDouble(count);
        line.addedWhileCounting = ToLong(rows.valueAt(row, added)) != 0;
        // A closed stocktake shows the figures stored by Apply, so its lines stay the same when
        // stock moves later; an open one shows the kept figure and item cost as they are now.
        if (closed) {
            line.onHand = ToDouble(rows.valueAt(row, appliedOnHand));
            line.cost = ToDouble(rows.valueAt(row, appliedCost));
            line.adjustment = ToDouble(rows.valueAt(row, adjustment));
            line.movementKey = ToLong(rows.valueAt(row, movementKey));
        } else {
            line.onHand = ToDouble(rows.valueAt(row, onHandNow));
            line.cost = ToDouble(rows.valueAt(row, itemCost));
        }
        // moved is how far the figure changed since the start: e.g. expected 10 and on hand 7 give
        // moved −3. For a closed stocktake it is taken from the stored on-hand figure.
        line.moved = Rounded(line.onHand - line.expected);
        lines.append(std::move(line));
    }
    return SortedByPath(std::move(lines), paths);
}

// --- Counting ------------------------------------------------------------------

QString LinesOfItemSql(StocktakeNumber number, qint32 itemKey)
{
    // Every line of the item in the stocktake, at most one per location as the conflict key of the
    // insert below has it; callers append a Location condition to narrow it.
    return QStringLiteral("select PKey, Location, Counted from StocktakeLine where StocktakeKey=") +
           Number(number) + QStringLiteral(" and MaterialKey=") + Number(itemKey);
}

// The item's figure at the location when the stocktake started, as far as
// the movements entered since then tell: the kept figure now less their share.
double FigureAtStart(DataTransaction &transaction, const StocktakeRow &stocktake, qint32 itemKey,
                     qint32 location)
{
    RecordSet now;
    transaction.query(now, QStringLiteral("select Quantity from StockOnLocation where MaterialKey=") +
                               Number(itemKey) + QStringLiteral(" and Location=") + Number(location));
    // With no StockOnLocation row the kept figure counts as 0.
    const double figure = now.eof() ? 0.0 : ToDouble(now.value(QStringLiteral("Quantity")));
    const QString at = Number(location);
    RecordSet since;
    // Each movement since the start adds its Quantity where it goes into the location and, where
    // it leaves it, its stored Quantity, negated for TypeAct 2. E.g. a receiving of 5 into it and
    // a shipping stored as −3 out of it give Moved 2.
    transaction.query(since, QStringLiteral("select Sum(iif(ToLocation=") + at +
                                 QStringLiteral(", Quantity, 0) + iif(FromLocation=") + at +
                                 QStringLiteral(", iif(TypeAct=2, -Quantity, Quantity), 0)) As Moved "
                                                "from MaterialAction where MaterialKey=") +
                                 Number(itemKey) + QStringLiteral(" and PKey>") +
                                 Number(stocktake.startMovement) + QStringLiteral(" and (ToLocation=") + at +
                                 QStringLiteral(" or FromLocation=") + at + QLatin1Char(')'));
    const double moved = since.eof() ? 0.0 : ToDouble(since.value(QStringLiteral("Moved")));
    // E.g. a kept figure of 12 less Moved 2 gives 10 at the start.
    return Rounded(figure - moved);
}

QString ItemName(DataTransaction &transaction, qint32 itemKey)
{
    RecordSet rows;
    transaction.query(rows, QStringLiteral("select PKey, MaterialName from Material where PKey=") +
                                Number(itemKey));
    if (rows.eof())
        throw StocktakeRefused(QStringLiteral("There is no item %1.").arg(itemKey));
    return rows.value(QStringLiteral("MaterialName")).toString();
}

// Adds to the count inside an open transaction. Every refusal comes before
// the write, so a batch can refuse one entry and go on.
CountResult AddInTransaction(DataTransaction &transaction, const StocktakeRow &stocktake, qint32 itemKey,
                             double quantity, qint32 location, const LocationTree &locations)
{
    // The item is looked up first, so an unknown item is refused before anything else, and its
    // name is at hand for every message.
    const QString item = ItemName(transaction, itemKey);
    if (!std::isfinite(quantity))
        throw StocktakeRefused(QStringLiteral("A count must be a number."));
    RecordSet lines;
    transaction.query(lines, LinesOfItemSql(stocktake.number, itemKey));
    // Location 0 means none was named. The item's only line gives it, an item with lines at
    // several locations is refused, and an item with no line yet goes to the stocktake's own
    // location.
    if (location == 0) {
        if (lines.recordCount() > 1) {
            QStringList paths;
            for (lines.moveFirst(); !lines.eof(); lines.moveNext())
                paths << locations.path(ToLong(lines.value(QStringLiteral("Location"))));
            // The paths are sorted so that the message lists them the same way each time.
            std::sort(paths.begin(), paths.end());
            throw StocktakeRefused(
                QStringLiteral("%1 is counted at several locations (%2): name the location.")
                    .arg(item, paths.join(QStringLiteral(", "))));
        }
        location = lines.eof() ? stocktake.scope.location : ToLong(lines.value(QStringLiteral("Location")));
    }
    // Finds the item's line at the location. before is its count so far and stays 0 when there is
    // no line.
    bool found = false;
    double before = 0.0;
    for (lines.moveFirst(); !lines.eof() && !found; lines.moveNext()) {
        if (ToLong(lines.value(QStringLiteral("Location"))) != location)
            continue;
        found = true;
        before = ToDouble(lines.value(QStringLiteral("Counted")));
    }
    // A negative quantity takes back part of a count, but not below 0: e.g. a count of 3 and a
    // quantity of −5 give −2 and are refused, while −3 brings it to 0.
    if (before + quantity < -kFigurePrecision)
        throw StocktakeRefused(QStringLiteral("The count of %1 would fall below 0.").arg(item));

    CountResult result;
    if (found) {
        // The database adds: a count another workstation added meanwhile stays.
        transaction.execute(
            QStringLiteral(
                "update StocktakeLine set Counted = coalesce(Counted, 0) + ? where StocktakeKey = ? "
                "and MaterialKey = ? and Location = ?"),
            {QVariant(quantity), QVariant(stocktake.number), QVariant(itemKey), QVariant(location)});
    } else {
        // A new line is allowed only at a location in the stocktake's scope, and only when no
        // other open stocktake has a line for the item there, so this path adds no item at a
        // location that another open stocktake counts.
        if (!locations.scopeOf(stocktake.scope).contains(location))
            throw StocktakeRefused(
                QStringLiteral("%1 is not a location of stocktake %2.")
                    .arg(locations.path(location).isEmpty() ? Number(location) : locations.path(location))
                    .arg(stocktake.number));
        RecordSet elsewhere;
        transaction.query(
            elsewhere,
            QStringLiteral("select StocktakeLine.StocktakeKey As Other from StocktakeLine INNER JOIN "
                           "Stocktake ON Stocktake.PKey = StocktakeLine.StocktakeKey where "
                           "Stocktake.Closed = 0 and StocktakeLine.MaterialKey=") +
                Number(itemKey) + QStringLiteral(" and StocktakeLine.Location=") + Number(location) +
                QStringLiteral(" and StocktakeLine.StocktakeKey<>") + Number(stocktake.number));
        if (!elsewhere.eof())
            throw StocktakeRefused(QStringLiteral("%1 at %2 is counted in stocktake %3.")
                                       .arg(item, locations.path(location))
                                       .arg(ToLong(elsewhere.value(QStringLiteral("Other")))));
        // The new line's expected figure is the figure at the start, worked back from the kept
        // figure now, so that its moved value covers only the movements since the start.
        const double expected = FigureAtStart(transaction, stocktake, itemKey, location);
        // Two workstations adding the same unexpected item meet on the line's
        // unique key: the second adds to the line the first one made.
        transaction.execute(
            QStringLiteral(
                "insert into StocktakeLine (StocktakeKey, MaterialKey, Location, Expected, Counted, Added) "
                "values (?, ?, ?, ?, ?, 1) on conflict (StocktakeKey, MaterialKey, Location) do update "
                "set Counted = coalesce(StocktakeLine.Counted, 0) + excluded.Counted"),
            {QVariant(stocktake.number), QVariant(itemKey), QVariant(location), QVariant(expected),
             QVariant(quantity)});
        // Set also when the insert met another workstation's line and added to it.
        result.lineAdded = true;
    }
    // The line is read back rather than worked out here, so the result shows the stored total,
    // including counts that other workstations added.
    RecordSet after;
    transaction.query(after, LinesOfItemSql(stocktake.number, itemKey) + QStringLiteral(" and Location=") +
                                 Number(location));
    if (after.eof())
        throw DataError(QStringLiteral("The count of %1 was not saved.").arg(item));
    result.lineKey = ToLong(after.value(QStringLiteral("PKey")));
    result.counted = ToDouble(after.value(QStringLiteral("Counted")));
    if (result.counted < -kFigurePrecision)
        throw StocktakeRefused(QStringLiteral("The count of %1 would fall below 0.").arg(item));
    return result;
}

// The items carrying the bar code (blanks around it ignored).
QList<qint32> ItemsWithBarCode(DataTransaction &transaction, const QString &code)
{
    RecordSet rows;
    // The code is trimmed and passed through QuoteSql before it goes into the statement, and it is
    // compared with the trimmed stored codes; the keys come in ascending order.
    transaction.query(rows, QStringLiteral("select PKey from Material where trim(BarCode)='") +
                                QuoteSql(code.trimmed()) + QStringLiteral("' order by PKey"));
    QList<qint32> keys;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        keys << ToLong(rows.value(QStringLiteral("PKey")));
    return keys;
}

QList<qint32> ItemsNamed(DataTransaction &transaction, const QString &name)
{
    RecordSet rows;
    // Unlike a bar code, the name is matched exactly as given, blanks included.
    transaction.query(rows, QStringLiteral("select PKey from Material where MaterialName='") +
                                QuoteSql(name) + QStringLiteral("' order by PKey"));
    QList<qint32> keys;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        keys << ToLong(rows.value(QStringLiteral("PKey")));
    return keys;
}

// One item for the code: the only one carrying it, or of several the only
// one on the sheet.
qint32 ItemOfCode(DataTransaction &transaction, StocktakeNumber number, const QString &code, bool orName)
{
    // Bar codes are tried first; names are looked at only when no item carries the code and orName
    // is set.
    QList<qint32> items = ItemsWithBarCode(transaction, code);
    if (items.isEmpty() && orName)
        items = ItemsNamed(transaction, code);
    if (items.isEmpty())
        throw StocktakeRefused(orName
                                   ? QStringLiteral("No item has the bar code or name \"%1\".").arg(code)
                                   : QStringLiteral("No item has the bar code \"%1\".").arg(code.trimmed()));
    if (items.size() == 1)
        return items.first();
    // Several matches are narrowed to those already on this stocktake's sheet: e.g. two items that
    // share a code, only one of them with a line, resolve to that one, while two or none on the
    // sheet are refused.
    QList<qint32> onSheet;
    for (const qint32 item : items) {
        RecordSet lines;
        transaction.query(lines, LinesOfItemSql(number, item));
        if (!lines.eof())
            onSheet << item;
    }
    if (onSheet.size() == 1)
        return onSheet.first();
    throw StocktakeRefused(QStringLiteral("Several items have the bar code \"%1\".").arg(code.trimmed()));
}

LocationTree ReadLocations(DataTransaction &transaction)
{
    RecordSet rows;
    transaction.query(rows, LocationTree::sql());
    return LocationTree(rows);
}

// Read through OpenQueryDirect rather than a transaction, for the functions that only read.
LocationTree ReadLocationsDirect()
{
    RecordSet rows;
    OpenQueryDirect(rows, LocationTree::sql());
    return LocationTree(rows);
}

} // namespace

// The count less the book figure now (the figure at the start plus what moved since): e.g.
// expected 10, moved −3 and counted 6 give −1. An uncounted line has no difference.
std::optional<double> StocktakeLine::difference() const
{
    if (!counted)
        return std::nullopt;
    return Rounded(*counted - (expected + moved));
}

// A counted line adjusts by its difference. An uncounted one adjusts by nothing when left out, or,
// counted as zero, by the whole book figure taken away: e.g. expected 10 and moved 2 give −12.
double AdjustmentOf(const StocktakeLine &line, UncountedLines uncounted)
{
    if (line.counted)
        return *line.difference();
    if (uncounted == UncountedLines::LeaveOut)
        return 0.0;
    return Rounded(-(line.expected + line.moved));
}

namespace Stocktakes {

StocktakeNumber Start(const StocktakeScope &scope)
{
    DataTransaction transaction;
    // Two workstations starting stocktakes take turns, so each sees the
    // other's before it checks for an overlap.
    transaction.serializeWriters(QStringLiteral("Stocktake"));
    // The locations are read inside the transaction, so the scope and overlap checks see the same
    // tree as the lines written below.
    const LocationTree locations = ReadLocations(transaction);
    if (!locations.contains(scope.location))
        throw StocktakeRefused(QStringLiteral("There is no location %1.").arg(scope.location));
    RecordSet categoryRows;
    transaction.query(categoryRows, LocationTree::sql(QStringLiteral("MaterialGroup")));
    const LocationTree categories(categoryRows);
    // Category 0 means the stocktake counts every category.
    if (scope.category != 0 && !categories.contains(scope.category))
        throw StocktakeRefused(QStringLiteral("There is no category %1.").arg(scope.category));

    // counted is the set of locations this stocktake covers; ofCategory is the category's subtree,
    // which stays empty when no category is named.
    const QSet<qint32> counted = locations.scopeOf(scope);
    const QSet<qint32> ofCategory = categories.categoryScope(scope.category);
    RecordSet open;
    transaction.query(open,
                      QStringLiteral("select PKey, Location, WithSub, Category from Stocktake where Closed=0 "
                                     "order by PKey"));
    // An open stocktake blocks this one when they share a location and their categories can meet:
    // if either counts every category (0), the shared locations alone refuse it; if both name one,
    // only when the two subtrees intersect.
    for (open.moveFirst(); !open.eof(); open.moveNext()) {
        StocktakeScope other;
        other.location = ToLong(open.value(QStringLiteral("Location")));
        other.withSubLocations = ToLong(open.value(QStringLiteral("WithSub"))) != 0;
        other.category = ToLong(open.value(QStringLiteral("Category")));
        const QSet<qint32> shared = locations.scopeOf(other) & counted;
        if (shared.isEmpty())
            continue;
        if (scope.category != 0 && other.category != 0 &&
            !categories.categoryScope(other.category).intersects(ofCategory))
            continue;
        // The refusal lists the shared locations by path, sorted.
        QStringList paths;
        for (const qint32 location : shared)
            paths << locations.path(location);
        std::sort(paths.begin(), paths.end());
        throw StocktakeRefused(QStringLiteral("Stocktake %1 is open and counts %2: apply it before starting "
                                              "another count there.")
                                   .arg(ToLong(open.value(QStringLiteral("PKey"))))
                                   .arg(paths.join(QStringLiteral(", "))));
    }

    // The highest movement key now marks the start, and FigureAtStart later counts only keys above
    // it; with no row it is 0.
    RecordSet last;
    transaction.query(last, QStringLiteral("select max(PKey) As LastMovement from MaterialAction"));
    const qint64 startMovement = last.eof() ? 0 : ToLong(last.value(QStringLiteral("LastMovement")));
    // Started is stored to whole seconds, the milliseconds dropped, as Applied is in Apply.
    const QDateTime now = QDateTime::currentDateTime();
    // insert returns the new row's PKey, which becomes the stocktake's number.
    const StocktakeNumber number = static_cast<StocktakeNumber>(transaction.insert(
        QStringLiteral(
            "insert into Stocktake (Location, WithSub, Category, Started, CountDate, StartMovement, "
            "Closed, UserRecord) values (?, ?, ?, ?, ?, ?, 0, ?)"),
        {QVariant(scope.location), QVariant(scope.withSubLocations ? 1 : 0), QVariant(scope.category),
         QVariant(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))),
         QVariant(now.date()), QVariant(startMovement), QVariant(CurrentUser.UserKey)},
        QStringLiteral("PKey")));

    // The expected quantities are the kept figures, read in the same
    // transaction as the start: no movement falls between them.
    QString lines =
        QStringLiteral("insert into StocktakeLine (StocktakeKey, MaterialKey, Location, Expected, Added) "
                       "select ") +
        Number(number) +
        QStringLiteral(", StockOnLocation.MaterialKey, StockOnLocation.Location, "
                       "StockOnLocation.Quantity, 0 from StockOnLocation INNER JOIN Material ON "
                       "Material.PKey = StockOnLocation.MaterialKey where StockOnLocation.Location in (") +
        KeyList(counted) + QStringLiteral(") and abs(StockOnLocation.Quantity) > 0.000000001");
    // With a category, only items whose Categories value lies in its subtree go on the sheet.
    // Either way only kept figures further than 1e-9 from 0 get a line, so an item kept at nothing
    // gets one only when it is counted, through AddInTransaction.
    if (scope.category != 0)
        lines += QStringLiteral(" and Material.Categories in (") + KeyList(ofCategory) + QLatin1Char(')');
    transaction.execute(lines);
    transaction.commit();
    return number;
}

qint32 LocationOfPath(const QString &path)
{
    // Reads the tree anew on each call; a blank or unknown path gives 0.
    return ReadLocationsDirect().keyOfPath(path);
}

qint32 CategoryOfPath(const QString &path)
{
    // As LocationOfPath, over the MaterialGroup tree.
    RecordSet rows;
    OpenQueryDirect(rows, LocationTree::sql(QStringLiteral("MaterialGroup")));
    return LocationTree(rows).keyOfPath(path);
}

QList<StocktakeInfo> List(std::optional<StocktakeStatus> only)
{
    // The grouped subquery gives each stocktake's lines: count(*) counts all of them,
    // count(Counted) only those with a count, since counting a column skips nulls.
    QString sql = QStringLiteral(
        "select Stocktake.PKey, Stocktake.Location, Stocktake.WithSub, Stocktake.Category, "
        "Stocktake.Started, "
        "Stocktake.CountDate, Stocktake.StartMovement, Stocktake.Closed, Stocktake.Applied, "
        "Stocktake.UncountedAsZero, Lines.LineCount, Lines.CountedCount from Stocktake LEFT JOIN "
        "[SELECT StocktakeKey, count(*) AS LineCount, count(Counted) AS CountedCount from StocktakeLine "
        "GROUP BY StocktakeKey]. AS Lines ON Lines.StocktakeKey = Stocktake.PKey");
    // only filters by status; without it every stocktake is listed, newest first.
    if (only)
        sql += QStringLiteral(" where Stocktake.Closed=") +
               (*only == StocktakeStatus::Closed ? QStringLiteral("1") : QStringLiteral("0"));
    sql += QStringLiteral(" order by Stocktake.PKey desc");
    RecordSet rows;
    OpenQueryDirect(rows, sql);
    const LocationTree locations = ReadLocationsDirect();
    RecordSet categoryRows;
    OpenQueryDirect(categoryRows, LocationTree::sql(QStringLiteral("MaterialGroup")));
    const LocationTree categories(categoryRows);
    QList<StocktakeInfo> list;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        // RowOf reads the current record by column name, and the statement selects every column it
        // needs.
        const StocktakeRow row = *RowOf(rows);
        StocktakeInfo info;
        info.number = row.number;
        info.scope = row.scope;
        info.locationPath = locations.path(row.scope.location);
        // Category 0 means none, which leaves the path empty.
        info.categoryPath = row.scope.category == 0 ? QString() : categories.path(row.scope.category);
        info.started = row.started;
        info.countDate = row.countDate;
        info.status = row.closed ? StocktakeStatus::Closed : StocktakeStatus::Open;
        info.applied = row.applied;
        info.uncountedAsZero = row.uncountedAsZero;
        info.lines = ToLong(rows.value(QStringLiteral("LineCount")));
        info.countedLines = ToLong(rows.value(QStringLiteral("CountedCount")));
        list << info;
    }
    return list;
}

StocktakeInfo Read(StocktakeNumber number)
{
    // Few stocktakes are ever kept: the list's statement serves.
    for (const StocktakeInfo &info : List()) {
        if (info.number == number)
            return info;
    }
    // Reached when no listed stocktake has the number; RefuseMissing throws, so nothing is
    // returned.
    RefuseMissing(number);
}

QList<StocktakeLine> Lines(StocktakeNumber number)
{
    RecordSet stocktake;
    // The stocktake's row is read first for its closed flag, which decides whether ReadLines shows
    // the applied or the current figures.
    OpenQueryDirect(stocktake, StocktakeSql(number));
    const std::optional<StocktakeRow> row = RowOf(stocktake);
    if (!row)
        RefuseMissing(number);
    RecordSet rows;
    OpenQueryDirect(rows, LinesSql(number));
    return ReadLines(rows, row->closed, ReadLocationsDirect());
}

QString LinesStatement(StocktakeNumber number)
{
    return LinesSql(number);
}

void SetCount(StocktakeNumber number, qint32 lineKey, std::optional<double> quantity)
{
    // Sets rather than adds the count. An empty quantity writes null and makes the line uncounted
    // again; negative and non-finite values are refused before any transaction opens.
    if (quantity && (!std::isfinite(*quantity) || *quantity < 0))
        throw StocktakeRefused(QStringLiteral("A count must be a number of 0 or more."));
    DataTransaction transaction;
    // The shared lock lets several counting workstations write at once while keeping Apply out,
    // and refuses a closed stocktake.
    HoldOpen(transaction, number, DataTransaction::RowLock::Share);
    const int changed = transaction.execute(
        QStringLiteral("update StocktakeLine set Counted = ? where PKey = ? and StocktakeKey = ?"),
        {quantity ? QVariant(*quantity) : QVariant(), QVariant(lineKey), QVariant(number)});
    // The update matches on both the line key and the stocktake, so a line of another stocktake
    // changes nothing and is refused as missing.
    if (changed != 1)
        throw StocktakeRefused(QStringLiteral("Stocktake %1 has no line %2.").arg(number).arg(lineKey));
    transaction.commit();
}

CountResult AddCount(StocktakeNumber number, qint32 itemKey, double quantity, qint32 location)
{
    DataTransaction transaction;
    const StocktakeRow stocktake = HoldOpen(transaction, number, DataTransaction::RowLock::Share);
    // The location tree is read inside the same transaction as the count it checks.
    const CountResult result =
        AddInTransaction(transaction, stocktake, itemKey, quantity, location, ReadLocations(transaction));
    transaction.commit();
    return result;
}

CountResult AddCountByBarCode(StocktakeNumber number, const QString &barCode, double quantity,
                              qint32 location)
{
    DataTransaction transaction;
    const StocktakeRow stocktake = HoldOpen(transaction, number, DataTransaction::RowLock::Share);
    // Bar code only (orName false); a location of 0 lets AddInTransaction choose the line.
    const qint32 item = ItemOfCode(transaction, number, barCode, false);
    const CountResult result =
        AddInTransaction(transaction, stocktake, item, quantity, location, ReadLocations(transaction));
    transaction.commit();
    return result;
}

QList<CountEntryResult> AddCounts(StocktakeNumber number, const QList<CountEntry> &entries)
{
    // One transaction serves the whole batch. Each entry is resolved and added in turn, and a
    // refusal is caught and recorded against that entry while the rest go on; results keep the
    // entries' order, one per entry.
    DataTransaction transaction;
    const StocktakeRow stocktake = HoldOpen(transaction, number, DataTransaction::RowLock::Share);
    const LocationTree locations = ReadLocations(transaction);
    QList<CountEntryResult> results;
    results.reserve(entries.size());
    for (const CountEntry &entry : entries) {
        CountEntryResult outcome;
        try {
            qint32 location = 0;
            // A blank location path means no location named (0), while a path that is not blank
            // but matches no location is refused.
            if (!entry.locationPath.trimmed().isEmpty()) {
                location = locations.keyOfPath(entry.locationPath);
                if (location == 0)
                    throw StocktakeRefused(
                        QStringLiteral("There is no location \"%1\".").arg(entry.locationPath));
            }
            const qint32 item = ItemOfCode(transaction, number, entry.code, true);
            outcome.result =
                AddInTransaction(transaction, stocktake, item, entry.quantity, location, locations);
            outcome.counted = true;
        } catch (const StocktakeRefused &refused) {
            outcome.refusal = refused.description();
        }
        results << outcome;
    }
    // The counts accepted are committed together, along with the refusals recorded for the others.
    transaction.commit();
    return results;
}

int Apply(StocktakeNumber number, UncountedLines uncounted)
{
    DataTransaction transaction;
    // The exclusive lock keeps counting workstations out while the figures are read and adjusted,
    // and refuses a stocktake already closed.
    const StocktakeRow stocktake = HoldOpen(transaction, number, DataTransaction::RowLock::Exclusive);
    if (transaction.onServer()) {
        // A movement another workstation saves now waits for the commit and
        // then counts on top of the counted figure (a file is locked whole).
        transaction.execute(
            QStringLiteral("select StockOnLocation.Quantity from StockOnLocation INNER JOIN "
                           "StocktakeLine ON StocktakeLine.MaterialKey = StockOnLocation.MaterialKey "
                           "AND StocktakeLine.Location = StockOnLocation.Location where "
                           "StocktakeLine.StocktakeKey = ") +
            Number(number) + QStringLiteral(" for update of StockOnLocation"));
    }
    RecordSet rows;
    transaction.query(rows, LinesSql(number));
    // An empty tree gives every line an empty path, which Apply does not use; the lines then come
    // ordered by location key, and by item name within each.
    const QList<StocktakeLine> lines = ReadLines(rows, false, LocationTree());

    qint32 company = 0;
    int written = 0;
    // E.g. a stocktake with no valid count date books its movements on the day it is applied.
    const QDate countDate = stocktake.countDate.isValid() ? stocktake.countDate : QDate::currentDate();
    for (const StocktakeLine &line : lines) {
        const double adjustment = AdjustmentOf(line, uncounted);
        qint64 movement = 0;
        // A line without an adjustment writes no movement but still has its figures stored below,
        // with movement key 0.
        if (adjustment != 0) {
            // The company is found or created only on the first nonzero adjustment, so a stocktake
            // without differences adds no company row; of several with the name, the lowest key is
            // used.
            if (company == 0) {
                RecordSet found;
                transaction.query(found, QStringLiteral("select PKey from Company where CompanyName='") +
                                             QuoteSql(kCompanyName) + QStringLiteral("' order by PKey"));
                company =
                    found.eof()
                        ? static_cast<qint32>(transaction.insert(
                              QStringLiteral("insert into Company (CompanyName, FullName) values (?, ?)"),
                              {QVariant(kCompanyName), QVariant(kCompanyName)}, QStringLiteral("PKey")))
                        : ToLong(found.value(QStringLiteral("PKey")));
            }
            // A gain is a receiving into the line's location (from 0), a loss a shipping out of it
            // (to 0). The quantity is the adjustment as signed, e.g. −2 for a loss of two, and the
            // price is the item's cost now.
            const bool gain = adjustment > 0;
            // The kept figures follow through the movements' own triggers.
            movement = transaction.insert(
                QStringLiteral(
                    "insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, Company, "
                    "FromLocation, ToLocation, Rent, DateBack) values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {QVariant(line.itemKey), QVariant(gain ? kReceiving : kShipping), QVariant(countDate),
                 QVariant(adjustment), QVariant(line.cost), QVariant(company),
                 QVariant(gain ? 0 : line.location), QVariant(gain ? line.location : 0), QVariant(countDate)},
                QStringLiteral("PKey"));
            ++written;
        }
        // Stores the figures the adjustment was worked out from, read before this run's movements,
        // so that a closed stocktake reads back the same differences later.
        transaction.execute(QStringLiteral("update StocktakeLine set OnHand = ?, Cost = ?, Adjustment = ?, "
                                           "MovementKey = ? where PKey = ?"),
                            {QVariant(line.onHand), QVariant(line.cost), QVariant(adjustment),
                             QVariant(movement), QVariant(line.key)});
    }
    const QDateTime now = QDateTime::currentDateTime();
    transaction.execute(
        QStringLiteral("update Stocktake set Closed = 1, Applied = ?, UncountedAsZero = ? where PKey = ?"),
        {QVariant(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))),
         QVariant(uncounted == UncountedLines::CountAsZero ? 1 : 0), QVariant(number)});
    transaction.commit();
    // The number of movements written, which is the number of lines with a nonzero adjustment.
    return written;
}

StocktakeDifferences Differences(StocktakeNumber number, UncountedLines uncounted)
{
    RecordSet stocktake;
    OpenQueryDirect(stocktake, StocktakeSql(number));
    // Works on open and closed stocktakes alike; a closed one uses its stored adjustments and
    // ignores the uncounted choice given here.
    const std::optional<StocktakeRow> row = RowOf(stocktake);
    if (!row)
        RefuseMissing(number);
    RecordSet rows;
    OpenQueryDirect(rows, LinesSql(number));
    const QList<StocktakeLine> lines = ReadLines(rows, row->closed, ReadLocationsDirect());
    StocktakeDifferences differences;
    for (const StocktakeLine &line : lines) {
        const double adjustment = row->closed ? line.adjustment : AdjustmentOf(line, uncounted);
        if (adjustment == 0)
            continue;
        StocktakeDifference difference;
        difference.locationPath = line.locationPath;
        difference.item = line.item;
        difference.unit = line.unit;
        // The book figure now: the figure at the start plus what moved since.
        difference.book = line.expected + line.moved;
        difference.wasCounted = line.isCounted();
        difference.counted = line.counted.value_or(0.0);
        difference.difference = adjustment;
        difference.cost = line.cost;
        difference.value = adjustment * line.cost;
        // The sign of the value decides the side: e.g. an adjustment of −2 at a cost of 4.5 adds
        // −9 to lossValue, so totalValue comes out as the net of both.
        if (difference.value > 0)
            differences.gainValue += difference.value;
        else
            differences.lossValue += difference.value;
        differences.rows << difference;
    }
    differences.totalValue = differences.gainValue + differences.lossValue;
    return differences;
}

} // namespace Stocktakes
