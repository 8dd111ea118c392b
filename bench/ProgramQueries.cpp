/*
 * Builds the SQL texts the benchmark times for an item's stock per location and its histories,
 * plus variants of the location figures that sum movements at every load. Keys are pasted into the
 * text as decimal numbers, not bound. LocationViewFromMovementsSql rewrites a given statement by
 * exact text replacement, so it relies on that statement containing the very texts the data
 * layer's builders return.
 */
#include "ProgramQueries.h"

#include "data/OnHandQueries.h"

namespace ProgramQueries {

QString OnHandByLocationSql(qint32 itemKey)
{
    const QString item = QString::number(itemKey);
    // For every location, adds the item's movements into it to its movements out of it, where
    // movements with TypeAct 2 count negative; a side with no movements is null and counts as 0,
    // and locations whose total is 0 are left out.
    return QStringLiteral("select Location.GroupID,iif(isnull(MaterialLocation.To_Location),0,"
                          "MaterialLocation.To_Location)+iif(isnull(MaterialLocfrom.From_Location),0,"
                          "MaterialLocfrom.From_Location) As On_Location from (Location ") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, "
               "MaterialAction.ToLocation from MaterialAction Where MaterialAction.MaterialKey = ") +
           item +
           QStringLiteral(" GROUP BY MaterialAction.ToLocation]. AS MaterialLocation ON Location.GroupID = "
                          "MaterialLocation.ToLocation)") +
           QStringLiteral(" LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, -MaterialAction.Quantity,"
                          "MaterialAction.Quantity)) AS From_Location, MaterialAction.FromLocation from "
                          "MaterialAction Where MaterialAction.MaterialKey = ") +
           item +
           QStringLiteral(" GROUP BY MaterialAction.FromLocation]. AS MaterialLocfrom ON Location.GroupID = "
                          "MaterialLocfrom.FromLocation") +
           QStringLiteral(" where iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                          "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location) <> 0");
}

QString ItemHistorySql(const QString &historyQuery, qint32 itemKey)
{
    // historyQuery is pasted in as a table or query name, so it must be one the database knows;
    // the newest DateAct comes first.
    return QStringLiteral("select * from ") + historyQuery + QStringLiteral(" where  MaterialKey=") +
           QString::number(itemKey) + QStringLiteral(" order by DateAct desc");
}

namespace {

QString SumFromMovements()
{
    // A side with no movements gives a null sum, which counts as 0 so the total stays a number.
    return QStringLiteral("iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                          "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location)");
}

QString ItemsWithSumsFromMovements(qint32 locationKey)
{
    const QString location = QString::number(locationKey);
    // The left joins keep every item of MaterialList, with null sums for items that never moved
    // into or out of the location.
    return QStringLiteral(
               "(MaterialList  LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, "
               "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.ToLocation = ") +
           location +
           QStringLiteral(
               " GROUP BY MaterialAction.MaterialKey]. AS MaterialLocation ON MaterialList.PKey = "
               "MaterialLocation.MaterialKey) LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, "
               "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
               "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.FromLocation = ") +
           location +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocfrom ON MaterialList.PKey = "
                          "MaterialLocfrom.MaterialKey");
}

} // namespace

QString LocationViewFromMovementsSql(const QString &locationViewSql, qint32 locationKey)
{
    // QString::replace changes every occurrence and leaves the text as it was where a pattern is
    // absent, so a text that does not match yields the program's own statement unchanged.
    return QString(locationViewSql)
        .replace(MaterialListWithLocationSums(locationKey), ItemsWithSumsFromMovements(locationKey))
        .replace(OnLocationSum(), SumFromMovements());
}

QString OnLocationFromMovementsSql(qint32 itemKey, qint32 locationKey)
{
    return QStringLiteral("select ") + SumFromMovements() + QStringLiteral(" As On_Location from ") +
           ItemsWithSumsFromMovements(locationKey) + QStringLiteral(" where MaterialList.PKey=") +
           QString::number(itemKey);
}

} // namespace ProgramQueries
