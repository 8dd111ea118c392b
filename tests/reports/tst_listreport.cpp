// The list report: its title, the columns configured in the settings file
// (with the defaults confirmed when there are none), the grid's widths,
// alignment by field type, the records in the order shown, the orientation
// and the preview that does not block the list window.

#include "ReportPdf.h"
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "lists/ColumnFile.h"
#include "lists/ListReport.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The List2Item keys of a kind: the given numbers, -1 for the rest.
void WriteListKeys(const QString &kind, const QStringList &entries)
{
    // All 25 positions are written so no key left by an earlier test survives; positions past the
    // given entries get -1.
    for (int position = 0; position < 25; ++position) {
        WriteSetting(SettingsFilePath(), kind + "List", QStringLiteral("List2Item%1").arg(position),
                     position < entries.size() ? entries.at(position) : QStringLiteral("-1"));
    }
}

QStringList Captions(const QList<ListReportColumn> &columns)
{
    QStringList captions;
    for (const ListReportColumn &column : columns)
        captions << column.caption;
    return captions;
}

// Only visible headings are collected, in report column order.
QStringList ShownHeadings(const RptList &report)
{
    QStringList headings;
    for (int column = 1; column <= RptList::kColumnCount; ++column) {
        if (report.heading(column).visible)
            headings << report.heading(column).caption;
    }
    return headings;
}

} // namespace

class TestListReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void titles_data();
    void titles();
    void columnsFromSettings_data();
    void columnsFromSettings();
    void defaultsConfirmedWhenEntryZeroIsZero();
    void buildsFromShownRecords();
    void wideGridTurnsLandscape();
    void pdfShowsTheList_data();
    void pdfShowsTheList();
    void previewDoesNotBlock();

private:
    void openItems(RecordSet &records, const QString &order);
};

void TestListReport::init()
{
    // Each test gets a fresh copy of the template database, and existing connections are closed
    // before the connection string points at it.
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
    // Removing the settings file and the item column file makes every test start with no
    // configured keys and no saved defaults.
    QFile::remove(SettingsFilePath());
    QFile::remove(TestHome::path(ColumnFileName("Material")));
    // Three items with costs 12.5, 0.25 and 3 give different orders by name and by cost.
    for (const char *statement :
         {"insert into Material (MaterialName, MUnit, Cost, TimeRecord) values ('Anchor', 'pc', 12.5, "
          "'2026-01-05 00:00:00')",
          "insert into Material (MaterialName, MUnit, Cost, TimeRecord) values ('Bolt', 'box', 0.25, "
          "'2026-02-07 00:00:00')",
          "insert into Material (MaterialName, MUnit, Cost, TimeRecord) values ('Chain', 'm', 3, "
          "'2026-03-09 00:00:00')"})
        QVERIFY(ExecuteStatement(statement));
}

// The item list's fields: key, name, the unit (here a date, to show the
// date alignment), cost and on hand.
void TestListReport::openItems(RecordSet &records, const QString &order)
{
    // TimeRecord is read under the name MUnit, so the Unit column carries a date; the inner join
    // on MaterialList supplies SumQuantity.
    OpenQuery(records,
              "select m.PKey, m.MaterialName, m.TimeRecord AS MUnit, m.Cost, l.SumQuantity from Material "
              "AS m inner join MaterialList AS l on l.PKey = m.PKey");
    QVERIFY(records.isOpen());
    // The sort is applied to the record set, and the report later keeps that shown order.
    records.sort(order);
}

void TestListReport::titles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    // Only items put 'from' and the node text into the title; companies and persons get a fixed
    // title.
    QTest::newRow("items") << "Material"
                           << "Items from Tools";
    QTest::newRow("companies") << "Company"
                               << "Companies";
    QTest::newRow("persons") << "Person"
                             << "Persons";
}

void TestListReport::titles()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QCOMPARE(ListReportTitle(kind, "Tools"), title);
}

void TestListReport::columnsFromSettings_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("onLocation");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QStringList>("captions");

    // Captions follow the order of the keys, not the order of the fields.
    QTest::newRow("in key order") << QStringList{"4", "1", "3"} << false << 5
                                  << QStringList{"On Hand", "Item Name", "Cost"};
    // Position 3 and on are at or beyond the record set's 3 fields.
    QTest::newRow("positions beyond the fields")
        << QStringList{"1", "2", "3", "4", "5"} << false << 3 << QStringList{"Item Name", "Unit", "Cost"};
    // 12 has an empty caption unless on location, and 0 and x are not column numbers, so only 1
    // and 2 remain.
    QTest::newRow("empty caption, zero, text")
        << QStringList{"1", "12", "0", "x", "2"} << false << 10 << QStringList{"Item Name", "Unit"};
    // With onLocation set, 12 becomes the On Location column.
    QTest::newRow("on location") << QStringList{"1", "12"} << true << 10
                                 << QStringList{"Item Name", "On Location"};
    // 26 lies past the table and 99999999999 does not fit an int, so both are dropped.
    QTest::newRow("out of the table")
        << QStringList{"1", "26", "99999999999"} << false << 10 << QStringList{"Item Name"};
}

void TestListReport::columnsFromSettings()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, onLocation);
    QFETCH(int, fieldCount);
    QFETCH(QStringList, captions);
    WriteListKeys("Material", entries);
    QCOMPARE(Captions(ListReportColumns("Material", onLocation, fieldCount)), captions);
}

void TestListReport::defaultsConfirmedWhenEntryZeroIsZero()
{
    // No keys yet; the list has written its column file with the defaults.
    QVERIFY(WriteColumnFile(TestHome::path(ColumnFileName("Material")), {1, 2, 3, 4}));
    // With no keys, the defaults from the column file are used and written back as keys: 1 at
    // position 0 and -1 at position 4.
    const QList<ListReportColumn> columns = ListReportColumns("Material", false, 20);
    QCOMPARE(Captions(columns), (QStringList{"Item Name", "Unit", "Cost", "On Hand"}));
    QCOMPARE(columns.at(3).field, QString("SumQuantity"));
    QCOMPARE(ReadSetting(SettingsFilePath(), "MaterialList", "List2Item0", ""), QString("1"));
    QCOMPARE(ReadSetting(SettingsFilePath(), "MaterialList", "List2Item4", ""), QString("-1"));

    // A first entry of 0 is replaced the same way.
    WriteListKeys("Material", {"0", "3"});
    // The column file still holds 1 to 4, so the same defaults come back.
    QCOMPARE(Captions(ListReportColumns("Material", false, 20)),
             (QStringList{"Item Name", "Unit", "Cost", "On Hand"}));
}

void TestListReport::buildsFromShownRecords()
{
    WriteListKeys("Material", {"1", "2", "3", "4"});
    RecordSet records;
    openItems(records, "MaterialName desc");
    PrinterControl printer;
    ListReportInput input(printer);
    input.kind = "Material";
    input.nodeText = "All items";
    input.records = &records;
    // Index 0 of the widths belongs to the key column; the fourth printed column has no width and
    // takes RptList::kTextWidth.
    input.columnWidths = {0, 2500, 1300, 900}; // the fourth column has no grid width
    const RptList report = BuildListReport(input);

    QCOMPARE(report.title(), QString("Items from All items"));
    QCOMPARE(report.caption(), QString("Items from All items -Report"));
    QCOMPARE(ShownHeadings(report), (QStringList{"Item Name", "Unit", "Cost", "On Hand"}));
    QCOMPARE(report.textBox(1).width, 2500);
    // Column 2 starts at 20 plus the first width plus the gap of 50.
    QCOMPARE(report.textBox(2).left, 20 + 2500 + 50);
    QCOMPARE(report.textBox(4).width, RptList::kTextWidth);
    QCOMPARE(report.heading(1).alignment, Qt::Alignment(Qt::AlignHCenter));
    // Alignment follows the field type: text left, date centered, double right, while headings are
    // centered.
    QCOMPARE(report.textBox(1).alignment, Qt::Alignment(Qt::AlignLeft));    // text
    QCOMPARE(report.textBox(2).alignment, Qt::Alignment(Qt::AlignHCenter)); // date
    QCOMPARE(report.textBox(3).alignment, Qt::Alignment(Qt::AlignRight));   // double
    // Only four keys were set, so column 5 stays hidden.
    QVERIFY(!report.textBox(5).visible);
    QCOMPARE(printer.orientation(), 1);

    // The rows in the order the list shows them, copied.
    const ReportData &data = report.data();
    // Sorted by 'MaterialName desc', the rows run Chain, Bolt, Anchor.
    QCOMPARE(data.rowCount(), 3);
    const int name = data.fieldIndex("MaterialName");
    QCOMPARE(data.text(0, name), QString("Chain"));
    QCOMPARE(data.text(2, name), QString("Anchor"));
    // Never received: on hand 0, as the list's grid shows it.
    QCOMPARE(data.text(0, data.fieldIndex("SumQuantity")), QString("0"));
    // The report's rows stay readable after the record set closes, so the report holds its own
    // copy.
    records.close();
    QCOMPARE(report.data().text(1, name), QString("Bolt"));
}

void TestListReport::wideGridTurnsLandscape()
{
    WriteListKeys("Material", {"1", "2", "3", "4"});
    RecordSet records;
    openItems(records, "MaterialName");
    PrinterControl printer;
    ListReportInput input(printer);
    input.kind = "Material";
    input.records = &records;
    // Four 4000-wide columns do not fit in portrait, so the report and the program printer turn
    // landscape.
    input.columnWidths = {0, 4000, 4000, 4000, 4000};
    const RptList report = BuildListReport(input);
    QVERIFY(report.landscape);
    QCOMPARE(printer.orientation(), 2);
    QCOMPARE(ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    // The list window closes: the printer goes back to portrait.
    printer.ReSetOrientation();
    QCOMPARE(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
}

void TestListReport::pdfShowsTheList_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    // Keys 1 and 3 print the name and the cost, sorted by cost descending, and the page number
    // follows the title before the headings.
    QTest::newRow("C") << "C" << "Items from Hardware Page 1 Item Name Cost Anchor 12.50 Chain 3.00 Bolt 0.25";
    QTest::newRow("German") << "de_DE" << "Items from Hardware Page 1 Item Name Cost Anchor 12,50 Chain 3,00 Bolt 0,25";
    QTest::newRow("French") << "fr_FR" << "Items from Hardware Page 1 Item Name Cost Anchor 12,50 Chain 3,00 Bolt 0,25";
}

// Money is printed with two decimals in the user's locale, as the list shows it.
void TestListReport::pdfShowsTheList()
{
    QFETCH(QString, locale);
    QFETCH(QString, start);
    WriteListKeys("Material", {"1", "3"});
    RecordSet records;
    openItems(records, "Cost desc");
    PrinterControl printer;
    ListReportInput input(printer);
    input.kind = "Material";
    input.nodeText = "Hardware";
    input.records = &records;
    input.columnWidths = {0, 2500, 1000};
    QTemporaryDir folder;
    const QLocale before;
    // The locale is changed only while the PDF is built and saved, and is restored before any
    // check can return.
    QLocale::setDefault(QLocale(locale));
    const QString pdf = ReportPdf::Save(BuildListReport(input), folder);
    QLocale::setDefault(before);
    // Blanks are collapsed so the comparison does not depend on the spacing of the pdftotext
    // layout.
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    // On failure the extracted text is printed.
    QVERIFY2(text.startsWith(start), qPrintable(text));
}

void TestListReport::previewDoesNotBlock()
{
    RecordSet records;
    // The company table is empty, yet the preview still shows one page.
    OpenQuery(records, "select PKey, CompanyName from Company");
    QVERIFY(records.isOpen());
    QCOMPARE(records.recordCount(), 0);
    WriteListKeys("Company", {"1"});
    PrinterControl printer;
    QWidget window;
    ListReportInput input(printer);
    input.kind = "Company";
    input.records = &records;
    input.parent = &window;
    // ShowListReport returns while the preview stays open, so the test goes on beside it with the
    // list window as its parent.
    QPointer<ReportPreview> preview = ShowListReport(input);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QCOMPARE(preview->windowTitle(), QString("Companies -Report"));
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    QVERIFY(pages);
    // The page count is polled until the preview has laid out its single page.
    QTRY_COMPARE(pages->pageCount(), 1);
    records.close(); // the list goes on; the preview keeps its copy
    preview->close();
    // The guarded pointer turns null once the closed preview has been destroyed, which QTRY_VERIFY
    // waits for.
    QTRY_VERIFY(!preview);
}

QTEST_MAIN(TestListReport)
#include "tst_listreport.moc"
