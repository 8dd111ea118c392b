#pragma once

#include <QVariant>

#include <functional>
#include <vector>

class ColumnStore;

// One key of a result set sort: the column's cells, how a cell kept aside
// reads (typed as the field presents it), and the direction.
struct SortKeyField
{
    const ColumnStore *store = nullptr;
    std::function<QVariant(int row)> cell;
    bool descending = false;
};

// Puts the storage rows listed in `order` into the order of the keys: nulls
// first, then numbers, then text compared without regard to case (folded to
// lower case, as UTF-8 bytes). Rows equal in every key keep their storage
// (fetched) order, also under a descending key, which reverses the order of
// the values only. Every row in `order` is below storageRows.
void SortRows(std::vector<int> &order, int storageRows, const std::vector<SortKeyField> &keys);
