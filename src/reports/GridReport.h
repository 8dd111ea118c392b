#pragma once

#include "RptList.h"

#include <QList>
#include <QString>
#include <QStringList>

class PrinterControl;

struct GridReportColumn
{
    QString heading;
    int width = 0; // twips
    QString field;
    int type = 202; // engine field type of the grid's query column
};

struct GridReportContents
{
    QList<GridReportColumn> columns; // grid columns 0..n; column 0 is the key, never printed
    QList<QStringList> rows;         // data rows in grid order, one text per grid column
};

// Builds the grid report (title, optional second title, totals under the
// report columns named in `total`, e.g. "2,4") and shows it modally.
void PreviewGrid(const GridReportContents &grid, const QString &title, const QString &title2,
                 const QString &total);

// The pieces of PreviewGrid, for callers and tests that need the report
// without showing it.

// The in-memory table refilled from the grid: one field per grid column (the
// column's field name, or "Field" + its number when it has none), double and
// integer columns numeric (a cell that is not a number stays empty), date
// columns dates (a cell that is not a date stays empty), all others text.
ReportData GridReportData(const GridReportContents &grid);

// The report columns: the grid columns 1 .. 24 that have a heading and a
// width of 11 or more, in order; each entry is the grid column number.
QList<int> GridReportColumns(const GridReportContents &grid);

// The report totals: for the n-th comma-separated part of `total` that is a
// number, Total n sums the report column of that number. Returns the pairs
// (n, report column); parts that are not numbers, or name no printed column,
// are skipped.
QList<QPair<int, int>> GridReportTotals(const QString &total, int reportColumnCount);

// The whole report, laid out on the program's printer with `printer`
// (the grid reports share one PrinterControl for the program).
RptList BuildGridReport(const GridReportContents &grid, const QString &title, const QString &title2,
                        const QString &total, PrinterControl &printer);

// The PrinterControl all grid reports share.
PrinterControl &GridReportPrinterControl();
