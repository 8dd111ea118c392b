#pragma once

#include "BenchTable.h"

#include <QtGlobal>

#include <vector>

class RawDatabase;

// The list window itself, built offscreen on the benchmark's database: its
// opening and node loads beside their raw queries, a header click beside the
// sort it makes, navigator Last beside the list query of all items. Each
// window row has a budget: its limit plus what one repaint and the window's
// own steps may add.
struct ListWindowSubjects
{
    qint32 largestCategory = 0;
    qint32 busiestLocation = 0;
    double listQueryMs = 0; // the item list query of all items, as the program runs it
};

std::vector<BenchRow> MeasureListWindow(RawDatabase &raw, int runs, const ListWindowSubjects &subjects);
