#include "inventory/StockQueries.h"

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

namespace {

bool KeyExists(const QString &sqlHead, qint32 key)
{
    if (key <= 0)
        return false;
    RecordSet records;
    OpenQuery(records, sqlHead + QString::number(key));
    return !records.eof();
}

} // namespace

QString OnLocationQuantitySql(qint32 itemKey, qint32 locationKey)
{
    const QString location = QString::number(locationKey);
    return QStringLiteral("select iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                          "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location) "
                          "As On_Location from (MaterialList ") +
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
                          "MaterialLocfrom.MaterialKey") +
           QStringLiteral(" where MaterialList.PKey=") + QString::number(itemKey);
}

double OnLocationQuantity(qint32 itemKey, qint32 locationKey)
{
    if (itemKey == 0)
        return 0.0;
    RecordSet records;
    OpenQuery(records, OnLocationQuantitySql(itemKey, locationKey));
    if (records.eof())
        return 0.0;
    return ToDouble(records.value(QStringLiteral("On_Location")));
}

bool ItemExists(qint32 itemKey)
{
    return KeyExists(QStringLiteral("select PKey from Material where PKey="), itemKey);
}

bool LocationExists(qint32 locationKey)
{
    return KeyExists(QStringLiteral("select GroupID from Location where GroupID="), locationKey);
}
