// The reorder list report: the items below their minimum by vendor with the
// quantities, amounts and totals the rules give, read back from the PDF, and
// its CSV saved from the preview.

#include "ReportPdf.h"
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/ItemMinimum.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "reports/PrinterControl.h"
#include "reports/ReorderReport.h"
#include "reports/ReportPreview.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records a test failure with the statement as its message when the SQL does not run.
void Execute(const QString &sql)
{
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

// Returns the largest PKey in the table, or 0 when the query gives no row; it is read right after
// an insert to get the new row's key.
qint32 LastKey(const QString &table)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select max(PKey) from %1").arg(table));
    return records.eof() ? 0 : ToLong(records.value(0));
}

// One item per case: its vendor (empty: none), cost, movements (receivings,
// or shippings when negative), minimum and order quantity (empty: none).
struct ItemCase
{
    // Empty means no vendor: the lookup in AddItemCases then finds no key and stores 0.
    const char *vendor;
    const char *name;
    double cost;
    // Each value becomes one MaterialAction row. A positive value is a receiving into the store, a
    // negative one a shipping out of it.
    QList<double> movements;
    // Kept as text because it goes into the SQL as written; empty is stored as NULL.
    QString minimum;
    QString orderQuantity;
};

const QList<ItemCase> &ItemCases()
{
    // Expected results, from eachItemAsTheRulesSay_data. "Below" holds 3 against a minimum of 5,
    // so 2 are ordered at 1.50, an amount of 3.00. "Ordered in twelves" holds 4 - 1 = 3 and orders
    // its 12. "At minimum" (5 of 5), "Above" and "No minimum" are left out.
    static const QList<ItemCase> cases = {
        {"Acme", "No movements", 2, {}, "5", ""},
        {"Acme", "At minimum", 1, {5}, "5", "20"},
        {"Acme", "Below", 1.5, {3}, "5", ""},
        {"Acme", "Above", 1, {8}, "5", "12"},
        {"Zeta", "Negative stock", 4, {-2}, "1", ""},
        {"Zeta", "Ordered in twelves", 0.5, {4, -1}, "5", "12"},
        {"", "Fractional minimum", 10, {0.5}, "0.75", ""},
        {"", "No minimum", 1, {}, "", "10"},
    };
    return cases;
}

void AddItemCases()
{
    // A single store location; its GroupID is the target or source of every movement.
    Execute("insert into Location (GroupName, Parent) values ('Store', 0)");
    RecordSet store;
    OpenQuery(store, "select max(GroupID) from Location");
    const qint32 location = ToLong(store.value(0));
    QHash<QString, qint32> vendors;
    // Inserted against name order, so Acme printing first shows that vendors are sorted by name,
    // not by key.
    for (const char *name : {"Zeta", "Acme"}) {
        Execute(QStringLiteral("insert into Company (CompanyName) values ('%1')").arg(QLatin1String(name)));
        vendors.insert(QLatin1String(name), LastKey("Company"));
    }
    for (const ItemCase &item : ItemCases()) {
        Execute(QStringLiteral("insert into Material (MaterialName, Cost, Vendor) values ('%1', %2, %3)")
                    .arg(QLatin1String(item.name))
                    .arg(item.cost)
                    .arg(vendors.value(QLatin1String(item.vendor))));
        const qint32 key = LastKey("Material");
        // The signed quantity is stored as it is. A shipping gets TypeAct 1 and goes from the
        // store to 0; a receiving gets TypeAct 0 and goes from 0 to the store.
        for (const double quantity : item.movements)
            Execute(QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, "
                                   "FromLocation, ToLocation) values (%1, %2, '2026-01-02 00:00:00', %3, %4, %5)")
                        .arg(key)
                        .arg(quantity < 0 ? 1 : 0)
                        .arg(quantity)
                        .arg(quantity < 0 ? location : 0)
                        .arg(quantity < 0 ? 0 : location));
        // An ItemMinimum row is written only when the case gives a minimum or an order quantity; a
        // missing one of the two becomes NULL.
        if (!item.minimum.isEmpty() || !item.orderQuantity.isEmpty())
            Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum, OrderQuantity) values (%1, %2, %3)")
                        .arg(key)
                        .arg(item.minimum.isEmpty() ? QStringLiteral("NULL") : item.minimum,
                             item.orderQuantity.isEmpty() ? QStringLiteral("NULL") : item.orderQuantity));
    }
    // A minimum left behind by an item deleted meanwhile.
    Execute("insert into Material (MaterialName, Cost) values ('Deleted meanwhile', 1)");
    const qint32 gone = LastKey("Material");
    // A minimum of 100 whose item is then deleted; the report must not list it.
    Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum) values (%1, 100)").arg(gone));
    Execute(QStringLiteral("delete from Material where PKey=%1").arg(gone));
}

// The report's lines as pdftotext reads them, blanks of any length as one,
// without the page numbers.
QStringList PdfLines(const RptList &report)
{
    // The PDF is read into lines before the temporary folder is removed on return.
    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    QStringList lines;
    for (const QString &line : ReportPdf::Text(pdf).split(QLatin1Char('\n'))) {
        // The page number stands apart from the rows.
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1String("Page ")))
            lines << line.simplified();
    }
    return lines;
}

} // namespace

class TestReorderReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so each one starts on a fresh copy of the template file.
    void init();
    void eachItemAsTheRulesSay_data();
    void eachItemAsTheRulesSay();
    void groupedByVendorWithTotals();
    void emptyListStillPrintsItsTotal();
    void previewSavesTheSameRowsAsCsv();

private:
    QString m_database;
};

void TestReorderReport::init()
{
    m_database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    CloseDatabaseConnections();
    // Points every data call at the copy just made and drops connections to any earlier file.
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), m_database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
}

// Every case of the table: listed with its figures (cost and amount with two
// decimals), or not printed at all.
void TestReorderReport::eachItemAsTheRulesSay_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("line"); // empty: not in the report
    // Columns: item, on hand, minimum, to order, cost, amount. The vendor is missing here because
    // only a group's first line prints it.
    QTest::newRow("no movements count 0") << "No movements" << "No movements 0 5 5 2.00 10.00";
    QTest::newRow("exactly at minimum") << "At minimum" << "";
    QTest::newRow("below") << "Below" << "Acme Below 3 5 2 1.50 3.00";
    QTest::newRow("above") << "Above" << "";
    QTest::newRow("negative stock") << "Negative stock" << "Zeta Negative stock -2 1 3 4.00 12.00";
    QTest::newRow("order quantity") << "Ordered in twelves" << "Ordered in twelves 3 5 12 0.50 6.00";
    // An item without a vendor is printed under "No vendor".
    QTest::newRow("fractional minimum")
        << "Fractional minimum" << "No vendor Fractional minimum 0.5 0.75 0.25 10.00 2.50";
    QTest::newRow("no minimum") << "No minimum" << "";
    QTest::newRow("deleted meanwhile") << "Deleted meanwhile" << "";
}

void TestReorderReport::eachItemAsTheRulesSay()
{
    QFETCH(QString, item);
    QFETCH(QString, line);
    // Every data row adds all cases again to its fresh file and checks one item.
    AddItemCases();
    PrinterControl printer;
    const QStringList lines = PdfLines(BuildReorderReport(ReadReorderList(), printer));
    if (line.isEmpty()) {
        // Not listed: no printed line may contain the item's name at all.
        for (const QString &printed : lines)
            QVERIFY2(!printed.contains(item), qPrintable(printed));
    } else {
        // Listed: an exact whole-line match, with blanks already collapsed.
        QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('\n'))));
    }
}

// Vendors by name, those without one last; a total after each vendor's items
// and the total of all under the amounts.
void TestReorderReport::groupedByVendorWithTotals()
{
    AddItemCases();
    PrinterControl printer;
    const RptList report = BuildReorderReport(ReadReorderList(), printer);
    QVERIFY(!report.landscape);
    QStringList lines = PdfLines(report);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.takeFirst(), QStringLiteral("Reorder list"));
    // Only the start of the subtitle is compared; the rest is not checked.
    QVERIFY(lines.takeFirst().startsWith(QLatin1String("Items below their minimum on ")));
    const QStringList expected = {
        "Vendor Item On hand Minimum To order Cost Amount",
        "Acme Below 3 5 2 1.50 3.00",
        "No movements 0 5 5 2.00 10.00",
        "Acme Total 13.00",
        "Zeta Negative stock -2 1 3 4.00 12.00",
        "Ordered in twelves 3 5 12 0.50 6.00",
        "Zeta Total 18.00",
        "No vendor Fractional minimum 0.5 0.75 0.25 10.00 2.50",
        "No vendor Total 2.50",
        "Total: 33.50",
    };
    // Only the first lines are compared; anything after the grand total is not checked.
    QCOMPARE(lines.mid(0, expected.size()), expected);
}

void TestReorderReport::emptyListStillPrintsItsTotal()
{
    PrinterControl printer;
    // With an empty list, only the grand total of 0.00 prints, and no empty "No vendor" group.
    const QStringList lines = PdfLines(BuildReorderReport({}, printer));
    QVERIFY2(lines.contains(QStringLiteral("Total: 0.00")), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("No vendor")));
}

// The preview offers the rows as CSV: the same table as the command line's,
// numbers in the machine form.
void TestReorderReport::previewSavesTheSameRowsAsCsv()
{
    AddItemCases();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("reorder.csv"));
    ScriptedPrompts prompts;
    // Works inside the modal preview. It queues the file name before triggering the CSV action,
    // because the action asks for a path, and then accepts.
    prompts.queueModal([&](QDialog &dialog) {
        auto *preview = qobject_cast<ReportPreview *>(&dialog);
        if (!preview || !preview->saveCsvAction())
            return int(QDialog::Rejected);
        prompts.queueFileName(path);
        preview->saveCsvAction()->trigger();
        return int(QDialog::Accepted);
    });
    // Reads the reorder list from the current file and shows its preview modally; the queued
    // handler answers it.
    ShowReorderReport();
    QVERIFY(prompts.allScriptsUsed());
    // Saving must neither fail nor ask anything else.
    QVERIFY2(prompts.messages().isEmpty(), qPrintable(prompts.messageTexts().join('\n')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The byte-order mark is removed so the comparison does not depend on it.
    const QString csv = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF));
    // In the CSV, numbers have no fixed decimals, rows end in CRLF and every row repeats its
    // vendor. The ungrouped item has an empty vendor cell, while its total row says "No vendor",
    // and the grand total is "All vendors".
    QCOMPARE(csv, QStringLiteral("Vendor,Item,On hand,Minimum,To order,Cost,Amount\r\n"
                                 "Acme,Below,3,5,2,1.5,3\r\n"
                                 "Acme,No movements,0,5,5,2,10\r\n"
                                 "Acme,Total,,,,,13\r\n"
                                 "Zeta,Negative stock,-2,1,3,4,12\r\n"
                                 "Zeta,Ordered in twelves,3,5,12,0.5,6\r\n"
                                 "Zeta,Total,,,,,18\r\n"
                                 ",Fractional minimum,0.5,0.75,0.25,10,2.5\r\n"
                                 "No vendor,Total,,,,,2.5\r\n"
                                 "All vendors,Total,,,,,33.5\r\n"));
}

QTEST_MAIN(TestReorderReport)
#include "tst_reorderreport.moc"
