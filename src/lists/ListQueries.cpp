#include "ListQueries.h"

#include "ColumnFile.h"
#include "data/ItemMinimum.h"
#include "data/OnHandQueries.h"

namespace {

const QString kOnLocationField = QStringLiteral("On_Location");

// The column file of the kind, replaced by the default when it names nothing.
QList<qint32> ShownColumns(const QString &kind, const QList<qint32> &defaults)
{
    const QString fileName = ColumnFileName(kind);
    QList<qint32> columns = ReadColumnFile(fileName);
    if (columns.isEmpty() || (columns.size() == 1 && columns.first() == 0)) {
        columns = defaults;
        WriteColumnFile(fileName, columns);
    }
    return columns;
}

// "select PKey " and ", " + field for every column that has a field; the
// field named skipField is left out.
ListBaseQuery SelectList(const ColumnTable &table, const QList<qint32> &columns,
                         const QString &skipField = QString())
{
    ListBaseQuery result;
    result.query = QStringLiteral("select PKey ");
    result.ShownFields << QStringLiteral("PKey");
    for (qint32 column : columns) {
        const QString field = table.field(column);
        if (column <= 0 || field.isEmpty() || (!skipField.isEmpty() && field == skipField))
            continue;
        // The minimum and order quantity are read beside the item list's
        // row, so every query of the item columns can show them.
        const QString minimumColumn = ItemMinimumColumn(field);
        result.query += QStringLiteral(", ") +
                        (minimumColumn.isEmpty() ? field : minimumColumn + QStringLiteral(" As ") + field);
        result.ShownFields << field;
    }
    return result;
}

ListBaseQuery KindQuery(const QString &kind, const ColumnTable &table, const QString &fromPart)
{
    ListBaseQuery result = SelectList(table, ShownColumns(kind, DefaultColumns(kind)));
    result.query += fromPart;
    return result;
}

ListBaseQuery RentQuery(const QString &view)
{
    ListBaseQuery result;
    result.query = QStringLiteral("select * from ") + view;
    result.ShownFields =
        QStringList{QStringLiteral("PKey"),     QStringLiteral("DateAct"),     QStringLiteral("MaterialName"),
                    QStringLiteral("Quantity"), QStringLiteral("CompanyName"), QStringLiteral("DateBack")};
    return result;
}

} // namespace

QList<qint32> DefaultColumns(const QString &kind)
{
    if (kind == QLatin1String("Material"))
        return {1, 2, 3, 4};
    if (kind == QLatin1String("Company"))
        return {2, 7, 8, 11};
    if (kind == QLatin1String("Person"))
        return {2, 3, 4, 16};
    if (kind == QLatin1String("User"))
        return {1, 2};
    if (kind == QLatin1String("Document"))
        return {1, 2, 3, 4};
    return {};
}

QList<qint32> DefaultLocationColumns()
{
    return {1, 2, 3, 12};
}

ListBaseQuery QueryStringMaterial(const ColumnTable &table)
{
    return KindQuery(QStringLiteral("Material"), table, QStringLiteral(" from MaterialList "));
}

ListBaseQuery QueryStringCompany(const ColumnTable &table)
{
    return KindQuery(QStringLiteral("Company"), table, QStringLiteral(" from CompanyList "));
}

ListBaseQuery QueryStringPerson(const ColumnTable &table)
{
    return KindQuery(QStringLiteral("Person"), table, QStringLiteral(" from PersonList "));
}

ListBaseQuery QueryStringUser(const ColumnTable &table)
{
    return KindQuery(QStringLiteral("User"), table, QStringLiteral(" from UserList "));
}

ListBaseQuery QueryStringDocument(const ColumnTable &table)
{
    return KindQuery(QStringLiteral("Document"), table, QStringLiteral(" from DocumentList "));
}

ListBaseQuery QueryStringMaterialLocation(const ColumnTable &table, qint32 locationId)
{
    const QList<qint32> columns = ShownColumns(QStringLiteral("Material"), DefaultLocationColumns());
    ListBaseQuery result = SelectList(table, columns, kOnLocationField);
    result.ShownFields << kOnLocationField;
    result.query += QLatin1Char(',') + KeptOnLocation() + QStringLiteral(" As On_Location from ") +
                    MaterialListWithKeptFigures(locationId) + QStringLiteral(" where ") + KeptOnLocation() +
                    QStringLiteral(" <> 0");
    return result;
}

ListBaseQuery QueryStringMaterialLocations(const ColumnTable &table, const QList<qint32> &locationIds)
{
    const QList<qint32> columns = ShownColumns(QStringLiteral("Material"), DefaultLocationColumns());
    ListBaseQuery result = SelectList(table, columns, kOnLocationField);
    result.ShownFields << kOnLocationField;
    QString where;
    if (!locationIds.isEmpty()) {
        QStringList ids;
        ids.reserve(locationIds.size());
        for (const qint32 id : locationIds)
            ids << QString::number(id);
        where = QStringLiteral(" Where StockOnLocation.Location in (") + ids.join(QLatin1Char(',')) +
                QLatin1Char(')');
    }
    // The kept figures of the locations summed per item first, so each item
    // is read once however many of the locations hold it.
    result.query +=
        QStringLiteral(",StockSum.On_Location As On_Location from (MaterialList INNER JOIN "
                       "[SELECT StockOnLocation.MaterialKey, Sum(StockOnLocation.Quantity) AS "
                       "On_Location from StockOnLocation") +
        where +
        QStringLiteral(" GROUP BY StockOnLocation.MaterialKey]. AS StockSum ON MaterialList.PKey = "
                       "StockSum.MaterialKey) where StockSum.On_Location <> 0");
    return result;
}

namespace {

// An item's total on hand as MaterialList gives it, none counting 0.
const QString kOnHandOrZero =
    QStringLiteral("iif(isnull(MaterialList.SumQuantity),0,MaterialList.SumQuantity)");

// Every item with a minimum, joined with its row of the item list (an item
// deleted meanwhile has none); the WHERE part keeps those below it.
QString BelowMinimumFromPart()
{
    return QStringLiteral(
               " from (MaterialList INNER JOIN ItemMinimum ON MaterialList.PKey = ItemMinimum.MatKey)"
               " where ") +
           kOnHandOrZero + QStringLiteral(" < ItemMinimum.Minimum");
}

} // namespace

ListBaseQuery QueryStringMaterialBelowMinimum(const ColumnTable &table)
{
    const QString minimumField = QStringLiteral("Minimum");
    const QString toOrderField = QStringLiteral("ToOrder");
    // The node shows the minimum last, beside what to order, even when the
    // item columns show it too.
    ListBaseQuery result = SelectList(
        table, ShownColumns(QStringLiteral("Material"), DefaultColumns(QStringLiteral("Material"))), minimumField);
    result.ShownFields << minimumField << toOrderField;
    result.query += QStringLiteral(",ItemMinimum.Minimum As Minimum,"
                                   "iif(isnull(ItemMinimum.OrderQuantity) or ItemMinimum.OrderQuantity <= 0,"
                                   "ItemMinimum.Minimum - ") +
                    kOnHandOrZero + QStringLiteral(",ItemMinimum.OrderQuantity) As ToOrder") +
                    BelowMinimumFromPart();
    return result;
}

QString BelowMinimumKeysQuery()
{
    // Only the total on hand beside the minimum: the whole item list's row
    // (its category, vendor, ... joined) made this read cost half a node
    // load at 100,000 items.
    return QStringLiteral(
        "select ItemMinimum.MatKey from (ItemMinimum INNER JOIN MaterialOnHand ON "
        "MaterialOnHand.MaterialKey = ItemMinimum.MatKey) where "
        "iif(isnull(MaterialOnHand.SumQuantity),0,MaterialOnHand.SumQuantity) < ItemMinimum.Minimum");
}

ListBaseQuery QueryStringMaterialActRecRent()
{
    return RentQuery(QStringLiteral("MaterialActRecRent"));
}

ListBaseQuery QueryStringMaterialActShipRent()
{
    return RentQuery(QStringLiteral("MaterialActShipRent"));
}
