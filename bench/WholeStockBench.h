#pragma once

#include "BenchTable.h"

#include <QtGlobal>

#include <vector>

class RawDatabase;

// The whole stock at once: the item list's "All items" and "Below minimum"
// nodes and, under
// Include subgroups, a category subtree and a location subtree, each the
// list query the node load sends beside the same statement on the C API.
// The subtrees are those of the top-level group above the largest category
// and above the busiest location, their ids collected from the list
// window's tree as a node load collects them.
struct WholeStockSubjects
{
    qint32 largestCategory = 0;
    qint32 busiestLocation = 0;
};

std::vector<BenchRow> MeasureWholeStock(RawDatabase &raw, int runs, const WholeStockSubjects &subjects);
