/*
 * Builds the contents of the stocktake reports as grids of text: headings, widths, field names and
 * rows. One contents value can then be handed to any of four outputs: preview, print, PDF or CSV.
 * Each output builds its pages again from the contents, so a caller can pass the same contents to
 * several outputs. Files and printers are asked for through dialogs, and a failure is shown to the
 * user before the output returns false.
 */
#include "StocktakeReports.h"

#include "data/CsvWriter.h"
#include "data/DataError.h"
#include "data/Values.h"
#include "reports/BusyCursor.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "shell/Prompts.h"

#include <QDir>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Column type codes for the grid report; the only one tested in this file is kNumberType, by the
// CSV writer.
constexpr int kTextType = 202;
constexpr int kNumberType = 5;

// A column with no type given is text.
GridReportColumn Column(const QString &heading, int width, const QString &field, int type = kTextType)
{
    return GridReportColumn{heading, width, field, type};
}

QString DateTimeText(const QDateTime &moment)
{
    return QLocale().toString(moment, QLocale::ShortFormat);
}

// A critical message through Prompts, used by each output that fails.
void ShowFailure(const QString &text, const QString &title, QWidget *parent)
{
    PromptMessage message;
    message.text = text;
    message.title = title;
    message.icon = PromptIcon::Critical;
    message.parent = parent;
    Prompts::instance().message(message);
}

// Starts in the home folder with the suggested name and asks before overwriting; callers take an
// empty result as a cancel.
QString AskFile(const QString &title, const QString &filter, const QString &suffix, const QString &fileName,
                QWidget *parent)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.directory = QDir::homePath();
    request.fileName = fileName;
    request.confirmOverwrite = true;
    request.parent = parent;
    return Prompts::instance().saveFileName(request);
}

} // namespace

// For example, location "Main store" with sub-locations and category "Tools" gives "Main store and
// its sub-locations, category Tools, started " followed by the start in the locale's short format.
QString StocktakeScopeText(const StocktakeInfo &stocktake)
{
    QString text = stocktake.locationPath;
    if (stocktake.scope.withSubLocations)
        text += QStringLiteral(" and its sub-locations");
    if (!stocktake.categoryPath.isEmpty())
        text += QStringLiteral(", category %1").arg(stocktake.categoryPath);
    text += QStringLiteral(", started %1").arg(DateTimeText(stocktake.started));
    return text;
}

StocktakeReportContents CountSheetContents(const StocktakeInfo &stocktake, const QList<StocktakeLine> &lines,
                                           bool blind)
{
    StocktakeReportContents contents;
    contents.title = QStringLiteral("Count sheet: stocktake %1").arg(stocktake.number);
    contents.title2 = StocktakeScopeText(stocktake);
    GridReportContents &grid = contents.grid;
    // Column 0 has no heading and zero width, so the line key travels through the grid without
    // being printed.
    grid.columns = {Column(QString(), 0, QStringLiteral("PKey"), 3),
                    Column(QStringLiteral("Location"), 2600, QStringLiteral("Location")),
                    Column(QStringLiteral("Item"), 3400, QStringLiteral("Item")),
                    Column(QStringLiteral("Bar code"), 1900, QStringLiteral("BarCode")),
                    Column(QStringLiteral("Unit"), 800, QStringLiteral("Unit"))};
    // Columns and each row's cells are added in the same order under the same blind test, so they
    // stay in step: a blind sheet has six columns and six cells per row.
    if (!blind)
        grid.columns << Column(QStringLiteral("Expected"), 1200, QStringLiteral("Expected"), kNumberType);
    grid.columns << Column(QStringLiteral("Counted"), 1200, QStringLiteral("CountedBox"));
    for (const StocktakeLine &line : lines) {
        QStringList row{QString::number(line.key), line.locationPath, line.item, line.barCode, line.unit};
        // The expected figure printed is onHand, the quantity expected now, not the figure at the
        // start.
        if (!blind)
            row << FigureText(line.onHand);
        row << QString(); // written in by hand
        grid.rows << row;
    }
    return contents;
}

StocktakeReportContents DifferencesContents(const StocktakeInfo &stocktake,
                                            const StocktakeDifferences &differences)
{
    StocktakeReportContents contents;
    contents.title = QStringLiteral("Stocktake %1: differences").arg(stocktake.number);
    contents.title2 = QStringLiteral("%1. Gains %2, losses %3, total %4")
                          .arg(StocktakeScopeText(stocktake), MoneyText(differences.gainValue),
                               MoneyText(differences.lossValue), MoneyText(differences.totalValue));
    GridReportContents &grid = contents.grid;
    grid.columns = {Column(QString(), 0, QStringLiteral("PKey"), 3),
                    Column(QStringLiteral("Location"), 2200, QStringLiteral("Location")),
                    Column(QStringLiteral("Item"), 2800, QStringLiteral("Item")),
                    Column(QStringLiteral("Unit"), 700, QStringLiteral("Unit")),
                    Column(QStringLiteral("Book"), 1000, QStringLiteral("Book"), kNumberType),
                    Column(QStringLiteral("Counted"), 1000, QStringLiteral("Counted"), kNumberType),
                    Column(QStringLiteral("Difference"), 1100, QStringLiteral("Difference"), kNumberType),
                    Column(QStringLiteral("Cost"), 1000, QStringLiteral("Cost"), kNumberType),
                    Column(QStringLiteral("Value"), 1300, QStringLiteral("Amount"), kNumberType)};
    // Printed columns count from 1 after the hidden column 0, so 8 is the Value column.
    contents.total = QStringLiteral("8"); // the value
    int row = 0;
    for (const StocktakeDifference &difference : differences.rows) {
        const QString item =
            difference.wasCounted ? difference.item : difference.item + QStringLiteral(" (not counted)");
        // The first cell holds a running number from 1 rather than a line key; it is never
        // printed.
        grid.rows << QStringList{QString::number(++row),
                                 difference.locationPath,
                                 item,
                                 difference.unit,
                                 FigureText(difference.book),
                                 FigureText(difference.counted),
                                 FigureText(difference.difference),
                                 MoneyText(difference.cost),
                                 MoneyText(difference.value)};
    }
    return contents;
}

// Preview, print and PDF all go through here, so they show the same pages.
RptList BuildStocktakeReport(const StocktakeReportContents &contents)
{
    return BuildGridReport(contents.grid, contents.title, contents.title2, contents.total,
                           GridReportPrinterControl());
}

void WriteStocktakeCsv(const StocktakeReportContents &contents, CsvWriter &writer)
{
    const QList<GridReportColumn> &columns = contents.grid.columns;
    QStringList header;
    // Column 0 is left out of the header and of every record, so the key or running number never
    // reaches the file.
    for (int column = 1; column < columns.size(); ++column)
        header << columns[column].heading;
    writer.writeRecord(header);
    const QLocale locale;
    for (const QStringList &row : contents.grid.rows) {
        QStringList record;
        // A row shorter than the columns gives a shorter record; missing cells are not padded.
        for (int column = 1; column < columns.size() && column < row.size(); ++column) {
            const QString &text = row[column];
            bool number = false;
            // Each cell is parsed with the user's locale to decide whether it can be written as a
            // number.
            const double value = locale.toDouble(text, &number);
            // Only a cell in a number column that parses is written as a number in the writer's
            // format; anything else, such as an empty cell, is written as text.
            record << (columns[column].type == kNumberType && number
                           ? CsvValueText(value, FieldType::Double, writer.format())
                           : CsvValueText(text, FieldType::Text, writer.format()));
        }
        writer.writeRecord(record);
    }
}

bool PreviewStocktakeReport(const StocktakeReportContents &contents, QWidget *parent)
{
    // Returns true whatever happens in the preview.
    ShowReportModal(BuildStocktakeReport(contents), parent);
    return true;
}

bool PrintStocktakeReport(const StocktakeReportContents &contents, QWidget *parent)
{
    const RptList report = BuildStocktakeReport(contents);
    QPrinter &printer = ProgramPrinter();
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // A cancelled print dialog returns false without any message.
    if (ShowModal(dialog) != QDialog::Accepted)
        return false;
    // The busy cursor covers only the rendering, not the time the dialog is open.
    const BusyCursor busy;
    if (!RenderReport(report, printer)) {
        ShowFailure(QStringLiteral("The report could not be printed."), contents.title, parent);
        return false;
    }
    return true;
}

bool SaveStocktakeReportPdf(const StocktakeReportContents &contents, const QString &fileName, QWidget *parent)
{
    const QString path =
        AskFile(QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf);;All files (*)"),
                QStringLiteral("pdf"), fileName + QStringLiteral(".pdf"), parent);
    if (path.isEmpty())
        return false;
    QString error;
    bool saved = false;
    {
        const BusyCursor busy;
        saved = SaveReportPdf(BuildStocktakeReport(contents), path, &error);
    }
    if (!saved)
        ShowFailure(QStringLiteral("The PDF file could not be written: %1").arg(error),
                    QStringLiteral("Save as PDF"), parent);
    return saved;
}

bool SaveStocktakeReportCsv(const StocktakeReportContents &contents, const QString &fileName, QWidget *parent)
{
    const QString path =
        AskFile(QStringLiteral("Save as CSV"), QStringLiteral("CSV files (*.csv);;All files (*)"),
                QStringLiteral("csv"), fileName + QStringLiteral(".csv"), parent);
    if (path.isEmpty())
        return false;
    try {
        // The busy cursor is destroyed as an exception leaves the try block, so it is gone before
        // the catch shows the failure.
        const BusyCursor busy;
        // Failures that SaveCsvFile reports as DataError are caught below and shown to the user.
        SaveCsvFile(path, [&contents](CsvWriter &writer) { WriteStocktakeCsv(contents, writer); });
    } catch (const DataError &error) {
        ShowFailure(error.description(), QStringLiteral("Save as CSV"), parent);
        return false;
    }
    return true;
}
