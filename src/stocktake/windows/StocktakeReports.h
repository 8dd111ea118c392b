#pragma once

#include "reports/GridReport.h"
#include "reports/RptList.h"
#include "stocktake/Stocktake.h"

#include <QString>

class CsvWriter;
class QWidget;

// The printed pages of a stocktake, built as grid reports so they print,
// preview and save as PDF like the program's other reports, and the same
// contents as CSV.

// What one page of output holds: the grid (column 0 the line key, never
// printed), its titles and the report columns it totals ("8" sums the
// eighth printed column).
struct StocktakeReportContents
{
    GridReportContents grid;
    QString title;
    QString title2;
    QString total;
};

// The count sheet: location path, item, bar code and unit of every line, the
// quantity expected there now unless the count is blind, and an empty
// "Counted" column to write in.
StocktakeReportContents CountSheetContents(const StocktakeInfo &stocktake, const QList<StocktakeLine> &lines,
                                           bool blind);

// The differences: per line with an adjustment its book and counted
// quantities, the difference, the cost and the value at cost, the value
// totalled; the gains, losses and net value in the second title.
StocktakeReportContents DifferencesContents(const StocktakeInfo &stocktake,
                                            const StocktakeDifferences &differences);

// "Main store:Shelf 2 and its sub-locations, category Tools, started ..."
QString StocktakeScopeText(const StocktakeInfo &stocktake);

RptList BuildStocktakeReport(const StocktakeReportContents &contents);

// The grid's columns and rows as CSV: a header of the headings, then one
// record per row; numbers in the writer's format.
void WriteStocktakeCsv(const StocktakeReportContents &contents, CsvWriter &writer);

// The outputs of a report, each asking what it needs through Prompts and
// telling the user of a failure; true when something was shown, printed or
// written.
bool PreviewStocktakeReport(const StocktakeReportContents &contents, QWidget *parent);
bool PrintStocktakeReport(const StocktakeReportContents &contents, QWidget *parent);
bool SaveStocktakeReportPdf(const StocktakeReportContents &contents, const QString &fileName,
                            QWidget *parent);
bool SaveStocktakeReportCsv(const StocktakeReportContents &contents, const QString &fileName,
                            QWidget *parent);
