/*
 * Exercises the import engine end to end: CheckImportFile reads a CSV file against an
 * ImportMapping and reports its problems, preview and detected format without writing, while
 * WriteImport writes items or companies and returns an ImportSummary or throws DataError. Before
 * each test, init logs a user in, empties the backup folder and connects to a file database, or to
 * a server database for data tags starting with "server"; cleanup disconnects. Snapshot captures
 * every table an import may touch, so a test can show that a refused, failed or cancelled import
 * changed nothing. Fixed options (C locale, a fixed import day, the test backup folder) keep the
 * expected values repeatable.
 */
#include "ServerTestDatabase.h"
#include "ImportFixture.h"
#include "TestHome.h"

#include "data/ConnectionString.h"
#include "data/CsvWriter.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/SqliteConnection.h"
#include "data/StockFigures.h"
#include "data/ZipArchive.h"
#include "importing/ImportEngine.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ImportFixture;

namespace {

// Gives the text that problems_data uses for each kind in its expected strings.
QString KindName(ImportProblemKind kind)
{
    switch (kind) {
    case ImportProblemKind::NotANumber:
        return QStringLiteral("NotANumber");
    case ImportProblemKind::EmptyName:
        return QStringLiteral("EmptyName");
    case ImportProblemKind::TooLong:
        return QStringLiteral("TooLong");
    case ImportProblemKind::NotADate:
        return QStringLiteral("NotADate");
    case ImportProblemKind::DuplicateBarCode:
        return QStringLiteral("DuplicateBarCode");
    }
    // Reached only for a value outside the listed enumerators; the empty text then fails the
    // comparison in problems.
    return QString();
}

// What an import may touch, every row in key order.
QStringList Snapshot()
{
    QStringList all;
    // Each entry is "table|key column"; ordering by the key lets two snapshots compare equal
    // whenever the contents match, whatever order the rows are stored in.
    const QStringList tables{"Material|PKey",        "MaterialAction|PKey",   "MaterialGroup|GroupID",
                             "MaterialType|GroupID", "Manufacturer|GroupID",  "Location|GroupID",
                             "Company|PKey",         "CompanyGroup|GroupID",  "CompanyType|GroupID",
                             "ItemMinimum|MatKey",   "StockTotal|MaterialKey"};
    for (const QString &entry : tables) {
        const QStringList parts = entry.split('|');
        // The table name goes in ahead of its rows, so a row that moves from one table to another
        // still shows as a difference.
        all << parts[0] << Rows(QStringLiteral("select * from %1 order by %2").arg(parts[0], parts[1]));
    }
    return all;
}

// Seeds the database for a test; qFatal stops the whole run rather than letting a test go on
// against a half-seeded database.
void Execute(const QString &sql)
{
    if (!ExecuteStatement(sql))
        qFatal("statement failed: %s", qPrintable(sql));
}

// Builds the mapping that automatic detection would give, from the header SampleImportFile reads
// using the C locale; the kind defaults to items.
ImportMapping MappingOf(const QString &path, ImportKind kind = ImportKind::Items)
{
    const ImportFileSample sample = SampleImportFile(path, {}, QLocale::c());
    return ImportMapping(kind, sample.header);
}

// Writes a header and count rows named "Item i" with bar code 100000 + i, cost 1.5, quantity 2 and
// location Store:Shelf; for example, count 3 gives bar codes 100001 to 100003.
QByteArray ManyItems(int count)
{
    QByteArray csv = "Name,Bar code,Cost,Qty,Location\n";
    for (int i = 1; i <= count; ++i)
        csv += QStringLiteral("Item %1,%2,1.5,2,Store:Shelf\n").arg(i).arg(100000 + i).toUtf8();
    return csv;
}

} // namespace

class TestImportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void problems_data();
    void problems();
    void previewShowsRowsAsStored();
    void unreadableFilesAndMappings_data();
    void unreadableFilesAndMappings();
    void matching_data();
    void matching();
    void companies();
    void cataloguesVendorsAndOpeningStock();
    void allOrNothing_data();
    void allOrNothing();
    void backupBeforeWriting();
    void problemsSavedAsCsv();

private:
    ImportOptions options() const;

    // The connection each test runs against; it is opened in init and closed in cleanup.
    TestEngine m_engine;
    // Backup folder under the test home; init empties it, so the only archives in it are those the
    // current test makes.
    QString m_backups;
};

void TestImportEngine::init()
{
    CurrentUser.LoggedIn = true;
    CurrentUser.UserKey = 1;
    m_backups = TestHome::path(QStringLiteral("backups"));
    QDir(m_backups).removeRecursively();
    // Tests with no data rows have an empty tag, so they always run on the file database.
    const bool server = QByteArray(QTest::currentDataTag()).startsWith("server");
    if (server && !ServerTestDatabase::configured())
        QSKIP("No PostgreSQL test cluster: STOCKLANE_PG_HOST is unset (./test.sh starts one).");
    // The database is named stock.mdb, and backupBeforeWriting expects that name as the archive's
    // only entry.
    m_engine.connect(server, QStringLiteral("stock.mdb"));
}

void TestImportEngine::cleanup()
{
    m_engine.disconnect();
}

ImportOptions TestImportEngine::options() const
{
    ImportOptions options;
    // With the C locale the decimal mark is a point unless the file's separator or a test says
    // otherwise.
    options.locale = QLocale::c();
    // A fixed day makes the dates of the receivings predictable; cataloguesVendorsAndOpeningStock
    // expects midnight of this day.
    options.importDay = QDate(2024, 5, 6);
    options.backupFolder = m_backups;
    return options;
}

void TestImportEngine::problems_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("expected"); // row|line|column|kind

    // 256 characters, one more than the 255 that the "name longer than its column" row accepts.
    const QByteArray longName = QByteArray(256, 'n');
    QTest::newRow("not a number") << QByteArray("Name,Cost\nBolt,12x\nNut,1.5\n")
                                  << QStringList{"1|2|Cost|NotANumber"};
    // The cell is quoted, so its comma is not a separator; with a comma separator and the C locale
    // the mark is a point, so "12,5" is not a number.
    QTest::newRow("a decimal comma in a comma file")
        << QByteArray("Name,Price\nBolt,\"12,5\"\n") << QStringList{"1|2|Price|NotANumber"};
    // A name made only of spaces counts as empty, just like an empty cell.
    QTest::newRow("empty names") << QByteArray("Name,Cost\n,2\n\"  \",3\nNut,1\n")
                                 << QStringList{"1|2|Name|EmptyName", "2|3|Name|EmptyName"};
    QTest::newRow("name longer than its column")
        << QByteArray("Item Name\n" + QByteArray(255, 'n') + "\n" + longName + "\n")
        << QStringList{"2|3|Item Name|TooLong"};
    // A vendor name of 60 characters fits and one of 61 does not.
    QTest::newRow("vendor longer than a company's name")
        << QByteArray("Name,Supplier\nBolt," + QByteArray(60, 'v') + "\nNut," + QByteArray(61, 'v') + "\n")
        << QStringList{"2|3|Supplier|TooLong"};
    QTest::newRow("a category level longer than a name")
        << QByteArray("Name,Category\nBolt,Tools:" + longName + "\n") << QStringList{"1|2|Category|TooLong"};
    QTest::newRow("notes are long text")
        << QByteArray("Name,Notes\nBolt," + QByteArray(5000, 'x') + "\n") << QStringList{};
    // An impossible calendar day and free text both fail, while a real day passes.
    QTest::newRow("not a date") << QByteArray("Name,Warranty\nBolt,2024-02-30\nNut,2024-02-28\nWasher,soon\n")
                                << QStringList{"1|2|Warranty|NotADate", "3|4|Warranty|NotADate"};
    // Bar codes are compared after trimming and without regard to case: " 123 " repeats "123" and
    // "ABC" repeats "abc". Only the later occurrence is flagged.
    QTest::newRow("duplicate bar code")
        << QByteArray("Name,EAN\nA,123\nB,456\nC, 123 \nD,abc\nE,ABC\n")
        << QStringList{"3|4|EAN|DuplicateBarCode", "5|6|EAN|DuplicateBarCode"};
    QTest::newRow("rows and lines apart")
        << QByteArray("Name,Cost,Notes\nBolt,x,\"two\nlines\"\n,y,\n")
        << QStringList{"1|2|Cost|NotANumber", "2|4|Cost|NotANumber", "2|4|Name|EmptyName"};
    // A semicolon file uses a comma mark, so "1.234,50" is a grouped number; an
    // apostrophe-prefixed cell and empty cells raise nothing.
    QTest::newRow("a sound file") << QByteArray("Name;Cost;Size;Minimum\nBolt;1.234,50;'-10;2\nNut;;;\n")
                                  << QStringList{};
}

// Every problem is found with its row, its line and the column's own header.
void TestImportEngine::problems()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, expected);
    const QString path = CsvFile(csv);
    const ImportCheck check = CheckImportFile(path, MappingOf(path), options());
    QCOMPARE(check.fileError, CsvError::None);
    QVERIFY(check.mappingError.isEmpty());
    QStringList found;
    for (const ImportProblem &problem : check.problems) {
        found << QStringLiteral("%1|%2|%3|%4")
                     .arg(problem.row)
                     .arg(problem.line)
                     .arg(problem.column, KindName(problem.kind));
        // Every problem carries a readable reason, which problemsSavedAsCsv writes out.
        QVERIFY(!problem.reason.isEmpty());
    }
    QCOMPARE(found, expected);
    QCOMPARE(check.problemCount, qint64(expected.size()));
    // Without skipping problem rows, an import is allowed only when no problem was found.
    QCOMPARE(check.canImport(false), expected.isEmpty());
    // rowsWithProblems counts distinct rows: "rows and lines apart" has three problems on two
    // rows, which gives 2.
    QSet<QString> rows;
    for (const QString &problem : expected)
        rows << problem.section('|', 0, 0);
    QCOMPARE(check.rowsWithProblems, qint64(rows.size()));
}

void TestImportEngine::previewShowsRowsAsStored()
{
    // "Shelf life" maps to no field, so the preview lists only five fields.
    const QString path = CsvFile("Name;Cost;Category;Size;Warranty;Shelf life\n"
                                 "Bolt;1.234,50;Tools : Hand tools;'-10;2024-03-01;3 years\n"
                                 "Nut;x;;;;\n"
                                 "Washer;2;;;;\n");
    ImportOptions options = this->options();
    options.locale = QLocale(QLocale::German, QLocale::Germany);
    // The final 2 caps the preview at two rows, while rowCount still counts all three data rows.
    const ImportCheck check = CheckImportFile(path, MappingOf(path), options, 2);
    // The separator is detected as ';', and for a semicolon file the mark is ',' whatever the
    // locale.
    QCOMPARE(check.separator, QChar(';'));
    QCOMPARE(check.decimalMark, QChar(','));
    QCOMPARE(check.rowCount, 3);
    QCOMPARE(check.preview.fields,
             (QList<ImportField>{ImportField::ItemName, ImportField::Cost, ImportField::CategoryPath,
                                 ImportField::Size, ImportField::Warranty}));
    QCOMPARE(check.preview.rows.size(), 2);
    const ImportPreview::Row &first = check.preview.rows[0];
    // Spaces around ':' in the category are trimmed, the leading apostrophe is dropped from the
    // size, and the warranty becomes a QDate.
    QCOMPARE(first.values,
             (QList<QVariant>{QStringLiteral("Bolt"), 1234.5, QStringLiteral("Tools:Hand tools"),
                              QStringLiteral("-10"), QDate(2024, 3, 1)}));
    QVERIFY(!first.hasProblem);
    QVERIFY(check.preview.rows[1].hasProblem);
    // Nut's cost "x" is a problem, so the preview holds a null value for it.
    QVERIFY(check.preview.rows[1].values[1].isNull());
    // Preview text uses the user's locale: 1234.5 shows as "1234,5" in German, with no grouping.
    QCOMPARE(ImportPreviewText(first.values[1], options.locale), QStringLiteral("1234,5"));
    QVERIFY(!check.canImport(false));
    // Skipping problem rows lets the same file import.
    QVERIFY(check.canImport(true));
}

void TestImportEngine::unreadableFilesAndMappings_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<bool>("fileError");
    // Each of the first six rows fails as a whole file, so its header list stays empty.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << true;
    QTest::newRow("header only") << QByteArray("Name,Cost\n") << QStringList{} << true;
    // The explicit length of 9 keeps the embedded NUL byte and the bytes after it, which a plain
    // char-pointer constructor would cut off at the NUL.
    QTest::newRow("binary") << QByteArray("Name\n\x01\x00\x02\x03", 9) << QStringList{} << true;
    QTest::newRow("unclosed quote in the last row")
        << QByteArray("Name,Cost\nBolt,1\n\"Nut,2\n") << QStringList{} << true;
    // 9999 commas make 10,000 cells on one line.
    QTest::newRow("a line of 10,000 cells")
        << QByteArray("Name,Cost\nBolt,1\n" + QByteArray(9999, ',') + "\n") << QStringList{} << true;
    // 1 << 20 bytes make a single cell of 1 MiB.
    QTest::newRow("a 1 MB cell") << QByteArray("Name,Cost\nBolt,1\n" + QByteArray(1 << 20, 'x') + ",2\n")
                                 << QStringList{} << true;
    // A readable file whose header has no name column fails with a mapping error instead of a file
    // error.
    QTest::newRow("no name column") << QByteArray("Cost,Price\n1,2\n") << QStringList{"Cost", "Price"}
                                    << false;
}

// A file that cannot be read, or whose columns hold no name, is refused with
// one message and writes nothing.
void TestImportEngine::unreadableFilesAndMappings()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, header);
    QFETCH(bool, fileError);
    const QString path = CsvFile(csv);
    // The mapping comes from the given header rather than from sampling, because a broken file may
    // yield no header at all.
    const ImportMapping mapping(ImportKind::Items, header);
    const ImportCheck check = CheckImportFile(path, mapping, options());
    QCOMPARE(check.fileError != CsvError::None, fileError);
    QCOMPARE(!check.fileErrorText.isEmpty(), fileError);
    if (!fileError)
        QVERIFY(!check.mappingError.isEmpty());
    // Not even skipping problem rows makes such a file importable.
    QVERIFY(!check.canImport(true));
    const QStringList before = Snapshot();
    // WriteImport refuses by throwing DataError, and the second snapshot shows that nothing was
    // written.
    QVERIFY_THROWS_EXCEPTION(DataError, WriteImport(path, mapping, options()));
    QCOMPARE(Snapshot(), before);
}

void TestImportEngine::matching_data()
{
    QTest::addColumn<ExistingRecords>("existing");
    QTest::addColumn<QList<qint64>>("counts"); // added, updated, skipped
    QTest::addColumn<QStringList>("items");    // name|bar code|cost|unit, by name

    // Each case is added twice, and the second copy's "server: " tag makes init use the server
    // database.
    for (const QString engine : {"file", "server"}) {
        const QString tag = engine == "file" ? QString() : QStringLiteral("server: ");
        // Bolt M8 matches Bolt by bar code 111 and renames it, keeping cost 1 because its cell is
        // empty and pcs because Unit is unmapped. Nut matches by name and takes cost 6. Washer is
        // new, giving 1 added and 2 updated.
        QTest::newRow(qPrintable(tag + "update"))
            << ExistingRecords::Update << QList<qint64>{1, 2, 0}
            << QStringList{"Bolt M8|111|1|pcs", "Nut||6|", "Washer||7|"};
        // Matched items are left untouched, and only Washer is added.
        QTest::newRow(qPrintable(tag + "skip")) << ExistingRecords::Skip << QList<qint64>{1, 0, 2}
                                                << QStringList{"Bolt|111|1|pcs", "Nut||2|", "Washer||7|"};
        // No matching is done: three new rows appear, including a second bar code 111 and a second
        // Nut, and Bolt M8's empty cost is stored as 0.
        QTest::newRow(qPrintable(tag + "add"))
            << ExistingRecords::Add << QList<qint64>{3, 0, 0}
            << QStringList{"Bolt|111|1|pcs", "Bolt M8|111|0|", "Nut||2|", "Nut||6|", "Washer||7|"};
    }
}

// An item is matched by its bar code, else by its name; an empty cell keeps
// what an updated item had, an unmapped column too.
void TestImportEngine::matching()
{
    QFETCH(ExistingRecords, existing);
    QFETCH(QList<qint64>, counts);
    QFETCH(QStringList, items);
    // The first item has a bar code and a unit, and the second has neither, so it can only match
    // by name.
    Execute("insert into Material (MaterialName, BarCode, Cost, MUnit) values ('Bolt', '111', 1, 'pcs')");
    Execute("insert into Material (MaterialName, BarCode, Cost, MUnit) values ('Nut', '', 2, '')");
    const QString path = CsvFile("Name,Bar code,Cost\nBolt M8,111,\nNut,,6\nWasher,,7\n");
    ImportOptions options = this->options();
    options.existing = existing;
    const ImportSummary summary = WriteImport(path, MappingOf(path), options);
    QCOMPARE((QList<qint64>{summary.added, summary.updated, summary.skipped}), counts);
    // Ordering by name, then key, places duplicate names in insertion order, as the "add" case
    // expects.
    QCOMPARE(Rows("select MaterialName, BarCode, Cost, MUnit from Material order by MaterialName, PKey"),
             items);
}

void TestImportEngine::companies()
{
    // The existing company has a full name and a city that the file does not map, so both must
    // survive the update.
    Execute("insert into Company (CompanyName, FullName, Phone1, BillingCity) values "
            "('Acme', 'Acme Ltd', '555', 'Oslo')");
    const QString path = CsvFile("Company Name,Phone,Category,Type,Credit Limit\n"
                                 "Acme,556,Suppliers:Metal,Wholesale,\n"
                                 "Bolt & Co,557,Suppliers:Metal,Wholesale,1000\n");
    // The options carry the companies kind as well as the mapping.
    const ImportSummary summary = WriteImport(path, MappingOf(path, ImportKind::Companies), [this] {
        ImportOptions options = this->options();
        options.kind = ImportKind::Companies;
        return options;
    }());
    // The existing company is matched by name and updated, and Bolt & Co is added.
    QCOMPARE(summary.added, 1);
    QCOMPARE(summary.updated, 1);
    // Both rows share one category path and one type, so each catalogue is created only once.
    QCOMPARE(summary.cataloguesCreated, 3); // Suppliers, Metal, Wholesale
    // The updated company keeps its full name and city, takes the new phone number, and keeps an
    // empty credit limit, because an empty cell changes nothing.
    QCOMPARE(
        Rows(
            "select c.CompanyName, c.FullName, c.Phone1, c.BillingCity, c.CreditLimit, g.GroupName, "
            "p.GroupName, t.GroupName from Company c left join CompanyGroup g on g.GroupID = c.Categories "
            "left join CompanyGroup p on p.GroupID = g.Parent left join CompanyType t on t.GroupID = c.CType "
            "order by c.PKey"),
        (QStringList{"Acme|Acme Ltd|556|Oslo||Metal|Suppliers|Wholesale",
                     "Bolt & Co||557||1000|Metal|Suppliers|Wholesale"}));
}

// Paths make the levels they lack, a vendor unknown by name becomes a
// company, and an opening quantity comes in as a receiving whose stock the
// figures show.
void TestImportEngine::cataloguesVendorsAndOpeningStock()
{
    // A top-level Tools group exists before the import, so paths starting with Tools reuse it.
    Execute("insert into MaterialGroup (GroupName, Parent) values ('Tools', 0)");
    Execute("insert into Company (CompanyName, FullName) values ('Acme', 'Acme')");
    // The vendor "acme" differs from the stored name only in case, and NewCo is named twice.
    const QString path = CsvFile("Name,Category,Supplier,Cost,Qty,Location,Min,Reorder quantity,Type,Brand\n"
                                 "Hammer,Tools:Hand tools:Hammers,acme,10,5,Store:Shelf 2,2,10,Hand,Stanley\n"
                                 "Drill,tools : Drills,NewCo,50,2.5,Store:Shelf 2,,,Power,\n"
                                 "Saw,Tools:Hand tools,,8,0,,1,,hand,\n"
                                 "Chisel,Hand tools,NewCo,3,4,,,,,\n");
    const ImportSummary summary = WriteImport(path, MappingOf(path), options());
    QCOMPARE(summary.added, 4);
    // Hand tools, Hammers, Drills, a top-level Hand tools; Store, Shelf 2; Hand, Power; Stanley.
    QCOMPARE(summary.cataloguesCreated, 9);
    // NewCo becomes one new company although it appears on two rows, and "acme" matches the
    // existing company regardless of case.
    QCOMPARE(summary.companiesCreated, 1);
    // Saw has quantity 0, so only three of the four items get a receiving.
    QCOMPARE(summary.receivings, 3);

    // "tools : Drills" reuses Tools despite case and spacing, while a bare "Hand tools" is a
    // top-level path and makes a second group with parent 0.
    QCOMPARE(Rows("select g.GroupName, g.Parent from MaterialGroup g order by g.GroupID"),
             (QStringList{"Tools|0", "Hand tools|1", "Hammers|2", "Drills|1", "Hand tools|0"}));
    // The Store:Shelf 2 location is created once and shared by Hammer and Drill.
    QCOMPARE(Rows("select GroupName, Parent, Fullname from Location order by GroupID"),
             (QStringList{"Store|0|Store", "Shelf 2|1|Shelf 2"}));
    QCOMPARE(Rows("select CompanyName, Categories from Company order by PKey"),
             (QStringList{"Acme|0", "NewCo|1"}));
    // The type "hand" reuses Hand regardless of case, and Chisel falls into the top-level Hand
    // tools.
    QCOMPARE(
        Rows(
            "select m.MaterialName, g.GroupName, t.GroupName, f.GroupName, c.CompanyName from Material m "
            "left join MaterialGroup g on g.GroupID = m.Categories left join MaterialType t on t.GroupID = "
            "m.CType "
            "left join Manufacturer f on f.GroupID = m.Manufacturer left join Company c on c.PKey = m.Vendor "
            "order by m.PKey"),
        (QStringList{"Hammer|Hammers|Hand|Stanley|Acme", "Drill|Drills|Power||NewCo", "Saw|Hand tools|Hand||",
                     "Chisel|Hand tools|||NewCo"}));
    // Each receiving is dated the import day and takes its quantity from Qty, its price from Cost,
    // its company from the vendor and its target from the opening location; Chisel had no
    // location, so no location name is joined.
    QCOMPARE(
        Rows("select m.MaterialName, a.TypeAct, a.DateAct, a.Quantity, a.Price, c.CompanyName, "
             "a.FromLocation, "
             "l.GroupName from MaterialAction a join Material m on m.PKey = a.MaterialKey "
             "left join Company c on c.PKey = a.Company left join Location l on l.GroupID = a.ToLocation "
             "order by a.PKey"),
        (QStringList{"Hammer|0|2024-05-06T00:00:00|5|10|Acme|0|Shelf 2",
                     "Drill|0|2024-05-06T00:00:00|2.5|50|NewCo|0|Shelf 2",
                     "Chisel|0|2024-05-06T00:00:00|4|3|NewCo|0|"}));
    // Saw has no receiving, so its on-hand quantity is empty rather than 0.
    QCOMPARE(Rows("select m.MaterialName, o.SumQuantity from MaterialOnHand o join Material m on m.PKey = "
                  "o.MaterialKey "
                  "order by m.PKey"),
             (QStringList{"Hammer|5", "Drill|2.5", "Saw|", "Chisel|4"}));
    // Minimum rows exist only for items that give a minimum or an order quantity, and Saw's order
    // quantity stays empty.
    QCOMPARE(Rows("select m.MaterialName, i.Minimum, i.OrderQuantity from ItemMinimum i join Material m on "
                  "m.PKey = i.MatKey order by m.PKey"),
             (QStringList{"Hammer|2|10", "Saw|1|"}));
    // On the file database, the stored stock figures are checked against the actions; any
    // difference fails with the report's reason and differences.
    if (!m_engine.server()) {
        SqliteConnection connection(ParseConnectionString(ConnectionString()).dataSource,
                                    SqliteConnection::StockUpkeep::Leave);
        const StockFigures::CheckReport report = StockFigures::Check(connection);
        QVERIFY2(report.clean(), qPrintable(report.reason + report.differences.join('\n')));
    }
}

void TestImportEngine::allOrNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("cancelAt"); // progress reports before Cancel; -1 never

    for (const QString engine : {"file", "server"}) {
        const QString tag = engine == "file" ? QString() : QStringLiteral("server: ");
        // The last row has cost "x", a problem that appears only after 600 good rows.
        QTest::newRow(qPrintable(tag + "a problem in the last row")) << ManyItems(600) + "Bad,1,x,1,\n" << -1;
        // The unclosed quote makes the file unreadable at its very end.
        QTest::newRow(qPrintable(tag + "a broken last row")) << ManyItems(600) + "\"Bad,1,1,1,\n" << -1;
        // With cancelAt 1, the callback cancels on the first writing report.
        QTest::newRow(qPrintable(tag + "Cancel half-way")) << ManyItems(600) << 1;
    }
}

// A failure or Cancel after hundreds of rows leaves every table as it was.
void TestImportEngine::allOrNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, cancelAt);
    // Item 3 already exists with bar code 100003, so the import updates it rather than adding it.
    Execute("insert into Material (MaterialName, BarCode, Cost) values ('Item 3', '100003', 9)");
    Execute("insert into Location (GroupName, Parent) values ('Store', 0)");
    const QStringList before = Snapshot();
    const QString database = ParseConnectionString(ConnectionString()).dataSource;
    QByteArray fileBefore;
    // Connections are closed so the file on disk is complete before its bytes are copied for the
    // comparison afterwards.
    if (!m_engine.server()) {
        CloseDatabaseConnections();
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        fileBefore = file.readAll();
    }

    const QString path = CsvFile(csv);
    int reports = 0;
    // Returning false cancels the import; reports from steps other than writing always let it go
    // on.
    const ImportProgress progress = [&](ImportStep step, qint64 done, qint64 total) {
        if (step != ImportStep::Writing)
            return true;
        // QVERIFY returns from its enclosing function, so it sits in a void lambda, since the
        // callback itself must return bool.
        [&] { QVERIFY(done >= 0 && done <= total); }();
        // For cancelAt 1, the first writing report makes reports 1, which is not below 1, so the
        // import is cancelled.
        return cancelAt < 0 || ++reports < cancelAt;
    };
    if (cancelAt < 0) {
        QVERIFY_THROWS_EXCEPTION(DataError, WriteImport(path, MappingOf(path), options(), progress));
    } else {
        const ImportSummary summary = WriteImport(path, MappingOf(path), options(), progress);
        QVERIFY(summary.cancelled);
        QCOMPARE(summary.added, 0);
    }
    // Both the tables and, on the file database, the raw file bytes must be unchanged.
    QCOMPARE(Snapshot(), before);
    if (!m_engine.server()) {
        CloseDatabaseConnections();
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == fileBefore);
    }

    // The same file with its bad rows skipped goes in whole but for them.
    if (cancelAt < 0 && csv.endsWith("x,1,\n")) {
        ImportOptions options = this->options();
        options.skipRowsWithProblems = true;
        const ImportSummary summary = WriteImport(path, MappingOf(path), options);
        // 599 of the 600 rows are added and Item 3 is updated; the updated item gets no receiving,
        // so there are 599 actions of quantity 2, which sum to 1198.
        QCOMPARE(summary.added, 599);
        QCOMPARE(summary.updated, 1);
        QCOMPARE(summary.skippedProblems, 1);
        QCOMPARE(Rows("select count(*), sum(Quantity) from MaterialAction"), QStringList{"599|1198"});
    }
}

// The archive named in the summary holds the database as it was before the
// import, under the database's own name, in the folder File > Backup used last.
void TestImportEngine::backupBeforeWriting()
{
    Execute("insert into Material (MaterialName) values ('Old')");
    const QString path = CsvFile("Name\nNew 1\nNew 2\n");
    // Stands in for the archive that File > Backup wrote last, placed in its own subfolder.
    const QString lastArchive = QDir(m_backups).filePath(QStringLiteral("last/C_tallybok.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(lastArchive).path()));
    // The setting stores the archive's path in quotes, and ImportBackupFolder derives the folder
    // from it.
    QVERIFY(WriteSetting(SettingsFilePath(), "ProjectMain", "DatabaseC", "'" + lastArchive + "'"));
    QCOMPARE(ImportBackupFolder(), QFileInfo(lastArchive).absolutePath());

    ImportOptions options = this->options();
    // With no backup folder in the options, WriteImport falls back to ImportBackupFolder.
    options.backupFolder.clear();
    const ImportSummary summary = WriteImport(path, MappingOf(path), options);
    QCOMPARE(summary.added, 2);
    QCOMPARE(QFileInfo(summary.backupFile).absolutePath(), QFileInfo(lastArchive).absolutePath());
    QVERIFY(QFileInfo(summary.backupFile).fileName().startsWith("stock-before-import-"));
    // The summary text shows the backup's path to the user.
    QVERIFY(ImportSummaryText(summary).contains(summary.backupFile));

    ZipArchive archive(summary.backupFile, ZipArchive::Mode::Read);
    QCOMPARE(archive.entryNames(), QStringList{"stock.mdb"});
    QTemporaryDir folder;
    archive.extractAll(folder.path());
    const QString databaseBefore = ConnectionString();
    // Pointing the connection at the extracted copy shows that the archive holds only the row that
    // existed before the import.
    SetConnectionString(BuildConnectionString("1", folder.filePath("stock.mdb"), {}, {}, {}));
    QCOMPARE(Rows("select MaterialName from Material"), QStringList{"Old"});
    SetConnectionString(databaseBefore);
    // After switching back, the live database holds Old and the two new items.
    QCOMPARE(Rows("select count(*) from Material"), QStringList{"3"});
}

void TestImportEngine::problemsSavedAsCsv()
{
    // The quoted "1,x" is one cell, and its comma must be quoted again on output.
    const QString path = CsvFile("Name,Cost\nBolt,\"1,x\"\n");
    const ImportCheck check = CheckImportFile(path, MappingOf(path), options());
    QCOMPARE(check.problems.size(), 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    WriteImportProblems(check.problems, writer);
    // The problem file has only row, column and reason columns, ends lines with CRLF and quotes a
    // cell that contains the separator.
    QCOMPARE(buffer.data(), QByteArray("Row,Column,Reason\r\n1,Cost,\"'1,x' is not a number\"\r\n"));
}

QTEST_GUILESS_MAIN(TestImportEngine)
#include "tst_importengine.moc"
