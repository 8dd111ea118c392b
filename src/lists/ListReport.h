#pragma once

#include "reports/RptList.h"

#include <QList>
#include <QString>

class PrinterControl;
class RecordSet;
class ReportPreview;
class QWidget;

// What a list window hands to its list report: the window's Print command
// fills it and calls ShowListReport.
struct ListReportInput
{
    explicit ListReportInput(PrinterControl &printerControl) : printer(printerControl) {}

    QString kind;                 // pbRegim: "Material", "Company", "Person", ...
    QString nodeText;             // text of the selected tree node
    bool onLocation = false;      // the item list's column table with "On Location"
    RecordSet *records = nullptr; // the list's records, in the order shown
    QList<int> columnWidths;      // widths of the grid's columns in twips; index 0 is the hidden key
    QWidget *parent = nullptr;
    PrinterControl &printer; // the window's own, kept until it closes
};

// One printed column of a list report.
struct ListReportColumn
{
    QString caption; // heading
    QString field;   // field of the list's records
};

// The title of a list report: "Items from " + node text for items,
// "Companies", "Persons"; other kinds their name + "s".
QString ListReportTitle(const QString &kind, const QString &nodeText);

// The printed columns: the "List2Item" keys 0 .. 24 of the section kind +
// "List" in the settings file, in order; an entry is printed when it is above
// 0, names a column with a caption in the kind's column table and its
// position is below fieldCount. When entry 0 is 0 (or missing) the column
// options are first confirmed with their defaults, without showing them.
QList<ListReportColumn> ListReportColumns(const QString &kind, bool onLocation, int fieldCount);

// The report laid out on the program's printer (orientation set through
// input.printer), with the records copied, so the list may change after.
RptList BuildListReport(const ListReportInput &input);

// Builds the list report and shows it without blocking the list window.
// Returns the preview (it deletes itself when closed).
ReportPreview *ShowListReport(const ListReportInput &input);
