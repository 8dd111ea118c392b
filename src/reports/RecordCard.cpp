/*
 * Builds a record card on an RptList. addRow and addPair place bold caption boxes and plain value
 * boxes in the page header as they are added. addFooterText and addFooterHeading stack lines in
 * the report footer. Each control is also recorded by name with the width asked for. report() lays
 * everything out again for the printable width of a portrait page, so positions set while adding
 * are provisional. show() sets the printer to portrait before the modal preview.
 */
#include "reports/RecordCard.h"

#include "reports/ColumnPlacement.h"
#include "reports/GridReport.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "shell/FormFont.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLineHeight = 255;
constexpr int kManyLines = 10000;
constexpr int kLeastValueWidth = 1000;

// Starts from 8-point Arial and takes the form font's family when it has one. A form font size
// strictly between 7 and 30 becomes a pixel size of size × 20, so 9 gives 180.
QFont CardFont(bool bold)
{
    QFont font = ReportFont(QStringLiteral("Arial"), 8, bold);
    const FormFont &formFont = FormFont::current();
    if (!formFont.name.isEmpty())
        font.setFamily(formFont.name);
    if (formFont.size > 7 && formFont.size < 30)
        font.setPixelSize(qRound(formFont.size * 20));
    return font;
}

// Gives a box that may wrap its width and the height of the lines it takes:
// at least the card's line height, and the font's line spacing for each
// line, as the lines are printed.
void FitLines(RptControl &box, int width)
{
    box.width = width;
    box.wordWrap = true;
    // Counts the wrapped lines with word wrap on and kManyLines as the limit. An empty result
    // still counts as one line below.
    const int lines = int(ReportTextLines(box.caption, box.font, width, true, kManyLines).size());
    const int spacing = int(std::ceil(QFontMetricsF(box.font).lineSpacing()));
    // For example, 3 lines at a spacing of 200 give 600, while 1 line at 200 keeps the minimum of
    // 255.
    box.height = std::max(kLineHeight, std::max(1, lines) * spacing);
}

// Widths for values that want `wanted` within `room`: when they do not fit,
// the room is shared out from the narrowest up, each taking its own width
// or an equal share of what is left, whichever is less.
QList<int> SharedWidths(const QList<int> &wanted, int room)
{
    int total = 0;
    for (int width : wanted)
        total += width;
    // Widths that fit, including an empty list, come back unchanged.
    if (total <= room)
        return wanted;
    QList<int> order;
    for (int index = 0; index < wanted.size(); ++index)
        order << index;
    // The sort is stable, so values with equal widths keep the order they were added in.
    std::stable_sort(order.begin(), order.end(),
                     [&wanted](int a, int b) { return wanted.at(a) < wanted.at(b); });
    QList<int> widths(wanted.size(), 0);
    // Captions too wide for the page still leave each value a little room.
    int left = std::max(room, kLeastValueWidth * int(wanted.size()));
    // Example: wanted {500, 3000, 4000} with room 5000. The first gets min(500, 5000/3) = 500,
    // leaving 4500. The second gets min(3000, 4500/2) = 2250, leaving 2250. The last gets 2250.
    for (int position = 0; position < order.size(); ++position) {
        const int share = left / int(order.size() - position);
        const int index = order.at(position);
        widths[index] = std::min(wanted.at(index), share);
        left -= widths.at(index);
    }
    return widths;
}

} // namespace

RecordCard::RecordCard(const QString &title)
{
    m_report.reset(FormFont::current());
    m_report.setTitle(title);
    // The card's rows take the place of the column headings.
    m_report.line(QStringLiteral("Line2"))->visible = false;
    m_report.line(QStringLiteral("Line1"))->visible = false;
    m_report.line(QStringLiteral("Line6"))->visible = false;
    // Footer lines start 120 below the top of the footer, the same start that layOutFooter uses.
    m_footerTop = 120;
}

int RecordCard::textWidth(const QString &text, const QFont &font) const
{
    // A little room so the last glyph is not clipped by rounding.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 30;
}

void RecordCard::addRow()
{
    m_rows.append(QList<Pair>());
    // The first row starts at kFirstRowTop, and each later row starts kRowGap below the lowest
    // value of the row before. layOutRows recomputes these tops in report().
    m_rowTop = m_rowStarted ? m_rowBottom + kRowGap : kFirstRowTop;
    m_rowLeft = kLeft;
    m_rowBottom = m_rowTop + kLineHeight;
    m_rowStarted = true;
}

RptControl &RecordCard::addPair(const QString &caption, const QString &value, int valueWidth)
{
    if (!m_rowStarted)
        addRow();
    // A running count across all rows gives each label and value its own name, which layOutRows
    // uses to find them again.
    ++m_pairCount;
    RptControl label;
    label.name = QStringLiteral("lblCard%1").arg(m_pairCount);
    label.caption = caption;
    label.font = CardFont(true);
    label.left = m_rowLeft;
    label.top = m_rowTop;
    label.width = textWidth(caption, label.font);
    label.height = kLineHeight;
    m_report.addControl(RptSectionId::PageHeader, label);

    RptControl text;
    text.name = QStringLiteral("txtCard%1").arg(m_pairCount);
    text.caption = value;
    text.font = CardFont(false);
    text.left = label.left + label.width + kValueGap;
    text.top = m_rowTop;
    text.width = valueWidth > 0 ? valueWidth : textWidth(value, text.font);
    text.height = kLineHeight;
    m_rowLeft = text.left + text.width + kValueGap;
    m_rowBottom = std::max(m_rowBottom, text.top + text.height);
    // The caption records its measured width, so layout counts it as fixed. The value records
    // valueWidth, where 0 marks a value that may share the room and wrap.
    m_rows.last().append(Pair{{label.name, label.width}, {text.name, valueWidth}});
    return m_report.addControl(RptSectionId::PageHeader, text);
}

RptControl &RecordCard::addFooterHeading(const QString &text)
{
    // Added plain through addFooterText with width 0, then made bold and measured again.
    // layOutFooter measures it again in bold, because its recorded width is 0.
    RptControl &control = addFooterText(text, 0);
    control.font = CardFont(true);
    control.width = textWidth(text, control.font);
    return control;
}

RptControl &RecordCard::addFooterText(const QString &text, int width)
{
    ++m_footerCount;
    RptControl control;
    control.name = QStringLiteral("lblFooter%1").arg(m_footerCount);
    control.caption = text;
    control.font = CardFont(false);
    control.left = kLeft;
    control.top = m_footerTop;
    control.width = width > 0 ? width : textWidth(text, control.font);
    control.height = kLineHeight;
    m_footerTop += kLineHeight;
    m_footer.append(Placed{control.name, width});
    return m_report.addControl(RptSectionId::ReportFooter, control);
}

void RecordCard::layOutRows(int pageWidth)
{
    int top = kFirstRowTop;
    int bottom = top;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (row > 0)
            top = bottom + kRowGap;
        bottom = top + kLineHeight;
        const QList<Pair> &pairs = m_rows.at(row);
        // What the captions, the gaps and the values of a fixed width take;
        // the values as wide as their text share the rest.
        int fixed = 0;
        QList<int> wanted;
        QList<int> sharing;
        for (qsizetype index = 0; index < pairs.size(); ++index) {
            const RptControl *value = m_report.control(pairs.at(index).value.name);
            // Each caption's width and gap count as fixed, plus one more gap before every pair but
            // the first. Example: captions 600 and 800 and one value fixed at 1700 give 800 + 1200
            // + 1700 = 3700.
            fixed += m_report.control(pairs.at(index).caption.name)->width + kValueGap +
                     (index > 0 ? kValueGap : 0);
            if (pairs.at(index).value.requestedWidth > 0) {
                fixed += pairs.at(index).value.requestedWidth;
            } else {
                sharing << int(index);
                wanted << textWidth(value->caption, value->font);
            }
        }
        // The room for the shared values is the page width less kLeft and the fixed part. It may
        // be small or negative, and SharedWidths then hands out at least kLeastValueWidth per
        // value.
        const QList<int> shared = SharedWidths(wanted, pageWidth - kLeft - fixed);

        int left = kLeft;
        for (qsizetype index = 0; index < pairs.size(); ++index) {
            RptControl *caption = m_report.control(pairs.at(index).caption.name);
            RptControl *value = m_report.control(pairs.at(index).value.name);
            caption->left = left;
            caption->top = top;
            value->left = caption->left + caption->width + kValueGap;
            value->top = top;
            const qsizetype share = sharing.indexOf(int(index));
            // A value cut below its text width wraps and may grow taller. A value that gets its
            // full width is set back to it. Fixed-width values keep their box.
            if (share >= 0 && shared.at(share) < wanted.at(share))
                FitLines(*value, std::max(1, shared.at(share)));
            else if (share >= 0)
                value->width = wanted.at(share);
            left = value->left + value->width + kValueGap;
            // The tallest value sets the row's bottom, and the next row's top follows from it.
            bottom = std::max(bottom, value->top + value->height);
        }
    }
    // report() uses this bottom to place the rule under the rows.
    m_rowBottom = bottom;
}

void RecordCard::layOutFooter(int pageWidth)
{
    int top = 120;
    for (const Placed &placed : std::as_const(m_footer)) {
        RptControl *line = m_report.control(placed.name);
        const int width =
            placed.requestedWidth > 0 ? placed.requestedWidth : textWidth(line->caption, line->font);
        line->top = top;
        // Each line's box is capped at the page width from its left edge, so a long line wraps.
        // Its wrapped height then pushes the next line down.
        FitLines(*line, std::max(1, std::min(width, pageWidth - line->left)));
        top += line->height;
    }
    m_footerTop = top;
}

const RptList &RecordCard::report()
{
    const PrintableSize page = PortraitPrintableSize();
    layOutRows(page.width);
    layOutFooter(page.width);
    m_report.landscape = false;
    m_report.setRuleWidths(page.width - RptList::kRightMargin);
    // A rule under the last row of pairs.
    RptLine *underRows = m_report.line(QStringLiteral("Line1"));
    // With no rows, the rule sits 40 below the first row's top.
    underRows->top = (m_rowStarted ? m_rowBottom : kFirstRowTop) + 40;
    underRows->visible = true;
    return m_report;
}

void RecordCard::show(PrinterControl &printer, QWidget *parent)
{
    // Portrait is set before the preview opens, to match the portrait layout of report().
    printer.ChngOrientationPortrait();
    ShowReportModal(report(), parent);
}

void RecordCard::show(QWidget *parent)
{
    show(GridReportPrinterControl(), parent);
}
