#include "OnHandQueries.h"

QString OnLocationSum()
{
    return QStringLiteral("StockOnLocation.Quantity");
}

// The location is a condition of the join, so the engine starts from the
// location's figures (index StockOnLocation_Location) instead of reading
// every item; a caller's WHERE clause restricts the joined rows further.
QString MaterialListWithLocationSums(qint32 locationId)
{
    return QStringLiteral("(MaterialList INNER JOIN StockOnLocation ON MaterialList.PKey = "
                          "StockOnLocation.MaterialKey AND StockOnLocation.Location = ") +
           QString::number(locationId) + QLatin1Char(')');
}
