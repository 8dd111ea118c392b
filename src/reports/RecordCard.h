#pragma once

#include "RptList.h"

#include <QString>

class PrinterControl;
class QWidget;

// A record card: a one-page portrait report on the report template, with a
// title, rows of caption and value pairs in the page header and lines of text
// in the report footer. The item and company editors print their cards with
// it:
//
//     RecordCard card(name.trimmed());
//     card.addRow();
//     card.addPair("On Hand", onHand, RecordCard::kNumberWidth);
//     card.addPair(" Unit", unit);
//     ...
//     card.addFooterHeading("Notes");
//     card.addFooterText(notes, 4000);
//     card.show(this);
//
// Rows start 20 from the left, the first 50 from the top, each next row 100
// below the values of the row before; in a row, a caption (bold) is followed
// 200 to its right by its value (plain), and the next caption follows the
// value 200 to its right. Footer lines stack one under the other from the
// top of the report footer. Fonts follow the form font.
//
// Nothing reaches past the printable width of the page: when a row's values
// are too wide for it, the values whose boxes are as wide as their text
// share the room left (the narrower ones keep their width) and wrap at
// blanks onto further lines; a footer line wider than its box wraps too.
// The row or footer line grows by the lines it takes, and what follows moves
// down.
class RecordCard
{
public:
    static constexpr int kLeft = 20;
    static constexpr int kFirstRowTop = 50;
    static constexpr int kRowGap = 100;
    static constexpr int kValueGap = 200;
    static constexpr int kNumberWidth = 1700;

    explicit RecordCard(const QString &title);

    // Starts a new row of caption and value pairs.
    void addRow();
    // Adds a bold caption and its value to the current row (a row is started
    // when there is none). valueWidth 0 makes the value box as wide as its
    // text. Returns the value's control, valid until the next control is
    // added.
    RptControl &addPair(const QString &caption, const QString &value, int valueWidth = 0);

    // A bold line in the report footer.
    RptControl &addFooterHeading(const QString &text);
    // A plain line in the report footer; width 0 makes it as wide as its text.
    // Text wider than the box wraps.
    RptControl &addFooterText(const QString &text, int width = 0);

    // The report as built so far, laid out for a portrait page: its rules
    // as wide as the printable width minus 1500.
    const RptList &report();

    // Sets the printer to portrait with `printer` and shows the card modally.
    void show(PrinterControl &printer, QWidget *parent = nullptr);
    // The same with the PrinterControl the grid reports share.
    void show(QWidget *parent = nullptr);

private:
    // Controls by name, with the width asked for (0: as wide as the text).
    struct Placed
    {
        QString name;
        int requestedWidth = 0;
    };
    struct Pair
    {
        Placed caption;
        Placed value;
    };

    int textWidth(const QString &text, const QFont &font) const;
    void layOutRows(int pageWidth);
    void layOutFooter(int pageWidth);

    RptList m_report;
    QList<QList<Pair>> m_rows;
    QList<Placed> m_footer;
    int m_rowTop = 0;
    int m_rowLeft = 0;
    int m_rowBottom = 0; // bottom of the values of the current row
    bool m_rowStarted = false;
    int m_footerTop = 0;
    int m_pairCount = 0;
    int m_footerCount = 0;
};
