#include "OnHandQueries.h"

QString OnLocationSum()
{
    return QStringLiteral("iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                          "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location)");
}

QString MaterialListWithLocationSums(qint32 locationId)
{
    const QString location = QString::number(locationId);
    return QStringLiteral("(MaterialList ") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, "
               "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.ToLocation = ") +
           location +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocation ON MaterialList.PKey = "
                          "MaterialLocation.MaterialKey)") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, "
               "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
               "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.FromLocation = ") +
           location +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocfrom ON MaterialList.PKey = "
                          "MaterialLocfrom.MaterialKey");
}

QString KeptOnLocation()
{
    return QStringLiteral("StockOnLocation.Quantity");
}

// The location is a condition of the join, so the engine starts from the
// location's figures (index StockOnLocation_Location) instead of reading
// every item; a caller's WHERE clause restricts the joined rows further.
QString MaterialListWithKeptFigures(qint32 locationId)
{
    return QStringLiteral("(MaterialList INNER JOIN StockOnLocation ON MaterialList.PKey = "
                          "StockOnLocation.MaterialKey AND StockOnLocation.Location = ") +
           QString::number(locationId) + QLatin1Char(')');
}
