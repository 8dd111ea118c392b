#pragma once

#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class RptList;

// One page of a report: which detail rows it prints and whether it carries
// the report header (first page) and the report footer (last page). Every
// page carries the page header and the page footer.
struct ReportPage
{
    int firstRow = 0;
    int rowCount = 0;
    bool reportHeader = false;
    bool reportFooter = false;
};

// Splits a report into pages of the given printable height (twips). Rows are
// never split; a page takes at least one row or the report footer even when
// it is too short for them, so a report always ends. A report without rows
// is one page.
QList<ReportPage> PaginateReport(const RptList &report, int printableHeight);

// Paints a report page by page onto a printer, the preview's printer or a
// PDF writer, in the device's current page layout. Text is clipped to its
// box. Returns false when the device could not be painted on.
bool RenderReport(const RptList &report, QPagedPaintDevice &device);

// Writes a report to a PDF file in the page layout of the program's printer.
// On failure returns false with a reason in `error`.
bool SaveReportPdf(const RptList &report, const QString &path, QString *error = nullptr);
