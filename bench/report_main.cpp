// stocklane-bench-report: lays out and renders a list report of the item
// list to PDF, and paints it in the preview, timing each step.
//
//   stocklane-bench-report DATABASE [--rows N] [--runs N] [--pdf FILE]
//
// The report is the item list's default columns (Item Name, Unit, Cost, On
// Hand) over the first N items by name (default 10000). Runs headless;
// --pdf keeps a copy of the PDF to look at.

#include "BenchTable.h" // MedianMs, Print, Fail

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/MemoryReuse.h"
#include "data/RecordSet.h"
#include "lists/ListReport.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // Without a platform already set, Qt is told to use offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Set before QApplication is constructed, so the settings written below go into the temporary
    // folder.
    qputenv("STOCKLANE_HOME", home.path().toUtf8());
    KeepFreedMemoryForReuse();
    QApplication application(argc, argv);

    const QStringList arguments = application.arguments();
    // The database path is the only required argument, and the options start after it.
    if (arguments.size() < 2)
        return Fail(
            QStringLiteral("usage: stocklane-bench-report DATABASE [--rows N] [--runs N] [--pdf FILE]"));
    int rows = 10000;
    int runs = 3;
    QString keepPdf;
    // Unknown options are skipped without an error, and a lone last argument is ignored.
    for (int index = 2; index + 1 < arguments.size(); index += 2) {
        if (arguments.at(index) == QLatin1String("--rows"))
            rows = arguments.at(index + 1).toInt();
        else if (arguments.at(index) == QLatin1String("--runs"))
            runs = arguments.at(index + 1).toInt();
        else if (arguments.at(index) == QLatin1String("--pdf"))
            keepPdf = arguments.at(index + 1);
    }

    // The benchmark works on a copy, so the database that was named is never written to.
    const QString database = home.filePath(QStringLiteral("stocklan.mdb"));
    if (!QFile::copy(arguments.at(1), database))
        return Fail(QStringLiteral("cannot copy ") + arguments.at(1));
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser.LoggedIn = true;
    // Installs a login function that does nothing.
    DataHooks::setLoginFunction([] {});

    RecordSet records;
    OpenQuery(records, QStringLiteral("select top %1 PKey, MaterialName, MUnit, Cost, SumQuantity from "
                                      "MaterialList order by MaterialName")
                           .arg(rows));
    if (!records.isOpen())
        return Fail(QStringLiteral("the item list query failed"));
    // Writes the 25 column positions of the item list: positions 0 to 3 get the values 1 to 4, and
    // the other 21 get -1.
    for (int position = 0; position < 25; ++position) {
        WriteSetting(SettingsFilePath(), QStringLiteral("MaterialList"),
                     QStringLiteral("List2Item%1").arg(position),
                     QString::number(position < 4 ? position + 1 : -1));
    }

    PrinterControl printer;
    ListReportInput input(printer);
    input.kind = QStringLiteral("Material");
    input.nodeText = QStringLiteral("All items");
    input.records = &records;
    // One width per column slot, with 0 for the first.
    input.columnWidths = {0, 3000, 800, 1000, 1000};

    RptList report;
    // The report is rebuilt on each run, and the last result is kept for the PDF and the preview.
    const double layoutMs = MedianMs(runs, [&] { report = BuildListReport(input); });
    const QString pdf = home.filePath(QStringLiteral("report.pdf"));
    const double pdfMs = MedianMs(runs, [&] { SaveReportPdf(report, pdf); });
    if (!keepPdf.isEmpty()) {
        QFile::remove(keepPdf);
        QFile::copy(pdf, keepPdf);
    }
    // The printable height in inches is multiplied by 1440, so a 10-inch paint height gives 14400.
    const int pages =
        int(PaginateReport(report,
                           int(ProgramPrinter().pageLayout().paintRect(QPageLayout::Inch).height() * 1440))
                .size());

    // The preview gets its own shared copy of the finished report.
    ReportPreview preview(std::make_shared<const RptList>(report));
    auto *pagesWidget = preview.findChild<QPrintPreviewWidget *>();
    // Each run repaints every page of the preview.
    const double previewMs = MedianMs(runs, [&] { pagesWidget->updatePreview(); });

    Print(QStringLiteral("| step | rows | ms (median of %1) | pages | file |").arg(runs));
    Print(QStringLiteral("|---|---:|---:|---:|---:|"));
    // The rows column shows the query's record count for every step.
    const auto row = [&](const QString &step, double ms, int pageCount, const QString &file) {
        Print(QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                  .arg(step)
                  .arg(records.recordCount())
                  .arg(ms, 0, 'f', 1)
                  .arg(pageCount)
                  .arg(file));
    };
    row(QStringLiteral("list report layout (columns placed, rows copied)"), layoutMs, pages, QString());
    row(QStringLiteral("rendered to PDF (QPdfWriter)"), pdfMs, pages,
        QStringLiteral("%1 KB").arg(QFileInfo(pdf).size() / 1024));
    // This page count is the preview's own, while the other two steps use PaginateReport's.
    row(QStringLiteral("preview paints every page"), previewMs, pagesWidget->pageCount(), QString());
    return 0;
}
