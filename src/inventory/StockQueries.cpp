/*
 * Answers stock questions by query: whether an item or location key exists, and how much of an
 * item is kept at one location. It also builds a save-time check that repeats that quantity query.
 * Because the SQL comes from OnLocationQuantitySql alone, the figure checked before a save and the
 * one checked inside it are read the same way.
 */
#include "inventory/StockQueries.h"

#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/OnHandQueries.h"
#include "data/RecordSet.h"
#include "data/Values.h"

namespace {

bool KeyExists(const QString &sqlHead, qint32 key)
{
    // Keys of 0 or less count as absent without a query.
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
    // No item, or no row for it, counts as nothing at the location.
    if (itemKey == 0)
        return 0.0;
    RecordSet records;
    OpenQuery(records, OnLocationQuantitySql(itemKey, locationKey));
    if (records.eof())
        return 0.0;
    return ToDouble(records.value(QStringLiteral("On_Location")));
}

SaveCheck StockAtLocationCheck(qint32 itemKey, qint32 locationKey, double quantity,
                               std::optional<double> &shortOf)
{
    SaveCheck check;
    check.lockTable = QStringLiteral("Material");
    check.lockKeyColumn = QStringLiteral("PKey");
    check.lockKey = itemKey;
    check.sql = OnLocationQuantitySql(itemKey, locationKey);
    // shortOf is captured by reference, so the caller's variable must outlive the save that runs
    // this check. For example, asking for 5 with 3 available sets shortOf to 3 and throws.
    check.check = [quantity, &shortOf](RecordSet &rows) {
        const double available = rows.eof() ? 0.0 : ToDouble(rows.value(QStringLiteral("On_Location")));
        if (quantity > available) {
            shortOf = available;
            throw DataError(QStringLiteral("Not enough stock at the location."));
        }
    };
    return check;
}

bool ItemExists(qint32 itemKey)
{
    return KeyExists(QStringLiteral("select PKey from Material where PKey="), itemKey);
}

bool LocationExists(qint32 locationKey)
{
    return KeyExists(QStringLiteral("select GroupID from Location where GroupID="), locationKey);
}
