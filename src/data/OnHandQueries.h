#pragma once

#include <QString>
#include <QtGlobal>

// Pieces of the statements that read an item's quantity on hand at one
// location: the location view of the item list and OnLocationQuantity. The
// figure is the one the database keeps in StockOnLocation (what arrived at
// the location less what left or was shipped from there, kept by triggers
// on the movements); an item without a figure there has none of these rows.

// The on-location figure of a row.
QString OnLocationSum();

// "(MaterialList INNER JOIN StockOnLocation ON ...)": the item list joined
// with the items' figures at the location, one row per item that has one.
QString MaterialListWithLocationSums(qint32 locationId);
