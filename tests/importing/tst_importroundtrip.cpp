// An item list exported to CSV as the list window does and imported into an
// empty database gives the same items, catalogues, vendors and on-hand totals.

#include "ScriptedPrompts.h"
#include "ImportFixture.h"
#include "TestHome.h"

#include "data/ConnectionString.h"
#include "data/CsvWriter.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "importing/ImportEngine.h"
#include "lists/CategoryPaths.h"
#include "lists/ListGrid.h"
#include "lists/ListTree.h"
#include "lists/ListViews.h"
#include "lists/PersonListF.h"
#include "shell/GridExport.h"

#include <QFile>
#include <QTest>

using namespace ImportFixture;

namespace {

// Aborts the whole run with qFatal instead of recording a failure, so no later comparison ever
// runs against a half-seeded database.
void Execute(const QString &sql)
{
    if (!ExecuteStatement(sql))
        qFatal("statement failed: %s", qPrintable(sql));
}

// Takes max(key) as the key of the row just inserted, so it relies on each insert getting a key
// above every earlier one; ToLong turns the single value into the key.
qint32 LastKey(const QString &table, const QString &key)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select max(%1) from %2").arg(key, table));
    return ToLong(records.value(0));
}

// Works for any of the group tables (MaterialGroup, MaterialType, Location). A parent of 0 makes a
// top-level group, and the name goes through QuoteSql before it is placed between quotes.
qint32 AddGroup(const QString &table, const QString &name, qint32 parent = 0)
{
    Execute(QStringLiteral("insert into %1 (GroupName, Parent) values ('%2', %3)")
                .arg(table, QuoteSql(name))
                .arg(parent));
    return LastKey(table, QStringLiteral("GroupID"));
}

// Everything the round trip keeps, by item name.
QStringList Catalogue()
{
    QList<CategoryEntry> entries;
    // Each row comes back as one string of columns joined by '|', so it is split back into id,
    // name and parent.
    for (const QString &row : Rows("select GroupID, GroupName, Parent from MaterialGroup")) {
        const QStringList values = row.split('|');
        entries.append({values[0].toInt(), values[1], values[2].toInt()});
    }
    // Maps every group id to its colon-joined path, for example "Tools:Hand tools:Hammers".
    const QHash<qint32, QString> paths = CategoryPaths(entries);
    QStringList all;
    // Ordered by name so the list does not depend on key order. The left joins keep items without
    // a type, vendor or on-hand row, such as "Loose", whose keys are 0.
    for (const QString &row :
         Rows("select m.MaterialName, m.MUnit, m.Cost, m.SalesPrice, m.BarCode, m.MaterialLabel, "
              "m.MaterialID, "
              "t.GroupName, c.CompanyName, l.SumQuantity, m.Categories from Material m "
              "left join MaterialType t on t.GroupID = m.CType left join Company c on c.PKey = m.Vendor "
              "left join MaterialList l on l.PKey = m.PKey order by m.MaterialName")) {
        QStringList values = row.split('|');
        // The last column is the category key, which differs between the source and target
        // databases, so it is replaced by its path. A key with no entry, such as 0, gives a
        // default-constructed QString.
        values.last() = paths.value(values.last().toInt());
        all << values.join('|');
    }
    // Lists the paths of all groups, used or not, so a category such as "Garden" that no item has
    // must still come back. It is sorted because QHash order is unspecified.
    QStringList categories = paths.values();
    categories.sort();
    all << "categories: " + categories.join(", ");
    all << "vendors: " + Rows("select CompanyName from Company order by CompanyName").join(", ");
    return all;
}

} // namespace

// Two checks: CategoryPaths on its own, and the full export and import, run once for each CSV
// form.
class TestImportRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void categoryPaths_data();
    void categoryPaths();
    void exportedListComesBack_data();
    void exportedListComesBack();
};

void TestImportRoundTrip::categoryPaths_data()
{
    QTest::addColumn<QList<CategoryEntry>>("entries");
    QTest::addColumn<QStringList>("paths"); // by id
    QTest::newRow("nested") << QList<CategoryEntry>{{1, "Tools", 0}, {2, "Hand", 1}, {3, "Hammers", 2}}
                            << QStringList{"Tools", "Tools:Hand", "Tools:Hand:Hammers"};
    // A parent id with no entry ends the walk, so "Tools", with parent 9, stays a root.
    QTest::newRow("parent missing") << QList<CategoryEntry>{{1, "Tools", 9}, {2, "Hand", 1}}
                                    << QStringList{"Tools", "Tools:Hand"};
    // The walk stops when an id repeats. Entry 1 goes A, then its parent 2 (B), then back to 1,
    // giving "B:A"; entry 2 gives "A:B"; a group that is its own parent gives just its name.
    QTest::newRow("loop of parents") << QList<CategoryEntry>{{1, "A", 2}, {2, "B", 1}, {3, "Own", 3}}
                                     << QStringList{"B:A", "A:B", "Own"};
}

void TestImportRoundTrip::categoryPaths()
{
    QFETCH(QList<CategoryEntry>, entries);
    QFETCH(QStringList, paths);
    const QHash<qint32, QString> found = CategoryPaths(entries);
    // Built by walking the entries in order, because the expected paths are listed in that order
    // and the hash has none.
    QStringList byId;
    for (const CategoryEntry &entry : entries)
        byId << found.value(entry.id);
    QCOMPARE(byId, paths);
}

void TestImportRoundTrip::exportedListComesBack_data()
{
    QTest::addColumn<bool>("spreadsheet"); // the export's spreadsheet form of a German locale
    QTest::newRow("machine form") << false;
    QTest::newRow("spreadsheet form, decimal comma") << true;
}

void TestImportRoundTrip::exportedListComesBack()
{
    QFETCH(bool, spreadsheet);
    ScriptedPrompts prompts;
    CurrentUser.LoggedIn = true;
    // Starts without a settings file left over from an earlier run.
    QFile::remove(TestHome::path("stocklan.ini"));
    SetConnectionString(BuildConnectionString("1", TestHome::copyTemplate("source.mdb"), {}, {}, {}));

    // Nested categories with a name on two levels, vendors (one that reads
    // like a formula), texts with separators, quotes and a leading minus.
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    // "Tools" is used again under "Garden", so only full paths, not names, keep the two categories
    // apart after the import.
    const qint32 hand = AddGroup("MaterialGroup", "Hand tools", tools);
    const qint32 hammers = AddGroup("MaterialGroup", "Hammers", hand);
    const qint32 garden = AddGroup("MaterialGroup", "Garden");
    const qint32 gardenTools = AddGroup("MaterialGroup", "Tools", garden);
    const qint32 type = AddGroup("MaterialType", "Hand");
    const qint32 store = AddGroup("Location", "Store");
    const qint32 yard = AddGroup("Location", "Yard");
    Execute("insert into Company (CompanyName, FullName) values ('Acme', 'Acme Ltd')");
    const qint32 acme = LastKey("Company", "PKey");
    // A company name beginning with '=' must be written to the CSV with a leading apostrophe, as
    // checked after the export.
    Execute("insert into Company (CompanyName, FullName) values ('=Formula Co', '')");
    const qint32 formula = LastKey("Company", "PKey");
    // The values are pasted into the statement unquoted, so callers quote texts themselves.
    // Returns the new item's PKey.
    const auto item = [](const QString &values) {
        Execute("insert into Material (MaterialName, MUnit, Cost, SalesPrice, BarCode, MaterialLabel, "
                "MaterialID, "
                "CType, Vendor, Categories) values (" +
                values + ")");
        return LastKey("Material", "PKey");
    };
    // Arguments are the item key, the movement kind, a signed quantity, and the from and to
    // locations. Price and date are fixed, since only the on-hand totals matter here.
    const auto move = [](qint32 itemKey, int kind, double quantity, qint32 from, qint32 to) {
        Execute(
            QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, "
                           "FromLocation, ToLocation) values (%1, %2, '2024-01-02 00:00:00', %3, 1, %4, %5)")
                .arg(itemKey)
                .arg(kind)
                .arg(quantity)
                .arg(from)
                .arg(to));
    };
    // The label holds a comma and double quotes, and the reference '-H1' starts with a minus, so
    // the CSV writer has to quote or guard these and the importer has to restore them.
    const qint32 hammer =
        item(QStringLiteral("'Hammer', 'pcs', 12.5, 20, '4006381333931', 'Claw, 16 \"oz\"', "
                            "'-H1', %1, %2, %3")
                 .arg(type)
                 .arg(acme)
                 .arg(hammers));
    // Ten received into Store, then three taken out, so the total on hand comes from more than one
    // movement.
    move(hammer, 0, 10, 0, store);
    move(hammer, 1, -3, store, 0);
    const qint32 rake =
        item(QStringLiteral("'Rake', 'pcs', 8, 11.25, '', '', '', 0, %1, %2").arg(formula).arg(gardenTools));
    move(rake, 0, 4, 0, store);
    // Kind 2 moves two rakes from Store to Yard.
    move(rake, 2, 2, store, yard);
    // The label contains a semicolon, which is the field separator of the spreadsheet form.
    const qint32 nail = item(QStringLiteral("'Nail', 'kg', 0.05, 0.1, '123', 'Steel; bright', '', %1, %2, %3")
                                 .arg(type)
                                 .arg(acme)
                                 .arg(hand));
    move(nail, 0, 1000.5, 0, yard);
    // An item with no unit, type, vendor or category checks that empty references survive the
    // round trip.
    item(QStringLiteral("'Loose', '', 0, 0, '', '', '', 0, 0, 0"));
    // Snapshot taken before the export; the imported database must produce exactly the same list.
    const QStringList source = Catalogue();

    // Every column of the item list, exported from "All items".
    QFile columns(TestHome::path("MaterialList.ini"));
    QVERIFY(columns.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Eleven column numbers, one per CRLF line.
    columns.write("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n");
    columns.close();
    const QString csv = TestHome::path("items.csv");
    const QLocale german(QLocale::German, QLocale::Germany);
    {
        PersonListF list;
        list.pbRegim = QStringLiteral("Material");
        list.resize(900, 600);
        // The window is shown and waited for so that the tree and grid are filled as they are on
        // screen.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *tree = list.findChild<ListTree *>("TreeView1");
        QTreeWidgetItem *all = tree->node(kAllItemsNodeKey);
        QVERIFY(all);
        tree->setCurrentItem(all);
        // A real click at the node's centre, on top of setCurrentItem, selects "All items" the way
        // a user would before the grid is read.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(all).center());
        auto *grid = list.findChild<ListGrid *>("DataGrid1");
        // Four rows: Hammer, Rake, Nail and Loose.
        QCOMPARE(grid->dataRowCount(), 4);
        // Writes the grid through the same export the list window uses. The default CsvFormat is
        // the machine form; the spreadsheet form follows the German locale.
        SaveCsvFile(
            csv, [grid](CsvWriter &writer) { WriteViewCsv(*grid, writer); },
            spreadsheet ? CsvFormat::spreadsheet(german) : CsvFormat());
        // Closed inside the block so the window is gone before its database connection is closed
        // and switched.
        list.close();
    }
    QFile exported(csv);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    // The category is exported as its full colon path, not as a key.
    QVERIFY2(bytes.contains("Tools:Hand tools:Hammers"), bytes.constData());
    QVERIFY2(bytes.contains("'=Formula Co"), bytes.constData());

    // Connections to the source must close before the target copy is connected.
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString("1", TestHome::copyTemplate("target.mdb"), {}, {}, {}));
    ImportOptions options;
    // The import locale must match the export form: German decimal commas for the spreadsheet
    // form, the C locale otherwise.
    options.locale = spreadsheet ? german : QLocale::c();
    options.backupFolder = TestHome::path("backups");
    const ImportFileSample sample = SampleImportFile(csv, {}, options.locale);
    QVERIFY2(sample.readable(), qPrintable(sample.errorText));
    // The mapping comes only from the header, so every exported column title must name an item
    // field.
    const ImportMapping mapping(ImportKind::Items, sample.header);
    const ImportCheck check = CheckImportFile(csv, mapping, options);
    // On failure, the message is the first problem's reason, or the file error when there are no
    // problems.
    QVERIFY2(check.canImport(false),
             qPrintable(check.problems.isEmpty() ? check.fileErrorText : check.problems.first().reason));
    const ImportSummary summary = WriteImport(csv, mapping, options);
    // All four items are new in the empty target.
    QCOMPARE(summary.added, 4);
    // The same items, paths, vendors and totals as in the source.
    QCOMPARE(Catalogue(), source);
    CloseDatabaseConnections();
}

QTEST_MAIN(TestImportRoundTrip)
#include "tst_importroundtrip.moc"
