#pragma once

#include <QString>

#include <optional>

class QTableView;

// Column widths and the data row height of a grid, kept per grid name in
// ProjectGr.ini in the program folder: section "GridColumn" + name, keys
// "Column1", "Column2", ... (view column 1 on; column 0 is the hidden record
// key) and "RowHeight", all in twips at the design font size: shown lengths
// are scaled by the form font's height (FormFontWidthScale). Widths apply by
// position.

QString ColumnWidthsFilePath();

// Writes the width of every column from 1 on that is wider than 0, and the
// height of the first data row when the grid has one.
void SaveColumnWidths(const QTableView *grid, const QString &gridName);

// Sets every column from 1 on, and the first data row when there is one, to
// its stored size; a missing key or a value that is not a whole number of
// twips keeps the current size. A stored width of 0 hides the column.
void LoadColumnWidths(QTableView *grid, const QString &gridName);

// Whether a width of this column is stored for the grid.
bool ColumnWidthStored(const QString &gridName, int column);

// A stored length: a whole number of twips from 0 on, without separators.
std::optional<int> ParseTwips(const QString &text);
