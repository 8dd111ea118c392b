/*
 * Tests the record helper functions against a fresh copy of the stock database, set up again by
 * init() before each test. Item lookups and updates run real queries on four Material rows, and
 * DataHooks counts calls to the login function to show when a query takes place. Tree ordering,
 * creation tags, machine numbers, date numbers, list files and item data files are each checked
 * with worked values. RecordTagHooks replace the machine number, clock and random source during a
 * test, and cleanup() resets every hook so each test starts from the defaults.
 */
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordFunctions.h"
#include "data/RecordSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Limits of a signed 32-bit value, used by the rows whose tag wraps around.
constexpr qint32 kMaxLong = std::numeric_limits<qint32>::max();
constexpr qint32 kMinLong = std::numeric_limits<qint32>::min();

void Execute(const QString &sql)
{
    // The statement text is printed when it fails, naming which setup step broke.
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Groups as "key:parent:name" entries.
void InsertLocations(const QStringList &groups)
{
    // Each entry splits into key, parent and name; arg() takes them in the order of the columns,
    // and every Ierarch starts as 'x' so a failed ordering can be seen to leave it untouched.
    for (const QString &group : groups) {
        const QStringList parts = group.split(QLatin1Char(':'));
        Execute(
            QStringLiteral("insert into Location (GroupID,GroupName,Parent,Ierarch) values (%1,'%2',%3,'x')")
                .arg(parts[0], parts[2], parts[1]));
    }
}

QStringList ColumnTexts(const RecordSet &records, const QString &field)
{
    QStringList texts;
    const int column = records.fieldIndex(field);
    // Reads every row by index through valueAt, whatever the current position, so the list shows
    // the record set's whole order.
    for (int row = 0; row < records.recordCount(); ++row)
        texts << records.valueAt(row, column).toString();
    return texts;
}

} // namespace

class TestRecordFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void itemLookups_data();
    void itemLookups();
    void keyZeroMakesNoQuery();
    void failedLookupGoesToCaller();
    void itemUpdates();

    void hierarchyOrder_data();
    void hierarchyOrder();
    void hierarchyOrderFailsWithoutChanges_data();
    void hierarchyOrderFailsWithoutChanges();

    void recordTag_data();
    void recordTag();
    void makeRecordTagUsesMachineAndClock();
    void machineNumber_data();
    void machineNumber();

    void lastDayOfMonth_data();
    void lastDayOfMonth();
    void nullDateToday();

    void listFileRoundTrip();
    void listFileReadsLooseLineEnds();
    void listFileKeepsBytesOfUnchangedLines_data();
    void listFileKeepsBytesOfUnchangedLines();
    void listFileWriteFailureReported();
    void itemDataFile();

private:
    qint32 itemKey(const QString &name);
    int m_logins = 0;
};

void TestRecordFunctions::init()
{
    // Each test starts on its own copy of the template; open connections are closed first so none
    // stays on the previous copy.
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    // Logged in, queries should not call the login function; the hook only counts calls, so
    // m_logins shows when a query asked for a login.
    CurrentUser.LoggedIn = true;
    m_logins = 0;
    DataHooks::setLoginFunction([this] { ++m_logins; });
    Execute(QStringLiteral("insert into Material (MaterialName,Cost,SalesPrice,Vendor) values "
                           "('Hammer',12.5,20,3)"));
    Execute(QStringLiteral("insert into Material (MaterialName,Cost,SalesPrice,Vendor) values "
                           "('Nails',7,0,3)"));
    Execute(QStringLiteral("insert into Material (MaterialName,Cost,SalesPrice) values ('Glue',3.25,null)"));
    // The fourth item has every field null; itemKey finds it with an empty name.
    Execute(QStringLiteral("insert into Material (MaterialName,Cost,SalesPrice) values (null,null,null)"));
}

void TestRecordFunctions::cleanup()
{
    // Null hooks go back to the default behaviour for the next test.
    DataHooks::setLoginFunction(nullptr);
    RecordTagHooks::setMachineNumberFunction(nullptr);
    RecordTagHooks::setClockFunction(nullptr);
    RecordTagHooks::setRandomFunction(nullptr);
}

qint32 TestRecordFunctions::itemKey(const QString &name)
{
    RecordSet records;
    // A null name cannot be matched with '=', so isnull() is used for the all-null row.
    const QString condition = name.isEmpty() ? QStringLiteral("isnull(MaterialName)")
                                             : QStringLiteral("MaterialName='") + name + QLatin1Char('\'');
    OpenQuery(records, QStringLiteral("select PKey from Material where ") + condition);
    // -1 means no row matched; keys are positive, which itemLookups checks.
    return records.eof() ? -1 : records.value(0).toInt();
}

// --- Item values ------------------------------------------------------------------

void TestRecordFunctions::itemLookups_data()
{
    QTest::addColumn<QString>("item"); // "#missing" for a key no row has
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("name");

    QTest::newRow("price and cost") << "Hammer" << 12.5 << 20.0 << "Hammer";
    // A sales price of 0 or null makes the price fall back to the cost.
    QTest::newRow("price 0 falls back to cost") << "Nails" << 7.0 << 7.0 << "Nails";
    QTest::newRow("null price falls back to cost") << "Glue" << 3.25 << 3.25 << "Glue";
    QTest::newRow("all null") << "" << 0.0 << 0.0 << "";
    // Key 9999 is one no row in the fresh copy has; it reads as zeros and an empty name without an
    // error.
    QTest::newRow("missing row") << "#missing" << 0.0 << 0.0 << "";
}

void TestRecordFunctions::itemLookups()
{
    QFETCH(QString, item);
    QFETCH(double, cost);
    QFETCH(double, price);
    QFETCH(QString, name);

    // The key check makes sure the named row was found before its values are compared.
    const qint32 key = item == QLatin1String("#missing") ? 9999 : itemKey(item);
    QVERIFY(key > 0);
    QCOMPARE(ItemCost(key), cost);
    QCOMPARE(ItemPrice(key), price);
    QCOMPARE(ItemName(key), name);
}

void TestRecordFunctions::keyZeroMakesNoQuery()
{
    // Logged out, every query would call the login function first.
    CurrentUser.LoggedIn = false;
    QCOMPARE(ItemCost(0), 0.0);
    QCOMPARE(ItemPrice(0), 0.0);
    QCOMPARE(ItemName(0), QString());
    SetItemCostAndVendor(0, 5, 5);
    SetItemSalesPrice(0, 5);
    QCOMPARE(m_logins, 0);

    // A real key does query, and being logged out it calls the login function exactly once.
    ItemCost(9999);
    QCOMPARE(m_logins, 1);
}

void TestRecordFunctions::failedLookupGoesToCaller()
{
    // The connection string points at a file that does not exist, so each call fails while
    // opening.
    SetConnectionString(
        BuildConnectionString(QStringLiteral("1"), TestHome::path(QStringLiteral("gone.mdb")), {}, {}, {}));
    QVERIFY_THROWS_EXCEPTION(DataError, ItemCost(1));
    QVERIFY_THROWS_EXCEPTION(DataError, ItemPrice(1));
    QVERIFY_THROWS_EXCEPTION(DataError, ItemName(1));
    QVERIFY_THROWS_EXCEPTION(DataError, SetItemSalesPrice(1, 2));
    // After the failures the user is expected to be logged out.
    QVERIFY(!CurrentUser.LoggedIn);
}

void TestRecordFunctions::itemUpdates()
{
    const qint32 hammer = itemKey(QStringLiteral("Hammer"));
    const qint32 nails = itemKey(QStringLiteral("Nails"));

    // Setting the cost and vendor leaves the sales price as it was, and setting the price leaves
    // the cost.
    SetItemCostAndVendor(hammer, 9.75, 42);
    QCOMPARE(ItemCost(hammer), 9.75);
    QCOMPARE(ItemPrice(hammer), 20.0);
    SetItemSalesPrice(nails, 31.5);
    QCOMPARE(ItemPrice(nails), 31.5);
    QCOMPARE(ItemCost(nails), 7.0);

    // Only the item given changed its vendor.
    RecordSet records;
    // Glue and the all-null row have a null Vendor and drop out of "<>0"; Nails keeps vendor 3
    // from init and sorts before Hammer's new 42.
    OpenQuery(records, QStringLiteral("select PKey,Vendor from Material where Vendor<>0 order by Vendor"));
    QCOMPARE(records.recordCount(), 2);
    QCOMPARE(records.value(0).toInt(), nails);
    records.moveNext();
    QCOMPARE(records.value(0).toInt(), hammer);
    QCOMPARE(records.value(1).toInt(), 42);

    // A missing row is left alone without an error.
    SetItemCostAndVendor(9999, 1, 1);
    SetItemSalesPrice(9999, 1);
    QCOMPARE(ItemCost(9999), 0.0);
}

// --- Tree order ------------------------------------------------------------------------

void TestRecordFunctions::hierarchyOrder_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("orders");

    // Each group is placed right after its parent; the name gets an indent of spaces and a dash
    // that grows one space per level below the top, and Ierarch joins the six-digit ranks from the
    // root down.
    QTest::newRow("parents before children")
        << QStringList{"1:0:A", "2:1:B", "3:1:C", "4:2:D"} << QStringList{"A", "  -B", "   -D", "  -C"}
        << QStringList{"000001", "000001.000002", "000001.000002.000004", "000001.000003"};
    // Names in another order than the keys: siblings still come alphabetically.
    QTest::newRow("siblings by name")
        << QStringList{"1:0:Warehouse", "2:1:Shelf", "3:0:Annex", "4:2:Bin", "5:1:Aisle"}
        << QStringList{"Annex", "Warehouse", "  -Aisle", "  -Shelf", "   -Bin"}
        << QStringList{"000002", "000005", "000005.000001", "000005.000004", "000005.000004.000003"};
    QTest::newRow("empty") << QStringList() << QStringList() << QStringList();
}

void TestRecordFunctions::hierarchyOrder()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, names);
    QFETCH(QStringList, orders);

    InsertLocations(groups);
    RecordSet records;
    OpenQuery(records, QStringLiteral("select GroupID,GroupName,Parent,Ierarch from Location"));
    QVERIFY(records.isOpen());

    HierarchyOrder(records, QStringLiteral("GroupID"), QStringLiteral("GroupName"), QStringLiteral("Parent"),
                   QStringLiteral("Ierarch"));

    QCOMPARE(ColumnTexts(records, QStringLiteral("GroupName")), names);
    QCOMPARE(ColumnTexts(records, QStringLiteral("Ierarch")), orders);
    // After ordering the record set is expected to stand on its first record.
    if (!groups.isEmpty())
        QCOMPARE(records.absolutePosition(), 1);
}

void TestRecordFunctions::hierarchyOrderFailsWithoutChanges_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("parentColumn");

    const QString parent = QStringLiteral("Parent");
    // Group 3 names parent 9, which no group has.
    QTest::newRow("missing parent") << QStringList{"1:0:A", "2:1:B", "3:9:C"} << parent;
    // 4 hangs under 2, which was moved under 3: in parent order 2 comes after 4.
    QTest::newRow("parent sorts after child") << QStringList{"1:0:A", "2:3:B", "3:1:C", "4:2:D"} << parent;
    // The parent column is selected as an expression so that one row reads null while the table
    // stays unchanged.
    QTest::newRow("null parent") << QStringList{"1:0:A", "2:1:B"}
                                 << QStringLiteral("iif(GroupID=2,null,Parent) as Parent");
}

void TestRecordFunctions::hierarchyOrderFailsWithoutChanges()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, parentColumn);

    InsertLocations(groups);
    RecordSet records;
    OpenQuery(records, QStringLiteral("select GroupID,GroupName,%1,Ierarch from Location").arg(parentColumn));
    QVERIFY(records.isOpen());
    // A sort is set first so the test can check that a failed ordering puts it back.
    records.sort(QStringLiteral("GroupID desc"));
    const QStringList namesBefore = ColumnTexts(records, QStringLiteral("GroupName"));

    try {
        HierarchyOrder(records, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                       QStringLiteral("Parent"), QStringLiteral("Ierarch"));
        // Reaching this line means no error was thrown, which fails the row.
        QFAIL("HierarchyOrder accepted a group without a parent before it");
    } catch (const DataError &error) {
        QVERIFY2(error.description().contains(QLatin1String("parent")), qPrintable(error.description()));
    }
    QCOMPARE(records.sortClause(), QStringLiteral("GroupID desc"));
    QCOMPARE(ColumnTexts(records, QStringLiteral("GroupName")), namesBefore);
    QCOMPARE(ColumnTexts(records, QStringLiteral("Ierarch")),
             QStringList(groups.size(), QStringLiteral("x")));
    QVERIFY(!records.hasPendingChanges());
}

// --- Creation tag ------------------------------------------------------------------------

void TestRecordFunctions::recordTag_data()
{
    QTest::addColumn<qint32>("machine");
    QTest::addColumn<float>("random");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<qint32>("tag");

    // machine + hours*3600*random + minutes*60 + seconds: 100000 + 10*3600*0.5 + 20*60 + 30 =
    // 119230.
    QTest::newRow("sum") << 100000 << 0.5f << QTime(10, 20, 30) << 119230;
    // Only the hours are scaled by the random number.
    QTest::newRow("minutes unscaled") << 0 << 0.5f << QTime(0, 30, 15) << 1815;
    // 1*3600*0.03125 is 112.5, which rounds to the even 112; with machine 1 the sum is 113.5,
    // rounding up to 114, so rounding applies to the whole sum.
    QTest::newRow("half to even down") << 0 << 0.03125f << QTime(1, 0, 0) << 112;
    QTest::newRow("half to even up") << 1 << 0.03125f << QTime(1, 0, 0) << 114;
    QTest::newRow("negative machine") << -5 << 0.0f << QTime(0, 0, 2) << -3;
    // The sum is taken modulo 2^32: kMaxLong + 1 becomes kMinLong, and kMaxLong + 3599 at 23:59:59
    // gives kMinLong + 3598.
    QTest::newRow("wraps past the maximum") << kMaxLong << 0.0f << QTime(0, 0, 1) << kMinLong;
    QTest::newRow("wraps at end of day") << kMaxLong << 0.0f << QTime(23, 59, 59) << kMinLong + 3598;
    // kMaxLong - 10 + 23*3600*0.5 = kMaxLong + 41390, which wraps to kMinLong + 41389.
    QTest::newRow("wraps with random hours") << kMaxLong - 10 << 0.5f << QTime(23, 0, 0) << kMinLong + 41389;
}

void TestRecordFunctions::recordTag()
{
    QFETCH(qint32, machine);
    QFETCH(float, random);
    QFETCH(QTime, time);
    QFETCH(qint32, tag);

    QCOMPARE(RecordTagOf(machine, random, time), tag);
}

void TestRecordFunctions::makeRecordTagUsesMachineAndClock()
{
    RecordTagHooks::setMachineNumberFunction([] { return kMaxLong; });
    RecordTagHooks::setClockFunction([] { return QTime(0, 0, 1); });
    // With no random hook set and time 00:00:01 the hours term is zero whatever the random value,
    // so only machine + 1 counts, wrapping to kMinLong.
    QCOMPARE(MakeRecordTag(), kMinLong);

    RecordTagHooks::setMachineNumberFunction([] { return 1000; });
    RecordTagHooks::setClockFunction([] { return QTime(2, 3, 4); });
    RecordTagHooks::setRandomFunction([] { return 0.25f; });
    // At 02:03:04 with random 0.25: 1000 + 2*3600*0.25 + 3*60 + 4.
    QCOMPARE(MakeRecordTag(), 1000 + 1800 + 180 + 4);

    // The default sequence stays in [0, 1): at most a full hour's worth.
    RecordTagHooks::setRandomFunction(nullptr);
    for (int i = 0; i < 200; ++i) {
        const qint32 tag = MakeRecordTag();
        // With the default random value in [0, 1), the hours term lies from 0 up to 2*3600, so
        // every tag falls between 1184 and 8384.
        QVERIFY(tag >= 1000 + 184 && tag <= 1000 + 7200 + 184);
    }
}

void TestRecordFunctions::machineNumber_data()
{
    QTest::addColumn<QByteArray>("content"); // "#none" for a missing file
    QTest::addColumn<qint32>("number");

    // The first eight hex digits are read as a signed 32-bit number: 0000abcd gives 0xabcd,
    // ffffffff gives -1.
    QTest::newRow("positive") << QByteArray("0000abcd1234567890abcdef12345678\n") << 0xabcd;
    QTest::newRow("largest") << QByteArray("7fffffff34567890abcdef1234567890\n") << kMaxLong;
    QTest::newRow("negative") << QByteArray("ffffffff34567890abcdef1234567890\n") << -1;
    // Exactly eight digits with no line end are enough.
    QTest::newRow("smallest") << QByteArray("80000000") << kMinLong;
    // Too few digits, a non-hex character or a missing file each give 0.
    QTest::newRow("too short") << QByteArray("abc\n") << 0;
    QTest::newRow("not hex") << QByteArray("zz00abcd1234567890abcdef12345678\n") << 0;
    QTest::newRow("missing") << QByteArray("#none") << 0;
}

void TestRecordFunctions::machineNumber()
{
    QFETCH(QByteArray, content);
    QFETCH(qint32, number);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("machine-id"));
    // For the missing row no file is written, and the temporary folder makes sure none is there.
    if (content != "#none")
        WriteBytes(path, content);
    QCOMPARE(MachineNumber(path), number);
}

// --- Dates ------------------------------------------------------------------------------------

void TestRecordFunctions::lastDayOfMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("date"); // invalid for the result 0

    QTest::newRow("january") << 1 << 2024 << QDate(2024, 1, 31);
    QTest::newRow("leap february") << 2 << 2024 << QDate(2024, 2, 29);
    QTest::newRow("february") << 2 << 2023 << QDate(2023, 2, 28);
    QTest::newRow("february 2000") << 2 << 2000 << QDate(2000, 2, 29);
    QTest::newRow("february 1900") << 2 << 1900 << QDate(1900, 2, 28);
    QTest::newRow("april") << 4 << 2006 << QDate(2006, 4, 30);
    QTest::newRow("december across the year") << 12 << 2006 << QDate(2006, 12, 31);
    // Months outside 1 to 12 give 0 instead of a date number.
    QTest::newRow("month 0") << 0 << 2006 << QDate();
    QTest::newRow("month 13") << 13 << 2006 << QDate();
    QTest::newRow("negative month") << -1 << 2006 << QDate();
}

void TestRecordFunctions::lastDayOfMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QDate, date);

    const qint32 number = LastDayOfMonth(month, year);
    if (!date.isValid()) {
        QCOMPARE(number, 0);
        return;
    }
    // The number must convert to the expected date and back to the same number.
    QCOMPARE(DateOfNumber(number), date);
    QCOMPARE(DateNumber(date), number);
}

void TestRecordFunctions::nullDateToday()
{
    // Date numbers count as the program's original engine does.
    QCOMPARE(LastDayOfMonth(12, 1999), 36525);
    QCOMPARE(DateNumber(QDate(1899, 12, 30)), 0);

    // A null QVariant or a null date-time becomes today; every other value, a text included, comes
    // back unchanged.
    QCOMPARE(NullDateToday(QVariant()).toDate(), QDate::currentDate());
    QCOMPARE(NullDateToday(QVariant(QMetaType(QMetaType::QDateTime))).toDate(), QDate::currentDate());
    const QDateTime given(QDate(2006, 3, 5), QTime(14, 30));
    QCOMPARE(NullDateToday(given), QVariant(given));
    QCOMPARE(NullDateToday(QStringLiteral("text")), QVariant(QStringLiteral("text")));
}

// --- List files ---------------------------------------------------------------------------------

void TestRecordFunctions::listFileRoundTrip()
{
    const QStringList entries{"New York", "Zürich", "", "O'Hare"};
    // A bare file name is stored under TestHome::path, as the reads by name and by full path both
    // show.
    QVERIFY(WriteListFile(QStringLiteral("afcity.dat"), entries));
    const QString path = TestHome::path(QStringLiteral("afcity.dat"));
    // Every entry, the last and the empty one included, ends with CR LF.
    QCOMPARE(FileBytes(path), QByteArray("New York\r\nZ\xc3\xbcrich\r\n\r\nO'Hare\r\n"));
    QCOMPARE(ReadListFile(QStringLiteral("afcity.dat")), entries);
    QCOMPARE(ReadListFile(path), entries);

    // Rewriting replaces the whole file.
    QVERIFY(WriteListFile(path, {QStringLiteral("Boston")}));
    QCOMPARE(FileBytes(path), QByteArray("Boston\r\n"));
    // An empty list leaves an empty file, which reads back as no entries.
    QVERIFY(WriteListFile(path, {}));
    QCOMPARE(FileBytes(path), QByteArray());
    QCOMPARE(ReadListFile(path), QStringList());
}

void TestRecordFunctions::listFileReadsLooseLineEnds()
{
    const QString path = TestHome::path(QStringLiteral("afstate.dat"));
    // LF, CR LF and a last line without a line end are all read; a missing file gives an empty
    // list.
    WriteBytes(path, "Ohio\nTexas\r\n\r\nUtah");
    QCOMPARE(ReadListFile(path), (QStringList{"Ohio", "Texas", "", "Utah"}));
    QCOMPARE(ReadListFile(QStringLiteral("nosuch.dat")), QStringList());
}

void TestRecordFunctions::listFileKeepsBytesOfUnchangedLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("added"); // entries put after those read
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("a byte that is not UTF-8") << QByteArray("Z\xFCrich\r\nBern\r\n") << QStringList{"Genf"}
                                              << QByteArray("Z\xFCrich\r\nBern\r\nGenf\r\n");
    // Both lines read back as the same text, yet each keeps its own bytes, while the added entry
    // with that text is written in the system encoding.
    QTest::newRow("two lines that read the same")
        << QByteArray("A\xFC\r\nA\xFE\r\n") << QStringList{"A\uFFFD"}
        << QByteArray("A\xFC\r\nA\xFE\r\nA\xEF\xBF\xBD\r\n");
    // Rewriting turns every line end into CR LF and ends the last line too.
    QTest::newRow("line feeds only") << QByteArray("Ohio\nUt\xE4h") << QStringList{}
                                     << QByteArray("Ohio\r\nUt\xE4h\r\n");
}

void TestRecordFunctions::listFileKeepsBytesOfUnchangedLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, added);
    QFETCH(QByteArray, after);
    const QString path = TestHome::path(QStringLiteral("afcity.dat"));
    WriteBytes(path, before);
    // Writing back what was read plus the added entries must keep the original bytes of the lines
    // read.
    QVERIFY(WriteListFile(path, ReadListFile(path) + added));
    QCOMPARE(FileBytes(path), after);

    // A line the program changed is written in the system encoding.
    QStringList entries = ReadListFile(path);
    entries.first() = QStringLiteral("Zürich");
    QVERIFY(WriteListFile(path, entries));
    QVERIFY(FileBytes(path).startsWith("Z\xC3\xBCrich\r\n"));
}

void TestRecordFunctions::listFileWriteFailureReported()
{
    const QString path = TestHome::path(QStringLiteral("no/such/folder/afzip.dat"));
    // A folder that does not exist makes the write report failure and create no file.
    QVERIFY(!WriteListFile(path, {QStringLiteral("10001")}));
    QVERIFY(!QFile::exists(path));
}

void TestRecordFunctions::itemDataFile()
{
    QVERIFY(WriteItemDataFile(QStringLiteral("MaterialList.ini"), {3, 1, 12}));
    QCOMPARE(FileBytes(TestHome::path(QStringLiteral("MaterialList.ini"))), QByteArray("3\r\n1\r\n12\r\n"));
    QCOMPARE(ReadItemDataFile(QStringLiteral("MaterialList.ini"), 25), (QList<qint32>{3, 1, 12}));
    // The second argument is the last index accepted: with 11, the 12 is dropped.
    QCOMPARE(ReadItemDataFile(QStringLiteral("MaterialList.ini"), 11), (QList<qint32>{3, 1}));

    // Only numbers from 1 to the last caption index count; halves go to even.
    WriteBytes(TestHome::path(QStringLiteral("CompanyList.ini")),
               "0\r\n26\r\nabc\r\n\r\n2.5\r\n99999999999\r\n-3\r\n 7 \r\n25\r\n");
    // 0, 26, -3, text, an empty line and a number too large for 32 bits are dropped; " 7 " reads
    // as 7 and 2.5 rounds to the even 2.
    QCOMPARE(ReadItemDataFile(QStringLiteral("CompanyList.ini"), 25), (QList<qint32>{2, 7, 25}));
    QCOMPARE(ReadItemDataFile(QStringLiteral("nosuch.ini"), 25), QList<qint32>());
}

QTEST_GUILESS_MAIN(TestRecordFunctions)
#include "tst_recordfunctions.moc"
