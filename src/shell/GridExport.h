#pragma once

#include "data/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class CsvWriter;
class QAbstractButton;
class QTableView;
class QWidget;

// Saving what a grid shows as a CSV file for spreadsheets (data/CsvWriter.h).

// The rows a table view shows, as CSV records: a header of the captions of
// the shown columns (hidden and zero-width columns, such as the record key,
// left out) in their shown order, then the shown rows in their shown order,
// leaving out rows with nothing in them. Cells keep their numbers and dates
// when the model answers GridValueRole and GridTypeRole; other models are
// written as the texts they show. Numbers take the writer's format.
// A column the export adds after the shown ones: its caption, the type its
// values are written as, and its value for a row of the view's model.
struct CsvExtraColumn
{
    QString caption;
    FieldType type = FieldType::Text;
    std::function<QVariant(int modelRow)> value;
};

void WriteViewCsv(const QTableView &view, CsvWriter &writer, const QList<CsvExtraColumn> &extra = {});

// Asks for a file (proposing `fileName` in the user's documents folder) and
// saves the view there with the busy pointer: machine-readable by default, or
// in the spreadsheet form of the user's locale when the user picks the filter
// "CSV for spreadsheets (*.csv)". A failure is shown as a message
// and leaves no file. True when saved; false when cancelled or failed.
bool ExportViewToCsv(const QTableView &view, const QString &fileName);

// The same question and saving for rows written by `write`, under the
// dialog title `title`.
bool ExportToCsv(const QString &title, const QString &fileName, QWidget *parent,
                 const std::function<void(CsvWriter &)> &write);

// Wires the export to a grid in one call: the entry "Export to CSV" in the
// view's context menu and, when given, a command-bar button (tool tip
// "Export to CSV"). `fileName` gives the proposed file name each time the
// export starts, such as the list's caption + ".csv".
// `extraColumns`, when given, is asked each time the export starts.
void InstallCsvExport(QTableView *view, std::function<QString()> fileName, QAbstractButton *button = nullptr,
                      std::function<QList<CsvExtraColumn>()> extraColumns = {});
