// Column tables, column files and the base queries of the list windows,
// checked as text and run on the template database.

#include "ListTestFiles.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "lists/ColumnFile.h"
#include "lists/ColumnTable.h"
#include "lists/ListQueries.h"

#include <QTest>

using namespace ListTestFiles;

namespace {

using QueryFunction = ListBaseQuery (*)(const ColumnTable &);

// Maps a list kind to its query builder by exact, case-sensitive name. Any other text, "Document"
// included, gets the document builder.
QueryFunction QueryOfKind(const QString &kind)
{
    if (kind == QLatin1String("Material"))
        return QueryStringMaterial;
    if (kind == QLatin1String("Company"))
        return QueryStringCompany;
    if (kind == QLatin1String("Person"))
        return QueryStringPerson;
    if (kind == QLatin1String("User"))
        return QueryStringUser;
    return QueryStringDocument;
}

// Returns a new table filled by LoadColumnTable. The loader's success flag is dropped, so an
// unknown kind yields the table just as that loader leaves it.
ColumnTable TableOf(const QString &kind, bool withOnLocation = false)
{
    ColumnTable table;
    LoadColumnTable(kind, table, withOnLocation);
    return table;
}

// Collects the column names of an open record set in result order, so they can be compared
// directly with a query's ShownFields.
QStringList FieldNames(const RecordSet &records)
{
    QStringList names;
    for (int column = 0; column < records.fieldCount(); ++column)
        names << records.fieldName(column);
    return names;
}

// Builds the expected text of the item query for one location. The fields argument carries its own
// leading ", ", so ", MUnit" and location 7 give "select PKey , MUnit,StockOnLocation.Quantity As
// On_Location from (... StockOnLocation.Location = 7) where StockOnLocation.Quantity <> 0". The
// location test sits in the join condition, and items with a zero quantity there are left out.
QString LocationQueryText(const QString &fields, int location)
{
    return "select PKey " + fields +
           ",StockOnLocation.Quantity As On_Location from (MaterialList INNER JOIN StockOnLocation ON "
           "MaterialList.PKey = StockOnLocation.MaterialKey AND StockOnLocation.Location = " +
           QString::number(location) + ") where StockOnLocation.Quantity <> 0";
}

// Lists the column files of the five kinds. init deletes them so no test sees a choice saved by an
// earlier one.
const QStringList kColumnFiles = {"MaterialList.ini", "CompanyList.ini", "PersonList.ini", "UserList.ini",
                                  "DocumentList.ini"};

} // namespace

class TestListQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void columnTables_data();
    void columnTables();
    void loadersEmptyWhatTheyDoNotUse();

    void readColumnFile_data();
    void readColumnFile();
    void writeColumnFileReplacesTheFile();

    void baseQueries_data();
    void baseQueries();
    void locationQuery_data();
    void locationQuery();
    void rentQueries();

    void everyColumnRunsOnTheSchema_data();
    void everyColumnRunsOnTheSchema();
    void locationQuerySumsTheMovements();

private:
    // Counter handed to UseTemplateDatabase. The tests that run SQL require it to still read zero
    // once their queries are done.
    int m_logins = 0;
};

// Runs before each test, so every test starts with no column file on disk and the builders fall
// back to their defaults.
void TestListQueries::init()
{
    Remove(kColumnFiles);
}

// Each row names a kind, whether the item table reserves its On Location entry, an entry index,
// and the caption and field expected there. An empty pair marks an entry the kind leaves unused.
void TestListQueries::columnTables_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withOnLocation");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");

    QTest::newRow("item key") << "Material" << false << 0 << "Number"
                              << "PKey";
    QTest::newRow("item on hand") << "Material" << false << 4 << "On Hand"
                                  << "SumQuantity";
    QTest::newRow("item vendor") << "Material" << false << 10 << "Vendor"
                                 << "CompanyName";
    QTest::newRow("item reference") << "Material" << false << 11 << "Reference No"
                                    << "MaterialID";
    // Without the flag, entry 12 stays empty, yet Minimum and Order quantity keep places 13 and 14
    // either way, so later indices never shift with the flag.
    QTest::newRow("item without on location") << "Material" << false << 12 << ""
                                              << "";
    QTest::newRow("item with on location") << "Material" << true << 12 << "On Location"
                                           << "On_Location";
    QTest::newRow("item minimum") << "Material" << true << 13 << "Minimum"
                                  << "Minimum";
    QTest::newRow("item order quantity") << "Material" << false << 14 << "Order quantity"
                                         << "OrderQuantity";
    QTest::newRow("item 15 empty") << "Material" << true << 15 << ""
                                   << "";
    QTest::newRow("company full name") << "Company" << false << 2 << "Full Company Name"
                                       << "FullName";
    QTest::newRow("company phone") << "Company" << false << 11 << "Phone"
                                   << "Phone1";
    QTest::newRow("company balance") << "Company" << false << 19 << "Curr.Balance"
                                     << "CurrBalance";
    QTest::newRow("company category") << "Company" << false << 24 << "Category"
                                      << "Category";
    QTest::newRow("company 25 empty") << "Company" << false << 25 << ""
                                      << "";
    QTest::newRow("person zip") << "Person" << false << 14 << "Zip"
                                << "PostalCode";
    QTest::newRow("person email") << "Person" << false << 21 << "Email"
                                  << "EmailAddress";
    QTest::newRow("person rate") << "Person" << false << 25 << "Hourly rate"
                                 << "HourlyRate";
    QTest::newRow("user type") << "User" << false << 4 << "Type"
                               << "UserType";
    QTest::newRow("user 5 empty") << "User" << false << 5 << ""
                                  << "";
    QTest::newRow("document to company") << "Document" << false << 15 << "To company"
                                         << "CompanytoN";
    QTest::newRow("document reply") << "Document" << false << 16 << "Reply Status"
                                    << "ReplDesc";
    QTest::newRow("document 17 empty") << "Document" << false << 17 << ""
                                       << "";
}

void TestListQueries::columnTables()
{
    QFETCH(QString, kind);
    QFETCH(bool, withOnLocation);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, field);

    const ColumnTable table = TableOf(kind, withOnLocation);
    // Every kind pads its lists to the same kColumnTableSize, so an index a kind does not use
    // still reads as an empty string instead of falling outside the list.
    QCOMPARE(table.ColumnCaptions.size(), kColumnTableSize);
    QCOMPARE(table.ColumnCaptions.at(index), caption);
    QCOMPARE(table.ColumnFields.at(index), field);
}

void TestListQueries::loadersEmptyWhatTheyDoNotUse()
{
    // The rent table lies over entries 0 to 5 of the item table and keeps the rest.
    ColumnTable table;
    LoadMaterialColumns(table, true);
    LoadRentColumns(table);
    // Entry 6 still holds the item caption Category, which shows the rent loader writes only
    // entries 0 to 5.
    QCOMPARE(table.ColumnCaptions.mid(0, 7), QStringList({"Number", "DateAct", "Item Name", "Quantity",
                                                          "Company/Person", "Date return", "Category"}));
    // The field of entry 5 now comes from the rent table and replaces the item field that stood
    // there.
    QCOMPARE(table.ColumnFields.at(5), QStringLiteral("DateBack"));
    // Entry 12 keeps the On_Location field of the item load above, because the rent loader does
    // not touch it.
    QCOMPARE(table.ColumnFields.at(12), QStringLiteral("On_Location"));

    // The other loaders leave nothing of an earlier table behind.
    LoadCompanyColumns(table);
    // The company table fills entries up to 24, and users use only 0 to 4, so loading users after
    // companies must clear the rest. mid(5) holding 21 empty strings also fixes the table at 26
    // entries.
    LoadUserColumns(table);
    QCOMPARE(table.ColumnFields.mid(5), QStringList(21, QString()));
    LoadCompanyColumns(table);
    LoadMaterialColumns(table, false);
    // After a company load, the item load without the flag leaves entry 12 empty and puts its own
    // fields at 13 and 14. The 11 entries from 15 on, which held company fields, must be cleared.
    QCOMPARE(table.ColumnFields.mid(12), QStringList({"", "Minimum", "OrderQuantity"}) + QStringList(11, QString()));
    LoadPersonColumns(table);
    LoadDocumentColumns(table);
    // Documents use entries 0 to 16, so the 9 entries from 17 to 25, filled by the person table,
    // must be emptied.
    QCOMPARE(table.ColumnCaptions.mid(17), QStringList(9, QString()));

    // An unknown kind makes the loader return false and leaves the table as it was: entry 1 still
    // holds the document field loaded before.
    QVERIFY(!LoadColumnTable(QStringLiteral("Project"), table));
    QCOMPARE(table.ColumnFields.at(1), QStringLiteral("DocumentName"));
}

// Each row gives the bytes of a column file and the numbers the reader returns. A line that does
// not parse (blank or letters), or one beyond 32 bits, reads as 0 but keeps its place, so later
// lines are not renumbered. A last line without a line end still counts. Fractions round half to
// even: 2.5 becomes 2 and 3.5 becomes 4.
void TestListQueries::readColumnFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint32>>("columns");

    QTest::newRow("missing") << QByteArray("<missing>") << QList<qint32>{0};
    QTest::newRow("empty file") << QByteArray() << QList<qint32>{};
    QTest::newRow("CR LF lines") << QByteArray("1\r\n2\r\n3\r\n4\r\n") << QList<qint32>{1, 2, 3, 4};
    QTest::newRow("LF lines, no last end") << QByteArray("7\n8") << QList<qint32>{7, 8};
    QTest::newRow("blank line") << QByteArray("2\r\n\r\n3\r\n") << QList<qint32>{2, 0, 3};
    QTest::newRow("letters") << QByteArray("abc\r\n5\r\n") << QList<qint32>{0, 5};
    // Values outside the table come back unchanged. Skipping them is left to the query builders,
    // as the base query rows show.
    QTest::newRow("negative and large") << QByteArray("-4\r\n26\r\n") << QList<qint32>{-4, 26};
    QTest::newRow("beyond 32 bits") << QByteArray("99999999999\r\n2\r\n") << QList<qint32>{0, 2};
    QTest::newRow("fraction rounds") << QByteArray("2.5\r\n3.5\r\n") << QList<qint32>{2, 4};
}

void TestListQueries::readColumnFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint32>, columns);

    // The file is written under its plain name and read back through ColumnFileName("Company"), so
    // the row also depends on that name mapping.
    Write(QStringLiteral("CompanyList.ini"), content);
    QCOMPARE(ReadColumnFile(ColumnFileName(QStringLiteral("Company"))), columns);
}

void TestListQueries::writeColumnFileReplacesTheFile()
{
    // A longer file of 9s goes first, so a write that only overwrote the start or appended would
    // leave extra lines behind.
    Write(QStringLiteral("PersonList.ini"), "9\r\n9\r\n9\r\n9\r\n9\r\n");
    QVERIFY(WriteColumnFile(QStringLiteral("PersonList.ini"), {4, 0, 16}));
    // Each value is written on its own line ending in CR LF, and nothing of the old file is kept.
    QCOMPARE(Read(QStringLiteral("PersonList.ini")), QByteArray("4\r\n0\r\n16\r\n"));

    // 10000 values cycling through 0 to 29 check that a long file reads back exactly, including
    // values past the table's 26 entries.
    QList<qint32> many;
    for (int line = 0; line < 10000; ++line)
        many << line % 30;
    QVERIFY(WriteColumnFile(QStringLiteral("PersonList.ini"), many));
    QCOMPARE(ReadColumnFile(QStringLiteral("PersonList.ini")), many);
}

// Each row sets the column file, builds the query, then expects the query text, its shown fields
// and the file left behind. The query is "select PKey " followed by ", Field" for each usable
// index in file order, then " from <List> ". The default item list 1, 2, 3, 4 gives MaterialName,
// MUnit, Cost and SumQuantity. A missing or empty file, or one whose only line reads as 0, is
// replaced by the kind's default list, and that list is used.
void TestListQueries::baseQueries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("fileBefore");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shownFields");
    QTest::addColumn<QByteArray>("fileAfter");

    const QByteArray itemDefault("1\r\n2\r\n3\r\n4\r\n");
    const QString itemQuery("select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList ");
    const QStringList itemFields{"PKey", "MaterialName", "MUnit", "Cost", "SumQuantity"};

    QTest::newRow("items, no file") << "Material" << QByteArray("<missing>") << itemQuery << itemFields
                                    << itemDefault;
    QTest::newRow("items, empty file")
        << "Material" << QByteArray() << itemQuery << itemFields << itemDefault;
    QTest::newRow("items, single 0") << "Material" << QByteArray("0\r\n") << itemQuery << itemFields
                                     << itemDefault;
    QTest::newRow("items, single letters")
        << "Material" << QByteArray("x\r\n") << itemQuery << itemFields << itemDefault;
    // Index 12 is skipped because the table was loaded without its On Location entry, yet the file
    // keeps the 12.
    QTest::newRow("items, 12 without On Location")
        << "Material" << QByteArray("1\r\n12\r\n3\r\n")
        << "select PKey , MaterialName, Cost from MaterialList "
        << QStringList{"PKey", "MaterialName", "Cost"} << QByteArray("1\r\n12\r\n3\r\n");
    // Once other lines are present, a 0 line is simply skipped and the file is not rewritten to
    // the default.
    QTest::newRow("items, 0 line among others")
        << "Material" << QByteArray("0\r\n11\r\n5\r\n")
        << "select PKey , MaterialID, SalesPrice from MaterialList "
        << QStringList{"PKey", "MaterialID", "SalesPrice"} << QByteArray("0\r\n11\r\n5\r\n");
    // 30 and -2 fall outside the table, and the blank and letter lines read as 0, so only 9 is
    // used and the file stays untouched.
    QTest::newRow("items, out of range and blank")
        << "Material" << QByteArray("30\r\n-2\r\n\r\nabc\r\n9\r\n")
        << "select PKey , MaterialType from MaterialList " << QStringList{"PKey", "MaterialType"}
        << QByteArray("30\r\n-2\r\n\r\nabc\r\n9\r\n");
    // Two lines with nothing usable still count as a choice. Only PKey is selected, leaving two
    // spaces before "from", and no default is written.
    QTest::newRow("items, nothing usable")
        << "Material" << QByteArray("40\r\n0\r\n") << "select PKey  from MaterialList " << QStringList{"PKey"}
        << QByteArray("40\r\n0\r\n");
    QTest::newRow("companies, default")
        << "Company" << QByteArray("<missing>")
        << "select PKey , FullName, BillingCity, BillingState, Phone1 from CompanyList "
        << QStringList{"PKey", "FullName", "BillingCity", "BillingState", "Phone1"}
        << QByteArray("2\r\n7\r\n8\r\n11\r\n");
    QTest::newRow("companies, chosen order")
        << "Company" << QByteArray("11\r\n1\r\n24\r\n")
        << "select PKey , Phone1, CompanyName, Category from CompanyList "
        << QStringList{"PKey", "Phone1", "CompanyName", "Category"} << QByteArray("11\r\n1\r\n24\r\n");
    QTest::newRow("persons, default")
        << "Person" << QByteArray("<missing>")
        << "select PKey , FirstName, MiddleName, LastName, Phone from PersonList "
        << QStringList{"PKey", "FirstName", "MiddleName", "LastName", "Phone"}
        << QByteArray("2\r\n3\r\n4\r\n16\r\n");
    QTest::newRow("users, default") << "User" << QByteArray("<missing>")
                                    << "select PKey , UserName, PersonName from UserList "
                                    << QStringList{"PKey", "UserName", "PersonName"}
                                    << QByteArray("1\r\n2\r\n");
    // Index 7 lies inside the table, but the user loader leaves it empty, so it is skipped like an
    // out-of-range value.
    QTest::newRow("users, index beyond the table")
        << "User" << QByteArray("2\r\n7\r\n") << "select PKey , PersonName from UserList "
        << QStringList{"PKey", "PersonName"} << QByteArray("2\r\n7\r\n");
    QTest::newRow("documents, default")
        << "Document" << QByteArray("<missing>")
        << "select PKey , DocumentName, Subject, DateCreate, DateRec from DocumentList "
        << QStringList{"PKey", "DocumentName", "Subject", "DateCreate", "DateRec"}
        << QByteArray("1\r\n2\r\n3\r\n4\r\n");
}

void TestListQueries::baseQueries()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, fileBefore);
    QFETCH(QString, query);
    QFETCH(QStringList, shownFields);
    QFETCH(QByteArray, fileAfter);

    const QString fileName = ColumnFileName(kind);
    Write(fileName, fileBefore);
    // The builder reads and may rewrite the kind's column file, so the file is compared only after
    // the call.
    const ListBaseQuery result = QueryOfKind(kind)(TableOf(kind));
    QCOMPARE(result.query, query);
    QCOMPARE(result.ShownFields, shownFields);
    QCOMPARE(Read(fileName), fileAfter);
}

// Rows for the per-location item query. The fields column is what stands between PKey and
// On_Location. Entry 12 never appears there, but On_Location is always the last shown field. The
// default list here is 1, 2, 3, 12 rather than 1 to 4.
void TestListQueries::locationQuery_data()
{
    QTest::addColumn<QByteArray>("fileBefore");
    QTest::addColumn<bool>("withOnLocation");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("shownFields");
    QTest::addColumn<QByteArray>("fileAfter");

    QTest::newRow("default") << QByteArray("<missing>") << true << ", MaterialName, MUnit, Cost"
                             << QStringList{"PKey", "MaterialName", "MUnit", "Cost", "On_Location"}
                             << QByteArray("1\r\n2\r\n3\r\n12\r\n");
    QTest::newRow("On Location first in the file")
        << QByteArray("12\r\n1\r\n4\r\n") << true << ", MaterialName, SumQuantity"
        << QStringList{"PKey", "MaterialName", "SumQuantity", "On_Location"}
        << QByteArray("12\r\n1\r\n4\r\n");
    // Even with no On Location entry in the table, the location query still adds On_Location
    // itself; only the 12 in the file is skipped.
    QTest::newRow("table without On Location")
        << QByteArray("2\r\n12\r\n") << false << ", MUnit" << QStringList{"PKey", "MUnit", "On_Location"}
        << QByteArray("2\r\n12\r\n");
}

void TestListQueries::locationQuery()
{
    QFETCH(QByteArray, fileBefore);
    QFETCH(bool, withOnLocation);
    QFETCH(QString, fields);
    QFETCH(QStringList, shownFields);
    QFETCH(QByteArray, fileAfter);

    Write(QStringLiteral("MaterialList.ini"), fileBefore);
    // Location 7 must reappear as the number in the join condition of the expected text.
    const ListBaseQuery result =
        QueryStringMaterialLocation(TableOf(QStringLiteral("Material"), withOnLocation), 7);
    QCOMPARE(result.query, LocationQueryText(fields, 7));
    QCOMPARE(result.ShownFields, shownFields);
    QCOMPARE(Read(QStringLiteral("MaterialList.ini")), fileAfter);
}

// The two rent lists select whole stored queries, need no column table, and share the same six
// shown fields.
void TestListQueries::rentQueries()
{
    const QStringList fields{"PKey", "DateAct", "MaterialName", "Quantity", "CompanyName", "DateBack"};
    QCOMPARE(QueryStringMaterialActRecRent().query, QStringLiteral("select * from MaterialActRecRent"));
    QCOMPARE(QueryStringMaterialActRecRent().ShownFields, fields);
    QCOMPARE(QueryStringMaterialActShipRent().query, QStringLiteral("select * from MaterialActShipRent"));
    QCOMPARE(QueryStringMaterialActShipRent().ShownFields, fields);
}

// One row per list kind.
void TestListQueries::everyColumnRunsOnTheSchema_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"Material", "Company", "Person", "User", "Document"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestListQueries::everyColumnRunsOnTheSchema()
{
    QFETCH(QString, kind);
    UseTemplateDatabase(m_logins);

    // Every column of the table, so every field name meets the stored query.
    QList<qint32> all;
    // Index 0 is left out because it holds PKey, which the query already starts with. Every other
    // index is requested, so each field name the table holds must exist in the kind's stored
    // query.
    for (int index = 1; index < kColumnTableSize; ++index)
        all << index;
    QVERIFY(WriteColumnFile(ColumnFileName(kind), all));
    const ListBaseQuery result = QueryOfKind(kind)(TableOf(kind));
    // At least PKey and two chosen columns must survive, so the run below checks more than the key
    // alone.
    QVERIFY(result.ShownFields.size() > 2);

    RecordSet records;
    // The condition is appended straight after the base query, which therefore must have no WHERE
    // part of its own. The SQL has to parse and open whether or not any row matches.
    OpenQuery(records, result.query + QStringLiteral(" where Categories=0"));
    QVERIFY2(records.isOpen(), qPrintable(CurrentConnectionErrors().join(QLatin1Char('\n'))));
    QCOMPARE(m_logins, 0);
    // The result columns must match the shown fields in number and order, so a list can map its
    // columns by position.
    QCOMPARE(FieldNames(records), result.ShownFields);
}

void TestListQueries::locationQuerySumsTheMovements()
{
    UseTemplateDatabase(m_logins);
    QVERIFY(ExecuteStatement("insert into Material (PKey,MaterialName,Cost) values (1,'Hammer',12.5)"));
    QVERIFY(ExecuteStatement("insert into Material (PKey,MaterialName,Cost) values (2,'Nails',1)"));
    QVERIFY(ExecuteStatement("insert into Material (PKey,MaterialName,Cost) values (3,'Glue',3)"));
    // Hammer: 5 received into 1, 2 shipped from 1 (stored negated), 1 moved
    // from 1 to 2. Nails: 4 received into 2 only. Glue: in and out of 1.
    const QStringList movements = {"1,0,5,0,1", "1,1,-2,1,0", "1,2,1,1,2",
                                   "2,0,4,0,2", "3,0,3,0,1",  "3,1,-3,1,0"};
    for (const QString &movement : movements) {
        QVERIFY(ExecuteStatement(
            "insert into MaterialAction (MaterialKey,TypeAct,Quantity,FromLocation,ToLocation) values (" +
            movement + ")"));
    }

    const ColumnTable table = TableOf(QStringLiteral("Material"), true);
    // Location 1 holds Hammer 5 - 2 - 1 = 2 and Glue 3 - 3 = 0, which the Quantity <> 0 test
    // drops. Location 2 holds Hammer 1 and Nails 4. Location 3 has no movements, so it has no
    // rows.
    const QList<QPair<int, QStringList>> expected = {
        {1, {"Hammer=2"}}, {2, {"Hammer=1", "Nails=4"}}, {3, {}}};
    for (const auto &[location, rows] : expected) {
        RecordSet records;
        // The base query ends in its own where part, so the extra test joins with AND. Cost > 0
        // holds for all three items, so it removes none of them.
        OpenQuery(records, QueryStringMaterialLocation(table, location).query + " AND Cost >0");
        QVERIFY2(records.isOpen(), qPrintable(CurrentConnectionErrors().join(QLatin1Char('\n'))));
        // Sorting by name makes the comparison independent of the row order the database returns.
        records.sort(QStringLiteral("MaterialName asc"));
        QStringList found;
        for (int row = 0; row < records.recordCount(); ++row)
            found << records.valueAt(row, 1).toString() + "=" +
                         QString::number(records.valueAt(row, 4).toDouble());
        QCOMPARE(found, rows);
    }
    QCOMPARE(m_logins, 0);
}

QTEST_GUILESS_MAIN(TestListQueries)
#include "tst_listqueries.moc"
