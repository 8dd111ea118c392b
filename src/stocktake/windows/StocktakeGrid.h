#pragma once

class QTableView;

// Keeps a grid's item column as wide as the room the other shown columns
// leave, but never narrower than `minimum` pixels: on a small or scaled
// screen the grid then scrolls sideways instead of squeezing the item names
// away.
void FitItemColumn(QTableView *grid, int itemColumn, int minimum);
