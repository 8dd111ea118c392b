#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class SqliteConnection;

// The minimum stock of an item and the quantity it is ordered in, kept in the
// program's own table ItemMinimum (MatKey, Minimum, OrderQuantity); an item
// without a row, or with a null Minimum, has no minimum.
namespace ItemMinimum {

inline constexpr char kTable[] = "ItemMinimum";

// Creates ItemMinimum in a stock database that has none (a file made before
// it). A read-only file is left as it is and gets an empty temporary table
// for the connection; a file without Material is left alone. Throws
// DataError when the table cannot be made.
void EnsureTable(SqliteConnection &connection);

} // namespace ItemMinimum

// Whether an item is below its minimum: a minimum is set and the on-hand
// total is less than it. An item without movements (a null total) has 0.
bool IsBelowMinimum(const QVariant &onHand, const QVariant &minimum);

// What to order of an item below its minimum: its order quantity when one
// above 0 is set, otherwise what brings it back to the minimum; 0 when it is
// not below its minimum.
double QuantityToOrder(const QVariant &onHand, const QVariant &minimum, const QVariant &orderQuantity);

// A quantity typed in the item editor, read in the user's locale: empty is
// none (a null value), a number its double; nothing when the text is no
// number.
std::optional<QVariant> ReadQuantityEntry(const QString &text);

// A stored quantity as the editor shows it: empty for none, otherwise the
// number in the user's locale.
QString QuantityEntryText(const QVariant &stored);

// The minimum and order quantity of an item as stored (null for none).
struct ItemMinimumValues
{
    QVariant minimum;
    QVariant orderQuantity;
};

// Every item's stored minimum and order quantity by item key, read through
// the current connection; empty when none is stored or the query fails.
QHash<qint32, ItemMinimumValues> ReadItemMinimums();

// An item's name, on-hand total (null for no movements) and minimum (null
// for none), as a movement leaves them.
struct MinimumStanding
{
    QString item;
    QVariant onHand;
    QVariant minimum;
};

// Reads the standing of an item through the current connection; nothing
// when the item is gone or the query fails.
std::optional<MinimumStanding> ReadMinimumStanding(qint32 itemKey);

// What the caller of a movement says when it took the item below its
// minimum: "Hammer is now below its minimum (3 on hand, minimum 5)."; empty
// when the item was below it already or is not below it now.
QString FellBelowMinimumText(const MinimumStanding &before, const MinimumStanding &after);

// The item list's status bar text: "3 items below minimum" (the same words for one).
QString BelowMinimumCountText(int count);

// --- The reorder list ---------------------------------------------------------

// One item below its minimum as the reorder list shows it.
struct ReorderLine
{
    QString vendor; // the preferred vendor's name; empty for none
    QString item;
    double onHand = 0; // none counts 0
    double minimum = 0;
    double toOrder = 0; // QuantityToOrder
    double cost = 0;
    double amount = 0; // toOrder * cost
};

// The items below their minimum, by vendor name with the items without a
// vendor last, and by item name within a vendor. Reads through the current
// connection (OpenQuery); throws DataError when the query fails.
QList<ReorderLine> ReadReorderList();

// The reorder list's items of one vendor (empty for the items without one)
// and what they come to.
struct ReorderGroup
{
    QString vendor;
    QList<ReorderLine> lines;
    double amount = 0;
};

// The lines of ReadReorderList in its order, gathered by vendor.
QList<ReorderGroup> GroupReorderList(const QList<ReorderLine> &lines);

// How the list names a vendor's group: its name, "No vendor" for none.
QString ReorderVendorCaption(const QString &vendor);

// The reorder list as a table, the same for every form it is written in: a
// heading row, one row per item (vendor, item, on hand, minimum, to order,
// cost, amount), after each vendor's items a row of its total ("Acme",
// "Total", empty cells, amount) and last one for all vendors ("All vendors").
// Texts are strings, figures doubles, empty cells null.
QList<QVariantList> ReorderListTable(const QList<ReorderLine> &lines);

// The item's minimum or order quantity ("Minimum", "OrderQuantity") as an
// expression of any query over MaterialList: null for none. Empty for any
// other field.
QString ItemMinimumColumn(const QString &field);
