#pragma once

#include "ColumnTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The base queries of the list windows: the select list built from the kind's
// column file and column table, and the FROM part. The list window appends
// its node condition and the filter condition.
struct ListBaseQuery
{
    QString query;
    // The field name of every grid column; entry 0 is "PKey".
    QStringList ShownFields;
};

// The columns a list of the kind shows when its column file gives none.
QList<qint32> DefaultColumns(const QString &kind);
// The default of the item list's view "Locations".
QList<qint32> DefaultLocationColumns();

// Each reads the kind's column file; when it is missing, empty, or holds a
// single line reading as 0, the default list is taken and written as the new
// column file. Indexes above 0 whose field is not empty in the table become
// columns, in file order.
ListBaseQuery QueryStringMaterial(const ColumnTable &table);
ListBaseQuery QueryStringCompany(const ColumnTable &table);
ListBaseQuery QueryStringPerson(const ColumnTable &table);
ListBaseQuery QueryStringUser(const ColumnTable &table);
ListBaseQuery QueryStringDocument(const ColumnTable &table);

// The items with a quantity other than 0 at one location, that quantity as
// the last column "On_Location". Reads the item column file (default 1, 2, 3,
// 12); the table's "On_Location" field is never selected from the item list.
ListBaseQuery QueryStringMaterialLocation(const ColumnTable &table, qint32 locationId);

// The items whose quantities at the given locations sum to other than 0,
// that sum as the last column "On_Location" (columns as above). No
// locations: the quantities at every location.
ListBaseQuery QueryStringMaterialLocations(const ColumnTable &table, const QList<qint32> &locationIds);

// The items whose total on hand (none counting 0) is below their minimum:
// the item columns, then "Minimum" and "ToOrder" (the order quantity, or what
// brings the item back to its minimum, as QuantityToOrder gives it).
ListBaseQuery QueryStringMaterialBelowMinimum(const ColumnTable &table);

// The keys (MatKey) of the items below their minimum.
QString BelowMinimumKeysQuery();

// Open rents received and shipped.
ListBaseQuery QueryStringMaterialActRecRent();
ListBaseQuery QueryStringMaterialActShipRent();
