#pragma once

#include <QString>
#include <QtGlobal>

// Pieces of the statements that sum an item's movements at one location: what
// arrived there (by ToLocation) and what left or was shipped from there (by
// FromLocation, transfers counted negative, shippings already stored negative).

// The on-location figure of a row: both sums, a missing one counting 0.
QString OnLocationSum();

// "(MaterialList  LEFT JOIN [...]. AS MaterialLocation ... LEFT JOIN [...]. AS
// MaterialLocfrom ON ...": the item list joined with both sums for the location.
QString MaterialListWithLocationSums(qint32 locationId);
