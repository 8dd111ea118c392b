#include "ProgramQueries.h"

#include "data/OnHandQueries.h"

namespace ProgramQueries {

QString ItemListFromMovementsSql()
{
    return QStringLiteral(
        "select m.PKey, m.MaterialName, m.MUnit, m.Cost, (SELECT sum(iif(a.TypeAct = 2, 0.0, a.Quantity)) "
        "FROM MaterialAction AS a WHERE a.MaterialKey = m.PKey) AS SumQuantity from Material AS m");
}

QString LocationViewFromMovementsSql(const QString &locationViewSql, qint32 locationKey)
{
    return QString(locationViewSql)
        .replace(MaterialListWithKeptFigures(locationKey), MaterialListWithLocationSums(locationKey))
        .replace(KeptOnLocation(), OnLocationSum());
}

QString OnLocationFromMovementsSql(qint32 itemKey, qint32 locationKey)
{
    return QStringLiteral("select ") + OnLocationSum() + QStringLiteral(" As On_Location from ") +
           MaterialListWithLocationSums(locationKey) + QStringLiteral(" where MaterialList.PKey=") +
           QString::number(itemKey);
}

} // namespace ProgramQueries
