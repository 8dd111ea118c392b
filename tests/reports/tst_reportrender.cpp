// Pages and painting: how rows, headers and footers fall onto pages, the PDF
// text of a grid report, clipped cells, wide and many columns, and the
// preview with its "Save as PDF" command.

#include "ReportPdf.h"
#include "ScriptedPrompts.h"
#include "reports/ColumnPlacement.h"
#include "reports/GridReport.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "reports/RptList.h"

#include "shell/FormFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Page = QList<int>; // first row, row count, report header, report footer

// A report of `rows` rows of one text column, "Name" with "Row n".
RptList NamesReport(int rows)
{
    RptList report;
    ReportData &data = report.data();
    const int field = data.addField("Name", FieldType::Text);
    for (int row = 0; row < rows; ++row)
        data.setValue(data.addRow(), field, QStringLiteral("Row %1").arg(row + 1));
    report.reset(FormFont());
    report.setTitle("Names");
    report.heading(1).caption = "Name";
    report.textBox(1).field = "Name";
    PrinterControl printer;
    const PrintableSize page = PortraitPrintableSize();
    ApplyPlacement(report, PlaceColumns({3000}, page.width, page.height), page, printer);
    return report;
}

// A grid report of `columns` text columns of the given width and one row.
RptList WideReport(int columns, int width, const QStringList &cells = {})
{
    RptList report;
    ReportData &data = report.data();
    QList<int> widths;
    const int row = data.addRow();
    for (int column = 1; column <= columns; ++column) {
        const int field = data.addField(QStringLiteral("F%1").arg(column), FieldType::Text);
        data.setValue(row, field,
                      column <= cells.size() ? cells.at(column - 1) : QStringLiteral("V%1").arg(column));
        widths << width;
    }
    report.reset(FormFont());
    report.setTitle("Wide");
    for (int column = 1; column <= columns; ++column) {
        report.heading(column).caption = QStringLiteral("H%1").arg(column);
        report.textBox(column).field = QStringLiteral("F%1").arg(column);
    }
    PrinterControl printer;
    const PrintableSize page = PortraitPrintableSize();
    ApplyPlacement(report, PlaceColumns(widths, page.width, page.height), page, printer);
    return report;
}

QList<Page> Pages(const RptList &report, int height)
{
    QList<Page> pages;
    for (const ReportPage &page : PaginateReport(report, height))
        pages << Page{page.firstRow, page.rowCount, page.reportHeader, page.reportFooter};
    return pages;
}

} // namespace

class TestReportRender : public QObject
{
    Q_OBJECT

private slots:
    void paginates_data();
    void paginates();
    void paginatesManyRowsQuickly();
    void gridReportPdf();
    void cellsAreClipped();
    void columnsKeepApartInPrintAndText();
    void wideAndManyColumns_data();
    void wideAndManyColumns();
    void noEmptyLastPage();
    void previewSavesPdf();
    void previewShowsWithoutBlocking();
};

// Printable height 5000: the report header is 906, the page header 858,
// a row 375, the page footer 100, the report footer 860 (a rule alone
// needs 40 of it). Page 1 takes 8 rows, later pages 10.
void TestReportRender::paginates_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("totals");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<Page>>("expected");

    QTest::newRow("no rows") << 0 << true << 5000 << QList<Page>{{0, 0, 1, 1}};
    QTest::newRow("one page") << 5 << true << 5000 << QList<Page>{{0, 5, 1, 1}};
    QTest::newRow("footer of rules squeezes in") << 8 << false << 5000 << QList<Page>{{0, 8, 1, 1}};
    QTest::newRow("totals get a page") << 8 << true << 5000 << QList<Page>{{0, 8, 1, 0}, {8, 0, 0, 1}};
    QTest::newRow("two pages") << 18 << false << 5000 << QList<Page>{{0, 8, 1, 0}, {8, 10, 0, 1}};
    QTest::newRow("two pages totals") << 13 << true << 5000 << QList<Page>{{0, 8, 1, 0}, {8, 5, 0, 1}};
    // Too short for a row: one row a page all the same, and the report ends.
    QTest::newRow("tiny page") << 3 << true << 1000
                               << QList<Page>{{0, 1, 1, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 0, 0, 1}};
}

void TestReportRender::paginates()
{
    QFETCH(int, rows);
    QFETCH(bool, totals);
    QFETCH(int, height);
    QFETCH(QList<Page>, expected);
    RptList report = NamesReport(rows);
    if (totals) {
        report.total(1).visible = true;
        report.control("lblTotal")->visible = true;
    }
    QCOMPARE(Pages(report, height), expected);
}

void TestReportRender::paginatesManyRowsQuickly()
{
    // 100,000 rows of a grid report laid out: every row on exactly one page,
    // in order, and the footer on the last page.
    GridReportContents grid;
    grid.columns = {{"K", 0, "PKey", 3}, {"Name", 2000, "Name", 202}, {"Qty", 900, "Qty", 5}};
    for (int row = 0; row < 100000; ++row)
        grid.rows << QStringList{QString::number(row), QStringLiteral("Item %1").arg(row),
                                 QStringLiteral("1")};
    PrinterControl printer;
    const RptList report = BuildGridReport(grid, "Many", QString(), "2", printer);
    QCOMPARE(report.data().sum(report.data().fieldIndex("Qty")), 100000.0);
    const QList<ReportPage> pages = PaginateReport(report, 15000);
    int next = 0;
    for (const ReportPage &page : pages) {
        QCOMPARE(page.firstRow, next);
        next += page.rowCount;
    }
    QCOMPARE(next, 100000);
    QVERIFY(pages.last().reportFooter);
    QVERIFY(pages.size() > 2000 && pages.size() < 4000);
}

void TestReportRender::gridReportPdf()
{
    GridReportContents grid;
    grid.columns = {{"PKey", 0, "PKey", 3},        {"Date", 1300, "DateAct", 7},
                    {"Qty", 800, "Quantity", 5},   {"Price", 900, "Price", 5},
                    {"Amount", 1000, "Amount", 5}, {"Company", 2500, "CompanyName", 202}};
    grid.rows = {{"7", "2026-03-01", "2", "1.5", "3.00", "Acme"},
                 {"9", "2026-03-04", "10", "0.25", "2.50", "Bolt and Co"},
                 {"", "", "", "", "", ""}};
    PrinterControl printer;
    const RptList report = BuildGridReport(grid, "Receiving  of the Bolt", "from the yard", "2,4", printer);
    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    QCOMPARE(ReportPdf::PageCount(pdf), 1);
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    for (const char *expected :
         {"Receiving of the Bolt", "from the yard", "Page 1", "Date Qty Price Amount Company", "Acme",
          "Bolt and Co", "1.5", "0.25", "Total: 12 5.5"})
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(QStringLiteral("%1 in: %2").arg(expected, text)));
    QVERIFY(!text.contains("PKey"));
}

void TestReportRender::cellsAreClipped()
{
    QString longCell;
    for (int word = 0; word < 500; ++word)
        longCell += QStringLiteral("word%1 ").arg(word);
    longCell += QStringLiteral("ENDMARK"); // over 5,000 characters
    RptList report =
        WideReport(3, 1500, {QStringLiteral("upper line\nlower line"), longCell, QStringLiteral("a\r\nb")});
    // Too wide for its box, right-aligned text still shows its beginning.
    report.textBox(2).alignment = Qt::AlignRight;
    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    QVERIFY2(text.contains("upper line"), qPrintable(text));
    QVERIFY(!text.contains("lower line"));
    QVERIFY(text.contains("word0"));
    QVERIFY(!text.contains("ENDMARK"));
    QVERIFY(!text.contains("word400"));
    QCOMPARE(ReportPdf::PageCount(pdf), 1);
}

// A right-aligned number before a left-aligned text, and a text too wide for
// its box before a number: on the page and in the PDF's text (what a copy or
// a search of the PDF reads) each value stays inside its own box, apart from
// its neighbours.
void TestReportRender::columnsKeepApartInPrintAndText()
{
    RptList report = WideReport(4, 1400, {"8", "4006381333931", "twelvetwelvetwelvetwelve", "2.5"});
    report.textBox(1).alignment = Qt::AlignRight;
    report.textBox(4).alignment = Qt::AlignRight;
    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    QVERIFY2(!text.contains("twelve2.5") && !text.contains("twelvetwelvetwelvetwelve"), qPrintable(text));

    const double left = ProgramPrinter().pageLayout().paintRect(QPageLayout::Point).left();
    const auto boxRight = [&](int column) {
        const RptControl &box = report.textBox(column);
        return left + (box.left + box.width) / 20.0;
    };
    const QList<ReportPdf::Word> words = ReportPdf::Words(pdf);
    const auto find = [&words](const QString &prefix) {
        for (const ReportPdf::Word &word : words) {
            if (word.text.startsWith(prefix))
                return word;
        }
        return ReportPdf::Word{};
    };
    const ReportPdf::Word number = find("8");
    const ReportPdf::Word code = find("4006381333931");
    const ReportPdf::Word cut = find("twelve");
    QVERIFY2(!number.text.isEmpty() && !code.text.isEmpty() && !cut.text.isEmpty(), qPrintable(text));
    // A blank of at least 2 points inside each box: 4 points between them.
    QVERIFY2(code.xMin - number.xMax >= 4.0, qPrintable(QString::number(code.xMin - number.xMax)));
    QVERIFY2(number.xMax <= boxRight(1) - 1.5, qPrintable(QString::number(boxRight(1) - number.xMax)));
    // The cut value ends inside its box, in the text as on the page.
    QVERIFY2(cut.xMax <= boxRight(3), qPrintable(QString::number(cut.xMax - boxRight(3))));
    QVERIFY(cut.text.size() < 24);
}

void TestReportRender::wideAndManyColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("landscape");

    QTest::newRow("25 columns") << 25 << 1200 << true;
    QTest::newRow("wider than landscape") << 1 << 40000 << true;
    QTest::newRow("no widths") << 25 << 0 << false;
}

void TestReportRender::wideAndManyColumns()
{
    QFETCH(int, columns);
    QFETCH(int, width);
    QFETCH(bool, landscape);
    const RptList report = WideReport(columns, width);
    QCOMPARE(report.landscape, landscape);
    // Every column that shares its line with others ends inside the page.
    const int pageWidth = landscape ? PortraitPrintableSize().height : PortraitPrintableSize().width;
    for (int column = 1; column <= columns; ++column) {
        const RptControl &box = report.textBox(column);
        QVERIFY(box.visible);
        if (box.left > 20)
            QVERIFY(box.left + box.width + 1500 <= pageWidth);
    }
    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    QCOMPARE(ReportPdf::PageCount(pdf), 1);
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    // Every heading and value prints, at least its beginning where the box
    // is too narrow for all of it.
    int headings = 0;
    int values = 0;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        headings += word.startsWith(QLatin1Char('H')) ? 1 : 0;
        values += word.startsWith(QLatin1Char('V')) ? 1 : 0;
    }
    QCOMPARE(headings, columns);
    QCOMPARE(values, columns);
    if (width >= 1200) {
        const QString last = QString::number(columns);
        QVERIFY2(text.contains("H" + last) && text.contains("V" + last), qPrintable(text));
    }
}

void TestReportRender::noEmptyLastPage()
{
    const RptList report = NamesReport(250);
    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    const int pages = ReportPdf::PageCount(pdf);
    QVERIFY(pages > 1);
    const QString last = ReportPdf::Simplified(ReportPdf::Text(pdf, pages, pages));
    QVERIFY2(last.contains("Row 250"), qPrintable(last));
    QVERIFY(last.contains(QStringLiteral("Page %1").arg(pages)));
    const QString first = ReportPdf::Simplified(ReportPdf::Text(pdf, 1, 1));
    QVERIFY(first.startsWith("Names Page 1 Name Row 1 "));
    const QString second = ReportPdf::Simplified(ReportPdf::Text(pdf, 2, 2));
    QVERIFY2(second.startsWith("Page 2 Name Row "), qPrintable(second)); // no title after page 1

    const QString empty = ReportPdf::Save(NamesReport(0), folder, "empty.pdf");
    QCOMPARE(ReportPdf::PageCount(empty), 1);
    QCOMPARE(ReportPdf::Simplified(ReportPdf::Text(empty)), QString("Names Page 1 Name"));
}

void TestReportRender::previewSavesPdf()
{
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    ReportPreview preview(std::make_shared<const RptList>(NamesReport(3)));
    QVERIFY(preview.savePdfAction());
    QCOMPARE(preview.savePdfAction()->text(), QString("Save as PDF"));

    const QString path = folder.filePath("names.pdf");
    prompts.queueFileName(path);
    preview.savePdfAction()->trigger();
    QCOMPARE(prompts.fileRequests().size(), 1);
    QCOMPARE(prompts.fileRequests().first().request.fileName, QString("Names.pdf"));
    QVERIFY(ReportPdf::Simplified(ReportPdf::Text(path)).contains("Row 3"));

    prompts.queueFileName(QString()); // cancelled: nothing written, nothing said
    preview.savePdf();
    QVERIFY(prompts.messages().isEmpty());

    prompts.queueFileName(folder.filePath("no/such/folder/x.pdf"));
    preview.savePdf();
    QCOMPARE(prompts.messages().size(), 1);
    QVERIFY(prompts.messages().first().text.startsWith("The PDF file could not be written"));
    QVERIFY(!QFile::exists(folder.filePath("no/such/folder/x.pdf")));
}

void TestReportRender::previewShowsWithoutBlocking()
{
    // Whether or not the machine has a printer, the preview paints its pages.
    QPointer<ReportPreview> preview = ShowReport(NamesReport(60));
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    QVERIFY(pages);
    QTRY_VERIFY(pages->pageCount() >= 2);
    preview->close();
    QTRY_VERIFY(!preview);
}

QTEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
