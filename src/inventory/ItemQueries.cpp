/*
 * Builds the item editor's SQL by appending keys to fixed statements, and runs those that yield
 * values: the total on hand, the per-location figures and the overdue rents. Each reader opens its
 * own RecordSet, walks it once and converts the field values. OnHandByLocation also asks
 * LocationPath for each location's full path. ItemMinimumStatements only builds statements;
 * ItemRecord's save passes them to SaveChanges.
 */
#include "inventory/ItemQueries.h"

#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/StockQueries.h"
#include "shell/OverdueRents.h"

#include <algorithm>

namespace {

QString Key(qint32 key)
{
    return QString::number(key);
}

} // namespace

QString ItemSql(qint32 itemKey)
{
    return QStringLiteral("select * from Material where PKey=") + Key(itemKey);
}

QString ItemByTagSql(qint32 tag)
{
    // Only the fields the relookup needs are selected; UserRecord holds the temporary creation tag
    // until the row is found again.
    return QStringLiteral("select pkey,UserRecord,TimeRecord from material where UserRecord=") + Key(tag);
}

QString ItemMinimumSql(qint32 itemKey)
{
    return QStringLiteral("select MatKey, Minimum, OrderQuantity from ItemMinimum where MatKey=") +
           Key(itemKey);
}

QStringList ItemMinimumStatements(qint64 itemKey, const QVariant &minimum, const QVariant &orderQuantity)
{
    // Numbers go out with 17 significant digits so a double keeps its value; null or invalid
    // values become SQL null.
    const auto literal = [](const QVariant &value) {
        return value.isNull() || !value.isValid() ? QStringLiteral("null")
                                                  : QString::number(value.toDouble(), 'g', 17);
    };
    const QString key = QString::number(itemKey);
    // The delete always comes first, so both values null removes the row, and an insert never adds
    // a second row for the key.
    QStringList statements{QStringLiteral("delete from ItemMinimum where MatKey=") + key};
    // Example: key 12, minimum 5 and order quantity null give the delete, then "insert ... values
    // (12,5,null)".
    if (!minimum.isNull() || !orderQuantity.isNull())
        statements << QStringLiteral("insert into ItemMinimum (MatKey, Minimum, OrderQuantity) values (") + key +
                          QLatin1Char(',') + literal(minimum) + QLatin1Char(',') + literal(orderQuantity) +
                          QLatin1Char(')');
    return statements;
}

QString OnHandTotalSql(qint32 itemKey)
{
    return QStringLiteral("select * from MaterialOnHand where MaterialKey=") + Key(itemKey);
}

QString OnHandByLocationSql(qint32 itemKey)
{
    // Summed from the movements: what arrived at each location, plus what
    // left or was shipped from there.
    const QString onLocation =
        QStringLiteral("iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                       "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location)");
    // Two grouped subqueries are left-joined to every Location, one summing arrivals by ToLocation
    // and one summing departures by FromLocation, with only TypeAct 2 rows negated. The
    // iif(isnull(...)) wrappers turn a location missing from a subquery into 0. The where clause
    // repeats the whole expression to keep only nonzero totals.
    return QStringLiteral("select Location.GroupID,") + onLocation +
           QStringLiteral(" As On_Location from (Location ") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, "
               "MaterialAction.ToLocation from MaterialAction Where MaterialAction.MaterialKey = ") +
           Key(itemKey) +
           QStringLiteral(" GROUP BY MaterialAction.ToLocation]. AS MaterialLocation ON Location.GroupID = "
                          "MaterialLocation.ToLocation)") +
           QStringLiteral(" LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, -MaterialAction.Quantity,"
                          "MaterialAction.Quantity)) AS From_Location, MaterialAction.FromLocation from "
                          "MaterialAction Where MaterialAction.MaterialKey = ") +
           Key(itemKey) +
           QStringLiteral(" GROUP BY MaterialAction.FromLocation]. AS MaterialLocfrom ON Location.GroupID = "
                          "MaterialLocfrom.FromLocation") +
           QStringLiteral(" where ") + onLocation + QStringLiteral(" <> 0");
}

QString ItemHistorySql(const QString &historyQuery, qint32 itemKey)
{
    return QStringLiteral("select * from ") + historyQuery + QStringLiteral(" where  MaterialKey=") +
           Key(itemKey) + QStringLiteral(" order by DateAct desc");
}

QVariant OnHandTotal(qint32 itemKey)
{
    RecordSet records;
    OpenQuery(records, OnHandTotalSql(itemKey));
    if (records.eof())
        return QVariant();
    const QVariant sum = records.value(QStringLiteral("SumQuantity"));
    // A null sum and an empty result both give an invalid QVariant, so callers test only one case.
    return sum.isNull() ? QVariant() : sum;
}

QList<LocationOnHand> OnHandByLocation(qint32 itemKey)
{
    RecordSet records;
    OpenQuery(records, OnHandByLocationSql(itemKey));
    QList<LocationOnHand> locations;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        const qint32 location = ToLong(records.value(QStringLiteral("GroupID")));
        locations.append({location, LocationPath(location), records.value(QStringLiteral("On_Location"))});
    }
    // Paths are compared without regard to case, and stable_sort keeps the query's order among
    // equal paths.
    std::stable_sort(locations.begin(), locations.end(),
                     [](const LocationOnHand &a, const LocationOnHand &b) {
                         return a.path.compare(b.path, Qt::CaseInsensitive) < 0;
                     });
    return locations;
}

QString ItemRentsSql(qint32 itemKey)
{
    return QStringLiteral("select PKey, TypeAct, DateBack from MaterialAction where MaterialKey=") +
           Key(itemKey) + QStringLiteral(" and Rent=1");
}

QSet<qint32> OverdueRentKeys(qint32 itemKey, const QDate &today)
{
    RecordSet records;
    OpenQuery(records, ItemRentsSql(itemKey));
    QSet<qint32> overdue;
    // A query that did not open yields an empty set rather than an error.
    if (!records.isOpen())
        return overdue;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        // A TypeAct at or above ReturnedOffset marks a rent or loan as already returned; a null
        // TypeAct counts as 0.
        const bool returned =
            ToLong(ValueOrZero(records.value(QStringLiteral("TypeAct")))) >= MovementType::ReturnedOffset;
        if (IsOverdue(records.value(QStringLiteral("DateBack")), returned, today))
            overdue.insert(ToLong(records.value(QStringLiteral("PKey"))));
    }
    return overdue;
}
