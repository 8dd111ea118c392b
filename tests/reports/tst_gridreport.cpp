// The grid report: which grid columns print and under which number, the
// in-memory table refilled from the grid, totals from the "Total" text, and
// the modal preview.

#include "ScriptedPrompts.h"
#include "reports/GridReport.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QTest>

namespace {

// The type defaults to 202, which the typed table below reads as text, while 3, 5 and 7 become
// integer, double and date fields.
GridReportColumn Col(const QString &heading, int width, const QString &field, int type = 202)
{
    return GridReportColumn{heading, width, field, type};
}

// A receiving history: key, date, quantity, price, amount, company, and a
// hidden note column (width 0).
GridReportContents History()
{
    // Column 0 is the key and the last column has width 0, so neither prints; the third row is all
    // empty cells, which still counts as a row but adds nothing to the totals.
    GridReportContents grid;
    grid.columns = {
        Col("PKey", 0, "PKey", 3),     Col("Date", 1200, "DateAct", 7),  Col("Qty", 800, "Quantity", 5),
        Col("Price", 900, "Price", 5), Col("Amount", 1000, "Amount", 5), Col("Company", 2500, "CompanyName"),
        Col("Note", 0, "Note")};
    grid.rows = {{"7", "2026-03-01", "2", "1.5", "3.00", "Acme", "n"},
                 {"9", "2026-03-04", "10", "0.25", "2.50", "Bolt & Co", "n"},
                 {"", "", "", "", "", "", ""}};
    return grid;
}

} // namespace

class TestGridReport : public QObject
{
    Q_OBJECT

private slots:
    void printedColumns_data();
    void printedColumns();
    void totalsParts_data();
    void totalsParts();
    void totalsUnderColumns_data();
    void totalsUnderColumns();
    void totalsFollowWrappedColumns();
    void tableTakesTypedCells();
    void figuresInTheLocale_data();
    void figuresInTheLocale();
    void titlesAndColumns();
    void previewIsModal();
};

void TestGridReport::printedColumns_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("printed");

    // Column 0 (the key) never prints, whatever its heading and width.
    QTest::newRow("all") << QStringList{"K", "A", "B"} << QList<int>{900, 900, 900} << QList<int>{1, 2};
    // An empty heading drops column 1 even though it has a width.
    QTest::newRow("empty heading") << QStringList{"K", "", "B", "C"} << QList<int>{0, 900, 900, 900}
                                   << QList<int>{2, 3};
    // Width 10 is under the limit and width 0 hides column 3, so only column 2, at exactly 11,
    // prints.
    QTest::newRow("width under 11") << QStringList{"K", "A", "B", "C"} << QList<int>{0, 10, 11, 0}
                                    << QList<int>{2};
    // A grid holding only the key prints no columns at all.
    QTest::newRow("key only") << QStringList{"K"} << QList<int>{900} << QList<int>{};
    // Thirty printable columns follow the key, but only report numbers 1 to 24 come back.
    QStringList many{"K"};
    QList<int> wide{0};
    for (int column = 1; column <= 30; ++column) {
        many << QStringLiteral("C%1").arg(column);
        wide << 500;
    }
    QList<int> first24;
    for (int column = 1; column <= 24; ++column)
        first24 << column;
    QTest::newRow("columns beyond 24") << many << wide << first24;
}

void TestGridReport::printedColumns()
{
    QFETCH(QStringList, headings);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, printed);
    GridReportContents grid;
    // Headings and widths of a row must have the same length, since each heading is paired with
    // the width at its index.
    for (int column = 0; column < headings.size(); ++column)
        grid.columns << Col(headings.at(column), widths.at(column), QStringLiteral("F%1").arg(column));
    QCOMPARE(GridReportColumns(grid), printed);
}

void TestGridReport::totalsParts_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QList<int>>("numbers"); // Total n
    QTest::addColumn<QList<int>>("columns"); // under report column

    // Each part keeps its 1-based position as the total number, paired with the report column it
    // names.
    QTest::newRow("2,4") << "2,4" << QList<int>{1, 2} << QList<int>{2, 4};
    // The unreadable part still uses up number 1, so column 4 becomes Total 2.
    QTest::newRow("x,4") << "x,4" << QList<int>{2} << QList<int>{4};
    QTest::newRow("empty") << "" << QList<int>{} << QList<int>{};
    // Columns are checked against the count of 5 passed below, so 99 yields nothing.
    QTest::newRow("no such column") << "99" << QList<int>{} << QList<int>{};
    // Blanks around a number are ignored and the empty middle part still takes number 2, so column
    // 1 becomes Total 3.
    QTest::newRow("blanks and empty part") << " 3 ,,1" << QList<int>{1, 3} << QList<int>{3, 1};
    // 0 and -2 are rejected but use up numbers 1 and 2; 5 is accepted, so the bound of 5 is
    // inclusive.
    QTest::newRow("zero and negative") << "0,-2,5" << QList<int>{3} << QList<int>{5};
}

void TestGridReport::totalsParts()
{
    QFETCH(QString, total);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, columns);
    const QList<QPair<int, int>> totals = GridReportTotals(total, 5);
    QList<int> actualNumbers;
    QList<int> actualColumns;
    for (const auto &[number, column] : totals) {
        actualNumbers << number;
        actualColumns << column;
    }
    QCOMPARE(actualNumbers, numbers);
    QCOMPARE(actualColumns, columns);
}

void TestGridReport::totalsUnderColumns_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QList<int>>("under"); // report column under Total1, Total2; 0 hidden
    QTest::addColumn<bool>("label");
    QTest::addColumn<int>("top");

    // Totals sit at top 120 when no printed total column starts under the label.
    QTest::newRow("2,4") << "2,4" << QList<int>{2, 4} << true << 120;
    QTest::newRow("x,4") << "x,4" << QList<int>{0, 4} << true << 120;
    // An empty total text hides the label as well; the tops of hidden totals are not checked.
    QTest::newRow("none") << "" << QList<int>{0, 0} << false << 0;
    // A total text with no usable part still shows the label but no totals.
    QTest::newRow("99") << "99" << QList<int>{0, 0} << true << 0;
    // Column 1 starts under "Total:": the totals go one line down.
    QTest::newRow("1,4") << "1,4" << QList<int>{1, 4} << true << 120 + 255 + 20;
}

void TestGridReport::totalsUnderColumns()
{
    QFETCH(QString, total);
    QFETCH(QList<int>, under);
    QFETCH(bool, label);
    QFETCH(int, top);
    PrinterControl printer;
    const RptList report = BuildGridReport(History(), "Receiving", QString(), total, printer);
    // Only two numbers are given at most, so the third total stays hidden in every row.
    QVERIFY(!report.total(3).visible);
    QCOMPARE(report.control("lblTotal")->visible, label);
    for (int number = 1; number <= 2; ++number) {
        const RptControl &sum = report.total(number);
        const int column = under.at(number - 1);
        QCOMPARE(sum.visible, column > 0);
        if (column == 0)
            continue;
        // A visible total copies the field, left and width of the text box it sits under.
        const RptControl &box = report.textBox(column);
        QCOMPARE(sum.field, box.field);
        QCOMPARE(sum.left, box.left);
        QCOMPARE(sum.width, box.width);
        QCOMPARE(sum.top, top);
    }
    // Report column 4 is the amount: 3.00 + 2.50.
    QCOMPARE(report.data().sum(report.data().fieldIndex("Amount")), 5.5);
}

void TestGridReport::totalsFollowWrappedColumns()
{
    // Four 7000-wide columns after the key cannot share a line, so columns 2 and 4 land on
    // different lines.
    GridReportContents grid;
    grid.columns << GridReportColumn{"K", 0, "PKey", 3};
    for (int column = 1; column <= 4; ++column)
        grid.columns << GridReportColumn{QStringLiteral("C%1").arg(column), 7000,
                                         QStringLiteral("F%1").arg(column), 5};
    PrinterControl printer;
    const RptList report = BuildGridReport(grid, "Wide", QString(), "2,4", printer);
    QVERIFY(report.textBox(4).top > report.textBox(2).top);
    // Total 2 sits lower than Total 1 by exactly the distance between the detail boxes of columns
    // 4 and 2.
    QCOMPARE(report.total(2).top - report.total(1).top, report.textBox(4).top - report.textBox(2).top);
}

void TestGridReport::tableTakesTypedCells()
{
    GridReportContents grid;
    // The last column has an empty field name, so the table names it by its index.
    grid.columns = {Col("K", 0, "PKey", 3),      Col("N", 900, "Qty", 5), Col("I", 900, "Count", 3),
                    Col("D", 900, "DateAct", 7), Col("T", 900, "Name"),   Col("T2", 900, "")};
    // The second row holds cells that cannot convert to their type; the third row has five cells
    // for six columns.
    grid.rows = {{"1", "2.5", "4", "2026-03-01", "0012", "x"},
                 {"2", "abc", "", "not a date", "", "y"},
                 {"3", "-1", "x", "", "  padded  "}}; // a row short of cells
    const ReportData data = GridReportData(grid);
    QCOMPARE(data.rowCount(), 3);
    QCOMPARE(data.fieldCount(), 6);
    // Field types follow the grid types: 5 is double, 3 integer, 7 date and 202 text.
    QCOMPARE(data.fieldType(1), FieldType::Double);
    QCOMPARE(data.fieldType(2), FieldType::Integer);
    QCOMPARE(data.fieldType(3), FieldType::Date);
    QCOMPARE(data.fieldType(4), FieldType::Text);
    QCOMPARE(data.fieldName(5), QString("Field5"));

    QCOMPARE(data.value(0, 1).toDouble(), 2.5);
    // A cell that fails to convert, like an empty one, is stored as null rather than zero.
    QVERIFY(data.value(1, 1).isNull());
    QVERIFY(data.value(1, 2).isNull());
    QCOMPARE(data.value(0, 3).toDate(), QDate(2026, 3, 1));
    QVERIFY(data.value(1, 3).isNull());
    QCOMPARE(data.value(0, 4).toString(), QString("0012")); // text stays text
    // Text cells keep leading zeros and surrounding blanks exactly.
    QCOMPARE(data.value(2, 4).toString(), QString("  padded  "));
    // The absent sixth cell of the short row reads as null.
    QVERIFY(data.value(2, 5).isNull());
    // The sum skips nulls: 2.5 + (-1) = 1.5, with the 'abc' row adding nothing.
    QCOMPARE(data.sum(1), 1.5);
    QCOMPARE(data.text(0, 1), QString("2.5"));
    // A null prints as an empty string.
    QCOMPARE(data.text(1, 1), QString());
}

void TestGridReport::figuresInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("cells");   // quantity, price as the history grid shows them
    QTest::addColumn<QStringList>("printed"); // quantity, price, price total
    // The price total is 1234.50 plus the second row's 10, giving 1244.50; the quantity keeps the
    // decimals it was given while money always shows two.
    QTest::newRow("C") << "C" << QStringList{"2.5", "1234.50"} << QStringList{"2.5", "1234.50", "1244.50"};
    QTest::newRow("German") << "de_DE" << QStringList{"2,5", "1234,50"}
                            << QStringList{"2,5", "1234,50", "1244,50"};
    QTest::newRow("French") << "fr_FR" << QStringList{"2,5", "1234,50"}
                            << QStringList{"2,5", "1234,50", "1244,50"};
}

// A printed history reads the grid's figures in the user's locale and prints
// them so, money and its total with two decimals.
void TestGridReport::figuresInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, printed);
    // The default locale is saved and restored before comparing, so a failing check cannot leave
    // it changed for later rows.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    GridReportContents grid;
    grid.columns = {Col("K", 0, "PKey", 3), Col("Q", 900, "Quantity", 5), Col("P", 900, "Price", 5)};
    grid.rows = {{"1", cells.at(0), cells.at(1)}, {"2", "0", "10"}};
    const ReportData data = GridReportData(grid);
    // The texts are taken while the row's locale is still the default, since both reading the
    // cells and printing them follow it.
    const QStringList texts{data.text(0, 1), data.text(0, 2), data.sumText(2)};
    QLocale::setDefault(before);
    QCOMPARE(texts, printed);
}

void TestGridReport::titlesAndColumns()
{
    PrinterControl printer;
    // The title keeps its double blank, and the caption adds ' -Report' to it.
    RptList report = BuildGridReport(History(), "Receiving  of the Bolt", QString(), "2,4", printer);
    QCOMPARE(report.title(), QString("Receiving  of the Bolt"));
    QCOMPARE(report.caption(), QString("Receiving  of the Bolt -Report"));
    // An empty subtitle hides the caption label; the second report below shows it with its text.
    QVERIFY(!report.control("LabelCapt")->visible);
    // The five printed columns fit in portrait, so the printer control reports 1.
    QCOMPARE(printer.orientation(), 1);

    QStringList headings;
    QStringList fields;
    for (int column = 1; column <= RptList::kColumnCount; ++column) {
        if (report.heading(column).visible) {
            headings << report.heading(column).caption;
            fields << report.textBox(column).field;
        }
    }
    // PKey (column 0) and Note (width 0) are left out, and the remaining columns keep their grid
    // order.
    QCOMPARE(headings, (QStringList{"Date", "Qty", "Price", "Amount", "Company"}));
    QCOMPARE(fields, (QStringList{"DateAct", "Quantity", "Price", "Amount", "CompanyName"}));
    // Numbers align right while the date and the text company column are centered, heading and
    // detail alike.
    QCOMPARE(report.textBox(2).alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(report.textBox(1).alignment, Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(report.textBox(5).alignment, Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(report.heading(5).alignment, Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(report.textBox(1).left, 20);
    // Each left is the previous left plus its width plus 50.
    QCOMPARE(report.textBox(2).left, 20 + 1200 + 50);
    // Unused boxes are bound to the first field and hidden.
    QVERIFY(!report.textBox(6).visible);
    QCOMPARE(report.textBox(6).field, QString("PKey"));

    // An empty total text is accepted and simply prints no totals.
    const RptList second = BuildGridReport(History(), "Shipping", "to the yard", QString(), printer);
    QVERIFY(second.control("LabelCapt")->visible);
    QCOMPARE(second.control("LabelCapt")->caption, QString("to the yard"));
}

void TestGridReport::previewIsModal()
{
    ScriptedPrompts prompts;
    QString shownTitle;
    int shownRows = -1;
    bool hasSaveCommand = false;
    // The script runs in place of the modal dialog, records what the preview holds and rejects it.
    prompts.queueModal([&](QDialog &dialog) {
        auto *preview = qobject_cast<ReportPreview *>(&dialog);
        if (preview) {
            shownTitle = preview->windowTitle();
            shownRows = preview->report().data().rowCount();
            hasSaveCommand = preview->savePdfAction() != nullptr;
        }
        return int(QDialog::Rejected);
    });
    // PreviewGrid returns only after the scripted dialog is rejected, so every check below runs
    // after the preview has closed.
    PreviewGrid(History(), "Shipping  of the Bolt", QString(), "4");
    // This fails if the preview never opened as a modal dialog.
    QVERIFY(prompts.allScriptsUsed());
    // Exactly one modal dialog opened, identified as RptList.
    QCOMPARE(prompts.modalDialogs(), QStringList{"RptList"});
    QCOMPARE(shownTitle, QString("Shipping  of the Bolt -Report"));
    // All three grid rows reach the preview, the empty one included.
    QCOMPARE(shownRows, 3);
    QVERIFY(hasSaveCommand);
    // After the preview the grid report's own printer control is back at portrait.
    QCOMPARE(GridReportPrinterControl().orientation(), 1);
}

QTEST_MAIN(TestGridReport)
#include "tst_gridreport.moc"
