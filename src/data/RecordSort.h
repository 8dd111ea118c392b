#pragma once

#include <QVariant>

#include <functional>
#include <memory>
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

// Working memory that one sort hands on to the next: a result set keeps one,
// so that sorting it again (a second header click) takes no fresh pages from
// the system. On a virtual machine, first touches of fresh pages cost up to
// three times the sort itself. After a sort by text it holds up to about
// 120 bytes a row (less than that in use) and is freed with the result set.
class SortWorkspace
{
public:
    SortWorkspace();
    ~SortWorkspace();
    SortWorkspace(SortWorkspace &&) noexcept;
    SortWorkspace &operator=(SortWorkspace &&) noexcept;

private:
    friend void SortRows(std::vector<int> &, int, const std::vector<SortKeyField> &, SortWorkspace &);
    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;
};

// The same, working in the memory of the workspace.
void SortRows(std::vector<int> &order, int storageRows, const std::vector<SortKeyField> &keys,
              SortWorkspace &workspace);
