#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct SaveCheck;

// On-hand figures and key checks of the stock movements. Every figure is
// computed from the MaterialAction rows; nothing is stored.

// Kinds of movement as MaterialAction.TypeAct stores them.
namespace MovementType {
inline constexpr qint32 Receiving = 0;
inline constexpr qint32 Shipping = 1; // quantity stored negated
inline constexpr qint32 Transfer = 2;
inline constexpr qint32 ReturnedOffset = 10; // a return adds this to a rent's kind
} // namespace MovementType

// The statement that sums an item's movements into and out of one location.
QString OnLocationQuantitySql(qint32 itemKey, qint32 locationKey);

// The item's quantity on hand at the location: what arrived there, plus what
// left from there (transfers counted negative, shippings already stored
// negative). Item key 0 gives 0 without a query. A failed query throws
// DataError to the caller.
double OnLocationQuantity(qint32 itemKey, qint32 locationKey);

// The check of a shipping or transfer inside its save: holds the item's stock
// (two workstations shipping the same item take turns) and stops the save when
// the quantity is more than the item has at the location; what it has then
// goes to shortOf.
SaveCheck StockAtLocationCheck(qint32 itemKey, qint32 locationKey, double quantity,
                               std::optional<double> &shortOf);

// Whether a row with the key still exists; false for keys of 0 or less
// without a query.
bool ItemExists(qint32 itemKey);
bool LocationExists(qint32 locationKey);
