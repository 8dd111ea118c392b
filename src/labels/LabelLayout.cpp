#include "LabelLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Sheets are measured to a hundredth of a millimetre; a sum of rounded
// sizes may pass the page by that much.
constexpr double ToleranceMm = 0.01;

constexpr double A4Width = 210;
constexpr double A4Height = 297;
constexpr double LetterWidth = 215.9;
constexpr double LetterHeight = 279.4;

LabelLayout Sheet(const QString &name, QSizeF page, int rows, int columns, QSizeF label, double left,
                  double top, double horizontalGap = 0, double verticalGap = 0)
{
    LabelLayout layout;
    layout.name = name;
    layout.pageMm = page;
    layout.rows = rows;
    layout.columns = columns;
    layout.labelMm = label;
    layout.leftMarginMm = left;
    layout.topMarginMm = top;
    layout.horizontalGapMm = horizontalGap;
    layout.verticalGapMm = verticalGap;
    return layout;
}

} // namespace

QString LabelLayout::problem() const
{
    if (rows < 1 || columns < 1)
        return QStringLiteral("A sheet needs at least one row and one column of labels.");
    if (pageMm.width() <= 0 || pageMm.height() <= 0 || labelMm.width() <= 0 || labelMm.height() <= 0)
        return QStringLiteral("The page and the labels need a width and a height.");
    if (leftMarginMm < 0 || topMarginMm < 0 || horizontalGapMm < 0 || verticalGapMm < 0)
        return QStringLiteral("Margins and gaps cannot be negative.");
    const double width = leftMarginMm + columns * labelMm.width() + (columns - 1) * horizontalGapMm;
    if (width > pageMm.width() + ToleranceMm)
        return QStringLiteral("The labels are wider than the page.");
    const double height = topMarginMm + rows * labelMm.height() + (rows - 1) * verticalGapMm;
    if (height > pageMm.height() + ToleranceMm)
        return QStringLiteral("The labels are taller than the page.");
    return {};
}

QRectF LabelLayout::labelRect(int position) const
{
    const int index = position - 1;
    const int row = index / std::max(columns, 1);
    const int column = index % std::max(columns, 1);
    return {leftMarginMm + column * (labelMm.width() + horizontalGapMm),
            topMarginMm + row * (labelMm.height() + verticalGapMm), labelMm.width(), labelMm.height()};
}

QList<LabelLayout> LabelLayout::presets()
{
    const QSizeF a4(A4Width, A4Height);
    const QSizeF letter(LetterWidth, LetterHeight);
    // The A4 sheets have no side margins; their labels sit centred on the
    // page's height. Letter's 2 5/8 x 1 inch labels have 3/16 inch margins
    // at the sides, half an inch at the top and 1/8 inch between columns.
    return {
        Sheet(QStringLiteral("A4 3 x 8"), a4, 8, 3, {70, 37}, 0, (A4Height - 8 * 37) / 2),
        Sheet(QStringLiteral("A4 3 x 7"), a4, 7, 3, {70, 42.3}, 0, (A4Height - 7 * 42.3) / 2),
        Sheet(QStringLiteral("Letter 3 x 10"), letter, 10, 3, {66.675, 25.4}, 4.7625, 12.7, 3.175, 0),
        Sheet(QStringLiteral("Roll 62 x 29 mm"), {62, 29}, 1, 1, {62, 29}, 0, 0),
    };
}

std::optional<LabelLayout> LabelLayout::preset(const QString &name)
{
    for (const LabelLayout &layout : presets()) {
        if (layout.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return layout;
    }
    return std::nullopt;
}

QList<QList<PlacedLabel>> PlaceLabels(const LabelLayout &layout, const QList<int> &copiesPerItem,
                                      int firstPosition)
{
    QList<QList<PlacedLabel>> pages;
    const int perPage = layout.labelsPerPage();
    if (perPage < 1)
        return pages;
    // A position past the sheet's last one leaves no free label: a fresh
    // sheet is meant.
    int position = (firstPosition >= 1 && firstPosition <= perPage) ? firstPosition : 1;
    bool pageOpen = false;
    for (int item = 0; item < copiesPerItem.size(); ++item) {
        for (int copy = 0; copy < copiesPerItem[item]; ++copy) {
            if (!pageOpen) {
                pages.append(QList<PlacedLabel>());
                pageOpen = true;
            }
            pages.last().append({position, item, layout.labelRect(position)});
            if (++position > perPage) {
                position = 1;
                pageOpen = false;
            }
        }
    }
    return pages;
}

int CopiesForQuantity(double onHand)
{
    if (!(onHand > 0)) // also NaN
        return 0;
    // A little above a whole number is that number: sums of movements such
    // as 0.1 + 0.2 carry binary noise.
    constexpr double Noise = 1e-9;
    return int(std::min(std::ceil(onHand - Noise), 1e6));
}
