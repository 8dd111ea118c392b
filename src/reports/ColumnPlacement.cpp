/*
 * Lays out report columns left to right in twips and applies the result to a report and printer.
 * PlaceColumns is pure arithmetic over the widths and the portrait page size.
 * PortraitPrintableSize reads the program printer's page. ApplyPlacement copies the placed
 * positions onto the report's heading and text-box controls, moves the rules and sets the
 * orientation.
 */
#include "reports/ColumnPlacement.h"

#include "reports/PrinterControl.h"
#include "reports/RptList.h"

#include <QPageLayout>
#include <QPrinter>

namespace {

constexpr int kStartLeft = 20;
constexpr int kLineGap = 20;

} // namespace

ColumnPlacement PlaceColumns(const QList<int> &widths, int portraitWidth, int portraitHeight, int gap,
                             int minimumWidth)
{
    ColumnPlacement placement;
    int headingTop = RptList::kHeadingTop;
    int detailTop = RptList::kTextTop;
    int left = kStartLeft;
    placement.line1Top = headingTop + RptList::kHeadingHeight + 40;
    placement.line5Top = detailTop + RptList::kTextHeight + kLineGap;
    // 64-bit sums: a width read from a settings file may be anything.
    for (const int width : widths) {
        // Once landscape, always landscape: portrait width 11000, widths 4000 each, gap 50. The
        // first column gives 20+4000+1500=5520 and the second 4070+4000+1500=9570, both fitting.
        // The third gives 8120+4000+1500=13620, which turns the page; it is then measured against
        // the height.
        if (!placement.landscape && qint64(left) + width + RptList::kRightMargin > portraitWidth)
            placement.landscape = true;
        // A wrap moves heading and value tops down one line, starts again at 20 and shows Line5;
        // both rules follow the lowest line.
        if (placement.landscape && qint64(left) + width + RptList::kRightMargin > portraitHeight) {
            detailTop += RptList::kTextHeight + kLineGap;
            headingTop += RptList::kHeadingHeight + kLineGap;
            placement.line1Top = headingTop + RptList::kHeadingHeight + 40;
            placement.line5Top = detailTop + RptList::kTextHeight + kLineGap;
            placement.line5Visible = true;
            left = kStartLeft;
            ++placement.lineCount;
        }
        PlacedColumn column;
        column.left = left;
        column.headingTop = headingTop;
        column.detailTop = detailTop;
        // A width below the minimum, or not positive, takes the template's text width, and the
        // next left advances by the width used.
        column.width = width >= minimumWidth && width > 0 ? width : RptList::kTextWidth;
        column.line = placement.lineCount - 1;
        placement.columns << column;
        left += column.width + gap;
    }
    return placement;
}

PrintableSize PortraitPrintableSize()
{
    const QPageLayout layout = ProgramPrinter().pageLayout();
    QPageLayout portrait = layout;
    portrait.setOrientation(QPageLayout::Portrait);
    const QRectF inches = portrait.paintRect(QPageLayout::Inch);
    // 1440 twips to the inch.
    return {qRound(inches.width() * 1440), qRound(inches.height() * 1440)};
}

void ApplyPlacement(RptList &report, const ColumnPlacement &placement, const PrintableSize &page,
                    PrinterControl &printer)
{
    // Only as many columns as the report has controls are placed; further placed columns are
    // ignored.
    const int count = std::min<int>(int(placement.columns.size()), RptList::kColumnCount);
    for (int index = 0; index < count; ++index) {
        const PlacedColumn &placed = placement.columns.at(index);
        RptControl &heading = report.heading(index + 1);
        RptControl &box = report.textBox(index + 1);
        heading.left = box.left = placed.left;
        heading.top = placed.headingTop;
        box.top = placed.detailTop;
        heading.width = box.width = placed.width;
        heading.visible = box.visible = true;
    }
    report.line(QStringLiteral("Line1"))->top = placement.line1Top;
    report.line(QStringLiteral("Line6"))->top = placement.line1Top + 20;
    RptLine *line5 = report.line(QStringLiteral("Line5"));
    line5->top = placement.line5Top;
    line5->visible = placement.line5Visible;

    report.landscape = placement.landscape;
    if (placement.landscape)
        printer.ChngOrientationLandscape();
    else
        printer.ChngOrientationPortrait();
    // The rules span the printable width of the orientation chosen, the portrait height when
    // landscape, less the right margin.
    report.setRuleWidths((placement.landscape ? page.height : page.width) - RptList::kRightMargin);
}
