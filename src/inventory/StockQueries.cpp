#include "inventory/StockQueries.h"

#include "data/DataOperations.h"
#include "data/OnHandQueries.h"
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
    return QStringLiteral("select ") + KeptOnLocation() + QStringLiteral(" As On_Location from ") +
           MaterialListWithKeptFigures(locationKey) + QStringLiteral(" where MaterialList.PKey=") +
           QString::number(itemKey);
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
