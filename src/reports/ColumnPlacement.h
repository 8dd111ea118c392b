#pragma once

#include <QList>

class RptList;
class PrinterControl;

// Placing report columns across the page, in twips. The page starts in
// portrait; a column that does not fit (left + width + 1500 beyond the
// printable width) turns the whole report to landscape; a column that does
// not fit a landscape page either starts a new line of headings and values,
// 20 from the left again.

struct PlacedColumn
{
    int left = 0;
    int headingTop = 0;
    int detailTop = 0;
    int width = 0; // the box width after placing (the template's when not set)
    int line = 0;  // 0 for the first line of headings and values
};

struct ColumnPlacement
{
    bool landscape = false;
    QList<PlacedColumn> columns;
    int lineCount = 1;
    int line1Top = 0; // the rule under the headings (Line6 is 20 below it)
    int line5Top = 0; // the rule under a wrapped record
    bool line5Visible = false;
};

// widths: the width of each column to print, in order. portraitWidth and
// portraitHeight: the printable size of a portrait page. A width is set on
// the box only when it is at least minimumWidth (1 for list reports, 11 for
// grid reports); otherwise the box keeps the template width.
ColumnPlacement PlaceColumns(const QList<int> &widths, int portraitWidth, int portraitHeight, int gap = 50,
                             int minimumWidth = 1);

// The printable width and height of a portrait page of the program's
// printer, in twips.
struct PrintableSize
{
    int width = 0;
    int height = 0;
};
PrintableSize PortraitPrintableSize();

// Applies a placement to columns 1 .. n of a report (shown, at their places,
// Line1, Line5 and Line6 moved), sets the printer's orientation through
// `printer` and makes every rule as wide as the printable width of the page
// in that orientation minus 1500.
void ApplyPlacement(RptList &report, const ColumnPlacement &placement, const PrintableSize &page,
                    PrinterControl &printer);
