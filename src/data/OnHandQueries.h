#pragma once

#include <QString>
#include <QtGlobal>

// Pieces of the statements that read an item's quantity on hand at a
// location.

// Summed from the movements: what arrived at the location (by ToLocation)
// and what left or was shipped from there (by FromLocation, transfers
// counted negative, shippings already stored negative). The per-item
// statements (the item editor's and the list's locations of an item) join
// these sums per location.

// The on-location figure of a row: both sums, a missing one counting 0.
QString OnLocationSum();

// "(MaterialList  LEFT JOIN [...]. AS MaterialLocation ... LEFT JOIN [...]. AS
// MaterialLocfrom ON ...": the item list joined with both sums for the location.
QString MaterialListWithLocationSums(qint32 locationId);

// Kept by the database: the figure of an item at a location in
// StockOnLocation, the same arithmetic kept by triggers on the movements. The
// location view and OnLocationQuantity read it: a location's figures are one
// index range instead of every item joined with the location's movements.

// The kept on-location figure of a row.
QString KeptOnLocation();

// "(MaterialList INNER JOIN StockOnLocation ON ...)": the item list joined
// with the items' kept figures at the location, one row per item that has
// one.
QString MaterialListWithKeptFigures(qint32 locationId);
