/*
 * Lays out banded reports and paints them onto paged devices. PaginateReport decides, from each
 * section's printed height, which detail rows each page takes and where the report header and
 * footer go. RenderReport turns the device's printable area into twips, paginates, scales the
 * painter so that one unit is one twip, and paints each page's sections from the top with one
 * PagePainter. PagePainter gets each control's lines from ReportTextLines and trims each drawn
 * line with FittingBeginning. SaveReportPdf runs RenderReport on a QPdfWriter over a QSaveFile, so
 * the target file is replaced only when drawing and committing both succeed.
 */
#include "reports/ReportRenderer.h"

#include "reports/PrinterControl.h"
#include "reports/RptList.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pen width of every rule. RulesBottom also counts this much below a rule's top.
constexpr double kRuleWidth = 10; // twips

// Only controls count, so a section holding nothing but rules gives false. PaginateReport uses
// this to tell a report footer with content from one of rules alone.
bool HasVisibleControl(const RptSection &section)
{
    return std::any_of(section.controls.cbegin(), section.controls.cend(),
                       [](const RptControl &control) { return control.visible; });
}

// The lowest visible rule of a section: what a footer of rules alone needs.
int RulesBottom(const RptSection &section)
{
    // Starts at 0, so a section without a visible rule needs no height at all.
    int bottom = 0;
    for (const RptLine &rule : section.lines) {
        if (rule.visible)
            bottom = std::max(bottom, rule.top + int(kRuleWidth));
    }
    return bottom;
}

// The text up to a line break, and where the next line starts ("\r\n" is
// one break); -1 when no line follows.
QString FirstLine(const QString &text, qsizetype start, qsizetype *next)
{
    qsizetype end = start;
    while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
        ++end;
    // Example: in "ab\r\ncd" from 0 the scan stops at 2 and next is 4, while a lone '\n' or '\r'
    // gives end + 1. For "ab\n", next is 3, which equals the size, so the following call returns
    // an empty line with next -1; a trailing break therefore yields one empty last line.
    if (end >= text.size())
        *next = -1;
    else
        *next = end + (text.at(end) == QLatin1Char('\r') && end + 1 < text.size() &&
                               text.at(end + 1) == QLatin1Char('\n')
                           ? 2
                           : 1);
    return text.mid(start, end - start);
}

// The longest beginning of a line that fits the width, cut between
// characters (a letter and its accents stay together).
QString FittingBeginning(const QString &line, double width, const QFontMetricsF &metrics)
{
    // Fast path: the whole line fits, so no boundaries are needed.
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    QList<qsizetype> ends;
    // toNextBoundary returns -1 once the end is passed, which stops the loop. The last entry of
    // `ends` is the line's length.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype end = boundaries.toNextBoundary(); end > 0; end = boundaries.toNextBoundary())
        ends << end;
    // The widths of the beginnings grow with their length: the longest that
    // fits is found by halving.
    qsizetype fitting = 0;
    qsizetype low = 0;
    qsizetype high = ends.size() - 1;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        // Example with 10 graphemes: low 0 and high 9 test the first 5. If they fit, fitting
        // becomes ends[4] and the search continues in 5..9; otherwise it continues in 0..3.
        if (metrics.horizontalAdvance(line.left(ends.at(middle))) <= width) {
            fitting = ends.at(middle);
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return line.left(fitting);
}

// A line wrapped at blanks to the width; a word wider than the width is
// broken between characters. Blanks at a break are dropped.
QStringList WrappedLine(const QString &line, const QFont &font, double width)
{
    // An empty line still gives one empty piece, so a blank line of the text takes a line slot in
    // ReportTextLines.
    if (line.isEmpty())
        return {line};
    QTextLayout layout(line, font);
    QTextOption option;
    // Breaks at blanks where it can, and anywhere inside a word wider than the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        // Each QTextLine must get its width before the next createLine. The layout derives
        // textStart and textLength from that width.
        piece.setLineWidth(width);
        QString text = line.mid(piece.textStart(), piece.textLength());
        // Trailing blanks are removed so that right or centred alignment is not shifted by them.
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        pieces << text;
    }
    layout.endLayout();
    return pieces;
}

// One instance per RenderReport call, shared by all pages. It keeps the last font and its metrics,
// so setFont runs only when a control's font differs from the previous one.
class PagePainter
{
public:
    PagePainter(const RptList &report, QPainter &painter, int pageWidth)
        : m_report(report), m_painter(painter), m_pageWidth(pageWidth)
    {
    }

    // Visible controls are painted first, then each visible rule of positive width as a horizontal
    // line at section top + rule top with the painter's current pen. `row` is -1 for sections not
    // bound to a row; `page` counts from 1.
    void paintSection(const RptSection &section, int top, int row, int page)
    {
        for (const RptControl &control : section.controls) {
            if (control.visible)
                paintControl(control, top, row, page);
        }
        for (const RptLine &rule : section.lines) {
            if (rule.visible && rule.width > 0) {
                const double y = top + rule.top;
                m_painter.drawLine(QPointF(rule.left, y), QPointF(rule.left + rule.width, y));
            }
        }
    }

private:
    // A TextBox gives empty text when its field is unknown (fieldIndex below 0) or the row is out
    // of range, as the -1 passed for headers and footers is. Sum ignores the row.
    QString controlText(const RptControl &control, int row, int page) const
    {
        const ReportData &data = m_report.data();
        switch (control.kind) {
        case RptControl::Kind::Label:
            return control.caption;
        case RptControl::Kind::PageNumber:
            return QString::number(page);
        case RptControl::Kind::TextBox: {
            const int field = data.fieldIndex(control.field);
            return field >= 0 && row >= 0 && row < data.rowCount() ? data.text(row, field) : QString();
        }
        case RptControl::Kind::Sum: {
            const int field = data.fieldIndex(control.field);
            return field >= 0 ? data.sumText(field) : QString();
        }
        }
        // Reached only by a kind value outside the four handled above.
        return QString();
    }

    // Only the lines that fit the box whole are drawn, inside its padding.
    void paintControl(const RptControl &control, int sectionTop, int row, int page)
    {
        // A box reaching past the page is aligned within the part that shows.
        const int boxWidth = std::min(control.width, m_pageWidth - control.left);
        // Example: a 270-twip box with padding 40 has its padding clamped to 270 / 8 = 33, leaving
        // an inner width of 270 - 66 = 204.
        const int padding = std::clamp(control.padding, 0, std::max(0, boxWidth / 8));
        const int width = boxWidth - 2 * padding;
        // A box starting at or past the page's right edge gets boxWidth ≤ 0 and is skipped, as is
        // one of zero height.
        if (width <= 0 || control.height <= 0)
            return;
        const QString text = controlText(control, row, page);
        // Empty text returns before any font change.
        if (text.isEmpty())
            return;
        // Font and metrics are swapped only on a change, keeping m_metrics in step with m_font.
        if (!(m_font == control.font)) {
            m_font = control.font;
            m_painter.setFont(m_font);
            m_metrics = QFontMetricsF(m_font);
        }
        // At least 1 twip, so the division below stays finite. Example: a line spacing of 184 in a
        // 255-twip box gives int(1.38) = 1 line; a box shorter than one line still gets 1.
        const double lineHeight = std::max(1.0, m_metrics.lineSpacing());
        const int maxLines = std::max(1, int(control.height / lineHeight));
        // Line i is drawn in a rectangle of the inner width, lineHeight tall, i * lineHeight below
        // the control's top.
        const QStringList lines = ReportTextLines(text, m_font, width, control.wordWrap, maxLines);
        for (int line = 0; line < lines.size(); ++line)
            paintLine(control.alignment, lines.at(line),
                      QRectF(control.left + padding, sectionTop + control.top + line * lineHeight, width,
                             lineHeight));
    }

    void paintLine(Qt::Alignment alignment, const QString &line, const QRectF &box)
    {
        // What is drawn is what the PDF's text holds: a line wider than its
        // box is cut to the characters that fit, and shows its beginning
        // whatever the alignment.
        const QString piece = FittingBeginning(line, box.width(), m_metrics);
        if (piece.isEmpty())
            return;
        // A cut line is forced to the left so that its beginning shows. Otherwise only the
        // horizontal bits of the control's alignment are kept, and the vertical ones are replaced
        // by AlignTop.
        const Qt::Alignment horizontal =
            piece.size() < line.size() ? Qt::AlignLeft : alignment & Qt::AlignHorizontal_Mask;
        // TextDontClip is used because the width was already fitted above; TextSingleLine keeps
        // drawText from breaking the piece again.
        m_painter.drawText(box, int(horizontal | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                           piece);
    }

    const RptList &m_report;
    QPainter &m_painter;
    int m_pageWidth;
    // Starts as a default QFont; m_metrics always describes m_font.
    QFont m_font;
    QFontMetricsF m_metrics{QFont()};
};

} // namespace

// maxChars example: an inner width of 204 with a pixel size of 160 gives 204 / 32 = 6, plus 2 = 8
// characters. A font sized in points has pixelSize() -1, so the divisor is clamped to 1 and
// maxChars becomes roughly width + 2.
QStringList ReportTextLines(const QString &text, const QFont &font, double width, bool wordWrap, int maxLines)
{
    // No glyph is narrower than a fifth of the font size: text beyond that
    // many characters of a line can never show unless it wraps.
    const qsizetype maxChars = qsizetype(width / std::max(1.0, 0.2 * font.pixelSize())) + 2;
    QStringList lines;
    qsizetype start = 0;
    // Stops when no line follows (start -1) or maxLines is reached. The first pass always runs, so
    // empty text yields one empty line.
    while (start >= 0 && lines.size() < maxLines) {
        qsizetype next = -1;
        const QString line = FirstLine(text, start, &next);
        if (wordWrap)
            lines << WrappedLine(line.left(maxChars * qsizetype(maxLines)), font, width);
        else
            lines << line.left(maxChars);
        start = next;
    }
    // Wrapping can overshoot maxLines within one text line; the surplus is dropped.
    if (lines.size() > maxLines)
        lines.resize(maxLines);
    return lines;
}

QList<ReportPage> PaginateReport(const RptList &report, int printableHeight)
{
    const int reportHeader = report.section(RptSectionId::ReportHeader).printedHeight();
    const int pageHeader = report.section(RptSectionId::PageHeader).printedHeight();
    // At least 1, so the rows-per-page division below never divides by zero.
    const int detail = std::max(1, report.section(RptSectionId::Detail).printedHeight());
    const int pageFooter = report.section(RptSectionId::PageFooter).printedHeight();
    const RptSection &footerSection = report.section(RptSectionId::ReportFooter);
    const int reportFooter = footerSection.printedHeight();
    const bool footerHasContent = HasVisibleControl(footerSection);
    // Where the page footer begins. Rows and the report footer must end above it.
    const int bodyBottom = printableHeight - pageFooter;

    QList<ReportPage> pages;
    const int rows = report.data().rowCount();
    int nextRow = 0;
    for (;;) {
        ReportPage page;
        page.reportHeader = pages.isEmpty();
        page.firstRow = nextRow;
        const int top = (page.reportHeader ? reportHeader : 0) + pageHeader;
        // Example with the template heights (906, 858, 375, 100) on 14400 twips: bodyBottom is
        // 14300. The first page starts at 1764 and fits (14300 - 1764) / 375 = 33 rows; later
        // pages start at 858 and fit 35.
        const int fitting = std::max(0, (bodyBottom - top) / detail);
        // A page too short for one row still takes one, so the report ends.
        page.rowCount = std::min(rows - nextRow, std::max(1, fitting));
        nextRow += page.rowCount;
        const int used = top + page.rowCount * detail;
        if (nextRow >= rows) {
            // The footer also goes on a page without rows even when it overflows. A report without
            // rows stops here after one page carrying both header and footer.
            if (used + reportFooter <= bodyBottom || page.rowCount == 0) {
                page.reportFooter = true;
            } else if (!footerHasContent) {
                // A footer of rules alone prints when its rules fit, and is
                // otherwise left out rather than given a page of its own.
                page.reportFooter = used + RulesBottom(footerSection) <= bodyBottom;
            } else {
                // Example: the 33 rows of a 33-row report fill page 1 up to 14139, and a footer of
                // 860 with visible controls does not fit. The rows stay on this page, and a
                // further page with no rows and no report header carries the footer.
                pages << page;
                ReportPage last;
                last.firstRow = nextRow;
                last.reportFooter = true;
                pages << last;
                break;
            }
            pages << page;
            break;
        }
        // Rows remain, so the loop starts another page.
        pages << page;
    }
    return pages;
}

bool RenderReport(const RptList &report, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // paintRect in inches × 1440 gives the printable area in twips.
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Inch);
    const int printableHeight = int(printable.height() * 1440);
    const int printableWidth = int(printable.width() * 1440);
    const QList<ReportPage> pages = PaginateReport(report, printableHeight);

    // Scaled so that one painter unit is one twip: logicalDpi / 1440 device dots per twip.
    painter.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
    QPen pen(Qt::black);
    // The rule width in twips. drawText takes its colour from this same pen.
    pen.setWidthF(kRuleWidth);
    painter.setPen(pen);
    PagePainter pagePainter(report, painter, printableWidth);

    const RptSection &reportHeader = report.section(RptSectionId::ReportHeader);
    const RptSection &pageHeader = report.section(RptSectionId::PageHeader);
    const RptSection &detail = report.section(RptSectionId::Detail);
    const RptSection &pageFooter = report.section(RptSectionId::PageFooter);
    const RptSection &reportFooter = report.section(RptSectionId::ReportFooter);
    // The same clamp as in PaginateReport, so rows land where pagination counted them.
    const int detailHeight = std::max(1, detail.printedHeight());
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const ReportPage &page = pages.at(index);
        // Every page after the first needs newPage first; a failure returns false.
        if (index > 0 && !device.newPage())
            return false;
        int top = 0;
        if (page.reportHeader) {
            // Every section of page `index` is painted with page number index + 1.
            pagePainter.paintSection(reportHeader, top, -1, int(index) + 1);
            top += reportHeader.printedHeight();
        }
        pagePainter.paintSection(pageHeader, top, -1, int(index) + 1);
        top += pageHeader.printedHeight();
        for (int row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
            pagePainter.paintSection(detail, top, row, int(index) + 1);
            top += detailHeight;
        }
        // The report footer follows directly under the page's last row.
        if (page.reportFooter)
            pagePainter.paintSection(reportFooter, top, -1, int(index) + 1);
        // The page footer is anchored to the bottom of the printable area, however many rows the
        // page holds.
        pagePainter.paintSection(pageFooter, printableHeight - pageFooter.printedHeight(), -1,
                                 int(index) + 1);
    }
    // The result of end() is returned, so an error while finishing the device also gives false.
    return painter.end();
}

bool SaveReportPdf(const RptList &report, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file; the target is replaced only at commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The writer lives in this block so that its destructor finishes the PDF before commit.
        QPdfWriter writer(&file);
        // Uses the program printer's page layout, so the PDF paginates like the printed report.
        writer.setPageLayout(ProgramPrinter().pageLayout());
        writer.setTitle(report.caption());
        writer.setCreator(QStringLiteral("Stocklane"));
        if (!RenderReport(report, writer)) {
            // Cancelling discards the temporary file and leaves any existing file at the path
            // unchanged.
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("The report could not be drawn.");
            return false;
        }
    }
    // Commit can still fail, for example when the target cannot be replaced; errorString then
    // gives the reason.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
