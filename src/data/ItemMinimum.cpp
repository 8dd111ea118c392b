/*
 * Keeps each item's minimum stock and order quantity in the ItemMinimum table, and works out from
 * them whether an item is below its minimum, how much to order, and the reorder list. The readers
 * go through OpenQuery on the current connection and return raw QVariants. IsSet decides whether a
 * stored value counts, so null, invalid and non-numeric values all mean none. ReadReorderList
 * filters in SQL, works out quantities with QuantityToOrder and sorts in memory. GroupReorderList
 * and ReorderListTable rely on that vendor order, since a new group starts only where the vendor
 * changes.
 */
#include "ItemMinimum.h"

#include "DataError.h"
#include "DataOperations.h"
#include "OwnTables.h"
#include "RecordSet.h"
#include "SqliteConnection.h"
#include "Values.h"

#include <algorithm>
#include <numeric>

namespace ItemMinimum {

void EnsureTable(SqliteConnection &connection)
{
    // The table is made only on a file that has Material. The definition starts with the table
    // name and a space, which is how EnsureOwnTables finds the name to look for.
    EnsureOwnTables(connection, QStringLiteral("Material"),
                    {QStringLiteral("ItemMinimum (MatKey INTEGER PRIMARY KEY, Minimum DOUBLE, OrderQuantity DOUBLE)")});
}

} // namespace ItemMinimum

namespace {

// A value counts only when it is valid, non-null and numeric; anything else is treated as no
// value.
bool IsSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && IsNumeric(value);
}

} // namespace

bool IsBelowMinimum(const QVariant &onHand, const QVariant &minimum)
{
    if (!IsSet(minimum))
        return false;
    // A null on-hand total counts as 0, so with minimum 5 and no movements the item is below its
    // minimum (0 < 5).
    const double have = IsSet(onHand) ? ToDouble(onHand) : 0.0;
    return have < ToDouble(minimum);
}

double QuantityToOrder(const QVariant &onHand, const QVariant &minimum, const QVariant &orderQuantity)
{
    if (!IsBelowMinimum(onHand, minimum))
        return 0.0;
    // Example: with 3 on hand, minimum 5 and an order quantity of 0 or null, 5 - 3 = 2 is ordered;
    // with an order quantity of 10, 10 is ordered whatever the shortfall.
    if (IsSet(orderQuantity) && ToDouble(orderQuantity) > 0)
        return ToDouble(orderQuantity);
    const double have = IsSet(onHand) ? ToDouble(onHand) : 0.0;
    return ToDouble(minimum) - have;
}

std::optional<QVariant> ReadQuantityEntry(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text gives a null QVariant, meaning the value is cleared; callers tell this apart from
    // nullopt, which means the text is not a number.
    if (trimmed.isEmpty())
        return QVariant();
    if (!IsNumeric(trimmed))
        return std::nullopt;
    return QVariant(ToDouble(trimmed));
}

QString QuantityEntryText(const QVariant &stored)
{
    if (!IsSet(stored))
        return QString();
    return LocaleNumberText(ToDouble(stored));
}

QHash<qint32, ItemMinimumValues> ReadItemMinimums()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select MatKey, Minimum, OrderQuantity from ItemMinimum"));
    QHash<qint32, ItemMinimumValues> minimums;
    // A failed query gives an empty map rather than an error, so every item then reads as having
    // no minimum.
    if (!records.isOpen())
        return minimums;
    minimums.reserve(records.recordCount());
    for (records.moveFirst(); !records.eof(); records.moveNext())
        minimums.insert(ToLong(records.value(0)), ItemMinimumValues{records.value(1), records.value(2)});
    return minimums;
}

std::optional<MinimumStanding> ReadMinimumStanding(qint32 itemKey)
{
    RecordSet records;
    // The LEFT JOIN keeps items without an ItemMinimum row, whose Minimum then reads null; the key
    // is appended as a plain number.
    OpenQuery(records,
              QStringLiteral("select MaterialList.MaterialName As Item, MaterialList.SumQuantity As OnHand, "
                             "ItemMinimum.Minimum As Minimum from (MaterialList LEFT JOIN ItemMinimum ON "
                             "MaterialList.PKey = ItemMinimum.MatKey) where MaterialList.PKey=") +
                  QString::number(itemKey));
    // No row means no item has that key.
    if (!records.isOpen() || records.eof())
        return std::nullopt;
    return MinimumStanding{ValueText(records.value(QStringLiteral("Item"))), records.value(QStringLiteral("OnHand")),
                           records.value(QStringLiteral("Minimum"))};
}

QString FellBelowMinimumText(const MinimumStanding &before, const MinimumStanding &after)
{
    // Only a crossing is reported: before 6 and after 4 with minimum 5 gives the text; before 4
    // and after 3 gives empty, and so does after 5.
    if (IsBelowMinimum(before.onHand, before.minimum) || !IsBelowMinimum(after.onHand, after.minimum))
        return QString();
    return QStringLiteral("%1 is now below its minimum (%2 on hand, minimum %3).")
        .arg(after.item.trimmed(), FigureText(IsSet(after.onHand) ? ToDouble(after.onHand) : 0.0),
             FigureText(ToDouble(after.minimum)));
}

QString BelowMinimumCountText(int count)
{
    return QString::number(count) + QStringLiteral(" items below minimum");
}

QList<ReorderLine> ReadReorderList()
{
    // Only the raw figures: what to order follows QuantityToOrder.
    const QString onHand = QStringLiteral("iif(isnull(MaterialList.SumQuantity),0,MaterialList.SumQuantity)");
    RecordSet records;
    OpenQuery(
        records,
        QStringLiteral("select MaterialList.CompanyName As Vendor, MaterialList.MaterialName As Item, "
                       "MaterialList.SumQuantity As OnHand, ItemMinimum.Minimum As Minimum, "
                       "ItemMinimum.OrderQuantity As OrderQuantity, MaterialList.Cost As Cost, "
                       "MaterialList.PKey As ItemKey "
                       "from (MaterialList INNER JOIN ItemMinimum ON MaterialList.PKey = ItemMinimum.MatKey) "
                       "where ") +
            onHand + QStringLiteral(" < ItemMinimum.Minimum"));
    // Unlike ReadItemMinimums, a failed query throws, using the connection's first error when
    // there is one.
    if (!records.isOpen()) {
        const QStringList errors = CurrentConnectionErrors();
        throw DataError(errors.isEmpty() ? QStringLiteral("The reorder list could not be read.")
                                         : errors.first());
    }
    QList<ReorderLine> lines;
    // The item keys are kept beside the lines only to break ties in the sort.
    QList<qint32> keys;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        ReorderLine line;
        keys << ToLong(records.value(QStringLiteral("ItemKey")));
        const QVariant have = records.value(QStringLiteral("OnHand"));
        const QVariant minimum = records.value(QStringLiteral("Minimum"));
        line.vendor = ValueText(records.value(QStringLiteral("Vendor")));
        line.item = ValueText(records.value(QStringLiteral("Item")));
        line.onHand = ToDouble(have);
        line.minimum = ToDouble(minimum);
        line.toOrder = QuantityToOrder(have, minimum, records.value(QStringLiteral("OrderQuantity")));
        line.cost = ToDouble(records.value(QStringLiteral("Cost")));
        // Example: 2 to order at a cost of 1.5 gives an amount of 3.
        line.amount = line.toOrder * line.cost;
        lines << line;
    }
    // Sorted here: an ORDER BY on the vendor's name makes the engine walk
    // every item in that order before it filters (seconds at 100,000 items).
    QList<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const ReorderLine &x = lines.at(a);
        const ReorderLine &y = lines.at(b);
        // Empty vendors sort after every named one: when exactly one of the two is empty, x goes
        // first only if y is the empty one.
        if (x.vendor.isEmpty() != y.vendor.isEmpty())
            return y.vendor.isEmpty();
        if (const int byVendor = x.vendor.compare(y.vendor, Qt::CaseInsensitive))
            return byVendor < 0;
        if (const int byItem = x.item.compare(y.item, Qt::CaseInsensitive))
            return byItem < 0;
        // Equal vendor and item names fall back to the item key, which gives duplicates a fixed
        // order.
        return keys.at(a) < keys.at(b);
    });
    QList<ReorderLine> sorted;
    sorted.reserve(lines.size());
    for (const qsizetype index : order)
        sorted << lines.at(index);
    return sorted;
}

QList<ReorderGroup> GroupReorderList(const QList<ReorderLine> &lines)
{
    QList<ReorderGroup> groups;
    for (const ReorderLine &line : lines) {
        // Vendor names are compared exactly here, while the sort ignores letter case, so names
        // that differ only in case form separate groups.
        if (groups.isEmpty() || groups.last().vendor != line.vendor)
            groups.append(ReorderGroup{line.vendor, {}, 0});
        groups.last().lines << line;
        groups.last().amount += line.amount;
    }
    return groups;
}

QString ReorderVendorCaption(const QString &vendor)
{
    return vendor.isEmpty() ? QStringLiteral("No vendor") : vendor;
}

QList<QVariantList> ReorderListTable(const QList<ReorderLine> &lines)
{
    QList<QVariantList> rows;
    rows << QVariantList{QStringLiteral("Vendor"),  QStringLiteral("Item"),     QStringLiteral("On hand"),
                         QStringLiteral("Minimum"), QStringLiteral("To order"), QStringLiteral("Cost"),
                         QStringLiteral("Amount")};
    // A total row has seven cells, like the heading: the caption under Vendor, "Total" under Item,
    // nulls in between and the amount last.
    const auto totalRow = [](const QString &caption, double amount) {
        return QVariantList{caption,    QStringLiteral("Total"), QVariant(), QVariant(),
                            QVariant(), QVariant(),              amount};
    };
    double total = 0;
    for (const ReorderGroup &group : GroupReorderList(lines)) {
        for (const ReorderLine &line : group.lines)
            rows << QVariantList{line.vendor,  line.item, line.onHand,  line.minimum,
                                 line.toOrder, line.cost, line.amount};
        rows << totalRow(ReorderVendorCaption(group.vendor), group.amount);
        // The grand total is the sum of the group totals: groups of 3 and 4.5 give 7.5 in the last
        // row.
        total += group.amount;
    }
    rows << totalRow(QStringLiteral("All vendors"), total);
    return rows;
}

QString ItemMinimumColumn(const QString &field)
{
    // Only the two known names pass, so no other text is ever joined into the SQL.
    if (field != QLatin1String("Minimum") && field != QLatin1String("OrderQuantity"))
        return QString();
    // A correlated subquery rather than a join, so it fits into any query over MaterialList and
    // yields null when the item has no row.
    return QStringLiteral("(select ItemMinimum.") + field +
           QStringLiteral(" from ItemMinimum where ItemMinimum.MatKey = MaterialList.PKey)");
}
