#pragma once

#include "LabelLayout.h"

#include <QList>
#include <QString>

class QPageLayout;
class QPagedPaintDevice;
class QPainter;

// What one item's label shows: its name on top, its bar code symbol with the
// digits, and an optional line below (sales price and unit, as the caller
// formats it).
struct LabelContent
{
    QString name;
    QString code;
    QString bottomLine;
    int copies = 1;
};

// Paints one label into its rectangle in millimetres. A code that cannot be
// encoded is written as text in place of the symbol, so the label still
// says whose it is.
void PaintLabel(QPainter &painter, const LabelContent &label, const QRectF &rectMm);

// The layout's paper without margins: labels are placed from its corner.
QPageLayout LabelPageLayout(const LabelLayout &layout);

// Paints the labels page by page on a device already set to the layout's
// page (a PDF writer, a printer printing from the paper's corner), the first
// page filled from the first free position on. False when the device cannot
// be painted on.
bool PaintLabelPages(QPagedPaintDevice &device, const LabelLayout &layout, const QList<LabelContent> &labels,
                     int firstPosition = 1);

// Writes the labels to a PDF file with the layout's page size, each page
// filled from the first free position on. Returns an error text, empty when
// the file was written.
QString WriteLabelsPdf(const QString &path, const LabelLayout &layout, const QList<LabelContent> &labels,
                       int firstPosition = 1);
