/*
 * Turns label contents into painted labels. PaintLabel draws one label into a rectangle given in
 * millimetres: a bold name band on top, an optional bottom line, and the bar code symbol in the
 * space between. Millimetres become device units through the device's logical DPI. PaintLabelPages
 * turns each label's copy count into sheet positions with PlaceLabels, then paints page by page.
 * WriteLabelsPdf checks the layout, sets up a PDF writer on the layout's margin-free page, hands
 * it to PaintLabelPages, and turns a failed paint into an error text.
 */
#include "LabelSheet.h"

#include "BarcodeSymbol.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// Resolution given to the PDF writer in WriteLabelsPdf; PaintLabel scales millimetres by the
// device's logical DPI divided by 25.4.
constexpr int PdfResolution = 1200;

// The margin inside a label: label sheets are cut with some play, so nothing
// printed should touch the edge.
double PaddingMm(const QRectF &rectMm)
{
    // The padding is 6% of the shorter side, capped at 2 mm: a 50 x 25 mm label gets min(2, 1.5) =
    // 1.5 mm, while a 70 x 40 mm label gets 2 mm.
    return std::min(2.0, std::min(rectMm.width(), rectMm.height()) * 0.06);
}

// A line of text in a band of the label, in a font as high as the band,
// elided at the right when it is too long.
void DrawLine(QPainter &painter, const QString &text, const QRectF &bandMm, double toDeviceX,
              double toDeviceY, bool bold)
{
    // Empty text draws nothing, so no font is built for it.
    if (text.isEmpty())
        return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    // The pixel height is 80% of the band in device units, at least 1: a 4 mm band at 1200 dpi
    // gives int(4 * 0.8 * 47.24) = 151.
    font.setPixelSize(std::max(1, int(bandMm.height() * 0.8 * toDeviceY)));
    const QRectF band(bandMm.x() * toDeviceX, bandMm.y() * toDeviceY, bandMm.width() * toDeviceX,
                      bandMm.height() * toDeviceY);
    // Metrics come from the painter's device, so the elision width matches what that device
    // renders.
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, band.width()));
}

} // namespace

void PaintLabel(QPainter &painter, const LabelContent &label, const QRectF &rectMm)
{
    // Without a device there is no DPI to convert millimetres with, so nothing is painted.
    if (!painter.device())
        return;
    const double toDeviceX = painter.device()->logicalDpiX() / 25.4;
    const double toDeviceY = painter.device()->logicalDpiY() / 25.4;
    const QRectF inner =
        rectMm.adjusted(PaddingMm(rectMm), PaddingMm(rectMm), -PaddingMm(rectMm), -PaddingMm(rectMm));
    // The text lines take a sixth of the height each, at most 4 mm.
    const double lineMm = std::min(4.0, inner.height() / 6);
    QRectF symbolMm = inner;
    // The name takes the top band, and the symbol area starts 1.2 line heights down, leaving a gap
    // of 0.2 of a line. For an inner height of 21 mm, lineMm = min(4, 3.5) = 3.5 and the symbol
    // starts 4.2 mm below the inner top.
    if (!label.name.isEmpty()) {
        DrawLine(painter, label.name, QRectF(inner.x(), inner.y(), inner.width(), lineMm), toDeviceX,
                 toDeviceY, true);
        symbolMm.setTop(inner.y() + lineMm * 1.2);
    }
    // The bottom line mirrors the name band: it sits on the inner bottom edge, and the symbol area
    // ends 1.2 line heights above that edge.
    if (!label.bottomLine.isEmpty()) {
        DrawLine(painter, label.bottomLine, QRectF(inner.x(), inner.bottom() - lineMm, inner.width(), lineMm),
                 toDeviceX, toDeviceY, false);
        symbolMm.setBottom(inner.bottom() - lineMm * 1.2);
    }
    const BarcodeSymbol symbol(label.code);
    // A code that makes no valid symbol is drawn as text in the middle third of the symbol area.
    if (symbol.isValid())
        symbol.paint(painter, symbolMm);
    else
        DrawLine(painter, label.code, symbolMm.adjusted(0, symbolMm.height() / 3, 0, -symbolMm.height() / 3),
                 toDeviceX, toDeviceY, false);
}

QPageLayout LabelPageLayout(const LabelLayout &layout)
{
    // Portrait with zero margins, so label rectangles measured from the paper's corner land on the
    // paper as they are.
    return QPageLayout(QPageSize(layout.pageMm, QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PaintLabelPages(QPagedPaintDevice &device, const LabelLayout &layout, const QList<LabelContent> &labels,
                     int firstPosition)
{
    // PlaceLabels only sees copy counts; each placed label's item is an index back into labels.
    QList<int> copies;
    copies.reserve(labels.size());
    for (const LabelContent &label : labels)
        copies << label.copies;
    const QList<QList<PlacedLabel>> pages = PlaceLabels(layout, copies, firstPosition);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // The first page is already open when painting begins, so newPage comes only between
        // pages.
        if (page > 0)
            device.newPage();
        for (const PlacedLabel &placed : pages[page])
            PaintLabel(painter, labels[placed.item], placed.rectMm);
    }
    return painter.end();
}

QString WriteLabelsPdf(const QString &path, const LabelLayout &layout, const QList<LabelContent> &labels,
                       int firstPosition)
{
    // An invalid layout returns its problem before any file is created.
    const QString problem = layout.problem();
    if (!problem.isEmpty())
        return problem;
    QPdfWriter writer(path);
    writer.setResolution(PdfResolution);
    writer.setCreator(QStringLiteral("Stocklane"));
    writer.setPageLayout(LabelPageLayout(layout));
    // A painter that cannot begin on the writer, or cannot end, means the file was not written.
    if (!PaintLabelPages(writer, layout, labels, firstPosition))
        return QStringLiteral("The file %1 cannot be written.").arg(path);
    return {};
}
