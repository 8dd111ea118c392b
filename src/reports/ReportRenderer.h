#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFont;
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

// The lines a box of the given inner width (twips) prints of a text: the
// text's own lines, each wrapped at blanks when wordWrap is set, at most
// maxLines of them. The painter cuts a line still wider than the box (a
// line of a box that does not wrap) to the characters that fit; a record
// card sizes its wrapping boxes with this.
QStringList ReportTextLines(const QString &text, const QFont &font, double width, bool wordWrap,
                            int maxLines);

// Paints a report page by page onto a printer, the preview's printer or a
// PDF writer, in the device's current page layout. Text is cut at its box,
// inside the box's padding. Returns false when the device could not be painted on.
bool RenderReport(const RptList &report, QPagedPaintDevice &device);

// Writes a report to a PDF file in the page layout of the program's printer.
// On failure returns false with a reason in `error`.
bool SaveReportPdf(const RptList &report, const QString &path, QString *error = nullptr);
