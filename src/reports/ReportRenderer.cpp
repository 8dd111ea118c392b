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

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRuleWidth = 10; // twips

bool HasVisibleControl(const RptSection &section)
{
    return std::any_of(section.controls.cbegin(), section.controls.cend(),
                       [](const RptControl &control) { return control.visible; });
}

// The lowest visible rule of a section: what a footer of rules alone needs.
int RulesBottom(const RptSection &section)
{
    int bottom = 0;
    for (const RptLine &rule : section.lines) {
        if (rule.visible)
            bottom = std::max(bottom, rule.top + int(kRuleWidth));
    }
    return bottom;
}

class PagePainter
{
public:
    PagePainter(const RptList &report, QPainter &painter, int pageWidth)
        : m_report(report), m_painter(painter), m_pageWidth(pageWidth)
    {
    }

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
            return field >= 0 ? ReportNumberText(data.sum(field)) : QString();
        }
        }
        return QString();
    }

    // Only the lines that fit the box whole are drawn; each is clipped at the
    // box's sides.
    void paintControl(const RptControl &control, int sectionTop, int row, int page)
    {
        // A box reaching past the page is aligned within the part that shows.
        const int width = std::min(control.width, m_pageWidth - control.left);
        if (width <= 0 || control.height <= 0)
            return;
        const QString text = controlText(control, row, page);
        if (text.isEmpty())
            return;
        if (!(m_font == control.font)) {
            m_font = control.font;
            m_painter.setFont(m_font);
            m_metrics = QFontMetricsF(m_font);
        }
        const double lineHeight = std::max(1.0, m_metrics.lineSpacing());
        const int maxLines = std::max(1, int(control.height / lineHeight));
        // No glyph is narrower than a fifth of the font size: text beyond
        // that many characters can never show.
        const qsizetype maxChars = qsizetype(width / std::max(1.0, 0.2 * m_font.pixelSize())) + 2;

        qsizetype start = 0;
        for (int line = 0; line < maxLines; ++line) {
            qsizetype end = start;
            while (end < text.size() && text.at(end) != QLatin1Char('\n') &&
                   text.at(end) != QLatin1Char('\r'))
                ++end;
            paintLine(control.alignment, text.mid(start, std::min(end - start, maxChars)),
                      QRectF(control.left, sectionTop + control.top + line * lineHeight, width, lineHeight));
            if (end >= text.size())
                break;
            // "\r\n" is one break.
            start = end + (text.at(end) == QLatin1Char('\r') && end + 1 < text.size() &&
                                   text.at(end + 1) == QLatin1Char('\n')
                               ? 2
                               : 1);
        }
    }

    void paintLine(Qt::Alignment alignment, const QString &piece, const QRectF &box)
    {
        if (piece.isEmpty())
            return;
        const bool overflows = m_metrics.horizontalAdvance(piece) > box.width();
        if (overflows) {
            m_painter.save();
            m_painter.setClipRect(box, Qt::IntersectClip);
        }
        // Text wider than its box shows its beginning, whatever the alignment.
        const Qt::Alignment horizontal = overflows ? Qt::AlignLeft : alignment & Qt::AlignHorizontal_Mask;
        m_painter.drawText(box, int(horizontal | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                           piece);
        if (overflows)
            m_painter.restore();
    }

    const RptList &m_report;
    QPainter &m_painter;
    int m_pageWidth;
    QFont m_font;
    QFontMetricsF m_metrics{QFont()};
};

} // namespace

QList<ReportPage> PaginateReport(const RptList &report, int printableHeight)
{
    const int reportHeader = report.section(RptSectionId::ReportHeader).printedHeight();
    const int pageHeader = report.section(RptSectionId::PageHeader).printedHeight();
    const int detail = std::max(1, report.section(RptSectionId::Detail).printedHeight());
    const int pageFooter = report.section(RptSectionId::PageFooter).printedHeight();
    const RptSection &footerSection = report.section(RptSectionId::ReportFooter);
    const int reportFooter = footerSection.printedHeight();
    const bool footerHasContent = HasVisibleControl(footerSection);
    const int bodyBottom = printableHeight - pageFooter;

    QList<ReportPage> pages;
    const int rows = report.data().rowCount();
    int nextRow = 0;
    for (;;) {
        ReportPage page;
        page.reportHeader = pages.isEmpty();
        page.firstRow = nextRow;
        const int top = (page.reportHeader ? reportHeader : 0) + pageHeader;
        const int fitting = std::max(0, (bodyBottom - top) / detail);
        // A page too short for one row still takes one, so the report ends.
        page.rowCount = std::min(rows - nextRow, std::max(1, fitting));
        nextRow += page.rowCount;
        const int used = top + page.rowCount * detail;
        if (nextRow >= rows) {
            if (used + reportFooter <= bodyBottom || page.rowCount == 0) {
                page.reportFooter = true;
            } else if (!footerHasContent) {
                // A footer of rules alone prints when its rules fit, and is
                // otherwise left out rather than given a page of its own.
                page.reportFooter = used + RulesBottom(footerSection) <= bodyBottom;
            } else {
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
        pages << page;
    }
    return pages;
}

bool RenderReport(const RptList &report, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Inch);
    const int printableHeight = int(printable.height() * 1440);
    const int printableWidth = int(printable.width() * 1440);
    const QList<ReportPage> pages = PaginateReport(report, printableHeight);

    painter.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
    QPen pen(Qt::black);
    pen.setWidthF(kRuleWidth);
    painter.setPen(pen);
    PagePainter pagePainter(report, painter, printableWidth);

    const RptSection &reportHeader = report.section(RptSectionId::ReportHeader);
    const RptSection &pageHeader = report.section(RptSectionId::PageHeader);
    const RptSection &detail = report.section(RptSectionId::Detail);
    const RptSection &pageFooter = report.section(RptSectionId::PageFooter);
    const RptSection &reportFooter = report.section(RptSectionId::ReportFooter);
    const int detailHeight = std::max(1, detail.printedHeight());
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const ReportPage &page = pages.at(index);
        if (index > 0 && !device.newPage())
            return false;
        int top = 0;
        if (page.reportHeader) {
            pagePainter.paintSection(reportHeader, top, -1, int(index) + 1);
            top += reportHeader.printedHeight();
        }
        pagePainter.paintSection(pageHeader, top, -1, int(index) + 1);
        top += pageHeader.printedHeight();
        for (int row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
            pagePainter.paintSection(detail, top, row, int(index) + 1);
            top += detailHeight;
        }
        if (page.reportFooter)
            pagePainter.paintSection(reportFooter, top, -1, int(index) + 1);
        pagePainter.paintSection(pageFooter, printableHeight - pageFooter.printedHeight(), -1,
                                 int(index) + 1);
    }
    return painter.end();
}

bool SaveReportPdf(const RptList &report, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(ProgramPrinter().pageLayout());
        writer.setTitle(report.caption());
        writer.setCreator(QStringLiteral("Stocklane"));
        if (!RenderReport(report, writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("The report could not be drawn.");
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
