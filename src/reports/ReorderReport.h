#pragma once

#include "data/ItemMinimum.h"
#include "reports/RptList.h"

#include <QList>

class CsvWriter;
class PrinterControl;
class QWidget;

// The printed reorder list: the items below their minimum by vendor (those
// without one last) with on hand, minimum, to order, cost and amount, a
// total row after each vendor's items and the total of all in the report
// footer. The rows and totals are those of ReorderListTable.

// The report of the given lines (ReadReorderList's order), laid out on the
// program's printer through `printer`.
RptList BuildReorderReport(const QList<ReorderLine> &lines, PrinterControl &printer);

// The rows of ReorderListTable as CSV records, numbers in the writer's format.
void WriteReorderCsv(const QList<ReorderLine> &lines, CsvWriter &writer);

// Reads the reorder list and shows its report modally in the preview, with
// "Save as CSV" beside "Save as PDF". A failed read is shown as a message.
void ShowReorderReport(QWidget *parent = nullptr);
