#include "ProgramQueries.h"

#include "data/OnHandQueries.h"

namespace ProgramQueries {

namespace {

QString SumFromMovements()
{
    return QStringLiteral("iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                          "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location)");
}

QString ItemsWithSumsFromMovements(qint32 locationKey)
{
    const QString location = QString::number(locationKey);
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
