#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// A sheet of labels as numbers, all in millimetres: the page, a grid of
// rows and columns of equal labels, the margins before the first label and
// the gaps between labels. A label roll is a sheet of one label per page.
// Positions on a sheet are 1-based, across the first row, then the next.
struct LabelLayout
{
    QString name;
    QSizeF pageMm;
    int rows = 1;
    int columns = 1;
    QSizeF labelMm;
    double leftMarginMm = 0;
    double topMarginMm = 0;
    double horizontalGapMm = 0; // between two columns
    double verticalGapMm = 0;   // between two rows

    int labelsPerPage() const { return rows * columns; }

    // Why the layout cannot be printed, for the user; empty when the labels
    // fit on the page.
    QString problem() const;

    // The label at a position of a page (1 to labelsPerPage()).
    QRectF labelRect(int position) const;

    // The common sheets: A4 3 x 8 and 3 x 7, Letter 3 x 10, and a roll of
    // 62 x 29 mm labels.
    static QList<LabelLayout> presets();
    // The preset of that name (case ignored).
    static std::optional<LabelLayout> preset(const QString &name);
};

// One label on its page.
struct PlacedLabel
{
    int position = 0; // 1-based position on the page
    int item = 0;     // index into the copies list
    QRectF rectMm;
};

// The labels of each page in order. copiesPerItem holds, for each item in
// the order they are printed, how many labels it gets (0 or less: none).
// firstPosition is the first free label of a partly used first sheet
// (1-based); later pages start at their first label. A roll has no used
// labels to skip.
QList<QList<PlacedLabel>> PlaceLabels(const LabelLayout &layout, const QList<int> &copiesPerItem,
                                      int firstPosition = 1);

// The copies of an item that gets one label per unit on hand: a part unit
// gets a label of its own; nothing on hand (or less) gets none.
int CopiesForQuantity(double onHand);
