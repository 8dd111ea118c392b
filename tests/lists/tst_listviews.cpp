// The views of every list kind, the conditions their nodes make and the
// list queries that result, checked as text and run on the template schema.

#include "ListTestFiles.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "lists/ColumnTable.h"
#include "lists/FiledLetters.h"
#include "lists/ListKinds.h"
#include "lists/ListViews.h"

#include <QTest>

using namespace ListTestFiles;

namespace {

// The item base query that the default column file 1, 2, 3, 4 yields, used to spell out the
// expected item queries.
const QString kItemBase =
    QStringLiteral("select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList ");
// The leading space is kept on purpose: joined after " AND ", it gives two spaces, which the
// expected texts must reproduce.
const QString kFilter = QStringLiteral(" Cost > 5");

// Builds the query for one node of one view, the way a list window would. Only the locations view
// loads the On Location entry. The rent view lays the rent columns over the item table before the
// base query is built from that same table. regim must be a known kind and viewId a view that kind
// offers, since both results are dereferenced directly.
NodeQuery QueryOf(const QString &regim, int viewId, const QString &nodeKey, const QString &nodeText)
{
    const ListKind *kind = ListKindOf(regim);
    ColumnTable columns;
    LoadColumnTable(regim, columns, viewId == ViewLocations);
    if (viewId == ViewRent)
        LoadRentColumns(columns);
    const std::optional<ListView> view = ListViewOf(*kind, viewId);
    return NodeQueryOf(*kind, view->TreeSource, nodeKey, nodeText, columns, kind->baseQuery(columns));
}

} // namespace

class TestListViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void viewsOfEachKind_data();
    void viewsOfEachKind();
    void nodeIds_data();
    void nodeIds();

    void nodeQueries_data();
    void nodeQueries();
    void everyViewOfEveryKindRuns_data();
    void everyViewOfEveryKindRuns();
    void letterWithApostropheAndPercentRuns();
    void everyNameUnderOneLetterNode_data();
    void everyNameUnderOneLetterNode();

    void rentViewButtonsAndFilter_data();
    void rentViewButtonsAndFilter();
    void recordQueryOfOneRow();

private:
    int m_logins = 0;
};

// Before each test the column files are deleted, so every query uses the default columns. The
// template database is opened for the tests that run SQL.
void TestListViews::init()
{
    Remove({"MaterialList.ini", "CompanyList.ini", "PersonList.ini", "UserList.ini", "DocumentList.ini"});
    UseTemplateDatabase(m_logins);
}

// Three parallel lists per kind, in the order ListViewsOf returns the views: menu entry, tree
// caption, and the tree source that NodeQueryOf receives.
void TestListViews::viewsOfEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sources");

    QTest::newRow("items") << "Material"
                           << QStringList{"Locations",     "Categories", "ABC...Z", "Types",
                                          "Manufacturers", "Vendors",    "Rent",    "Zero level items"}
                           << QStringList{"Items by Locations",     "Item Categories",
                                          "Item in alphabetical",   "Item Types",
                                          "Items by Manufacturers", "Items by Vendors",
                                          "Rented Items",           "Zero level items"}
                           << QStringList{"Location",     "MaterialGroup", "MaterialABC", "MaterialType",
                                          "Manufacturer", "Company",       "RentGroup",   "Zerolevel"};
    QTest::newRow("companies") << "Company" << QStringList{"Categories", "ABC...Z", "Types"}
                               << QStringList{"Company Categories", "Company in alphabetical",
                                              "Company Types"}
                               << QStringList{"CompanyGroup", "CompanyABC", "CompanyType"};
    QTest::newRow("persons") << "Person" << QStringList{"Categories", "ABC...Z", "Types", "Companies"}
                             << QStringList{"Person Categories", "Person in alphabetical", "Person Types",
                                            "Persons by Vendors"}
                             << QStringList{"PersonGroup", "PersonABC", "PersonType", "Company"};
    QTest::newRow("users") << "User" << QStringList{"ABC...Z", "Categories", "Types"}
                           << QStringList{"User in alphabetical", "User Categories", "User Types"}
                           << QStringList{"UsersABC", "UsersGroup", "UsersType"};
    QTest::newRow("documents")
        << "Document" << QStringList{"Categories", "ABC...Z", "Types", "Companies", "Persons", "Projects"}
        << QStringList{"Document Categories",  "Document in alphabetical", "Document Types",
                       "Documents by Vendors", "Documents by Persons",     "Documents by Projects"}
        << QStringList{"DocumentGroup", "DocumentABC", "DocumentType", "Company", "Person", "Project"};
}

void TestListViews::viewsOfEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, sources);

    QStringList shownEntries, shownCaptions, shownSources;
    for (const ListView &view : ListViewsOf(*ListKindOf(kind))) {
        shownEntries << view.entryText;
        shownCaptions << view.TreeCaption;
        shownSources << view.TreeSource;
    }
    QCOMPARE(shownEntries, entries);
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(shownSources, sources);
    // A view another kind offers is not one of this kind's.
    QVERIFY(!ListViewOf(*ListKindOf(kind), 6));
    // Only items offer the locations view.
    if (kind != QLatin1String("Material"))
        QVERIFY(!ListViewOf(*ListKindOf(kind), ViewLocations));
}

// Each row gives a node key, the tree it belongs to, and the id NodeQueryId makes of it. A key is
// "gr" plus a number. With no number, group trees give 0 (their root), while record trees such as
// Company and Location give -99, as does a category key like "grcat7". Text that is not a number,
// or a number beyond 32 bits, gives 0.
void TestListViews::nodeIds_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("treeSource");
    QTest::addColumn<int>("queryId");

    QTest::newRow("root of a group tree") << "gr"
                                          << "MaterialGroup" << 0;
    QTest::newRow("group") << "gr12"
                           << "MaterialGroup" << 12;
    QTest::newRow("category of a record tree") << "grcat7"
                                               << "Company" << -99;
    QTest::newRow("root of the vendor tree") << "gr"
                                             << "Company" << -99;
    QTest::newRow("root of the location tree") << "gr"
                                               << "Location" << -99;
    QTest::newRow("vendor") << "gr5"
                            << "Company" << 5;
    QTest::newRow("not a number") << "grx"
                                  << "MaterialType" << 0;
    QTest::newRow("too large") << "gr99999999999"
                               << "MaterialType" << 0;
}

void TestListViews::nodeIds()
{
    QFETCH(QString, key);
    QFETCH(QString, treeSource);
    QFETCH(int, queryId);
    // NodeIdOfKey parses the key first, and NodeQueryId then turns that id into the value the
    // condition uses, depending on the tree.
    QCOMPARE(NodeQueryId(treeSource, NodeIdOfKey(key)), queryId);
}

// Each row picks a kind, a view number, a node key and text, and whether a filter is in force, and
// gives the full list query. A condition with OR is bracketed only when a filter follows, so the
// AND applies to the whole node condition.
void TestListViews::nodeQueries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<QString>("nodeText");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QString>("expected"); // "BASE" stands for the kind's base query

    QTest::newRow("item category") << "Material" << 1 << "gr3"
                                   << "Tools" << false << kItemBase + " where Categories=3";
    QTest::newRow("item category, filter")
        << "Material" << 1 << "gr3"
        << "Tools" << true << kItemBase + " where Categories=3 AND " + kFilter;
    QTest::newRow("item category root") << "Material" << 1 << "gr"
                                        << "Item Categories" << false << kItemBase + " where Categories=0";
    QTest::newRow("item type") << "Material" << 3 << "gr4"
                               << "Spare" << false << kItemBase + " where CType=4";
    // Letter views use the node text, trimmed, not the number in the key: " Bo " under gr30 gives
    // Like 'Bo%'.
    QTest::newRow("renamed item letter") << "Material" << 2 << "gr30"
                                         << " Bo " << false << kItemBase + " where MaterialName Like 'Bo%'";
    // The apostrophe is doubled inside the SQL literal, so O'B becomes 'O''B%'.
    QTest::newRow("item letter quoted")
        << "Material" << 2 << "gr30"
        << "O'B" << true << kItemBase + " where MaterialName Like 'O''B%' AND " + kFilter;
    QTest::newRow("item manufacturer") << "Material" << 9 << "gr2"
                                       << "Acme" << false << kItemBase + " where Manufacturer=2";
    QTest::newRow("item vendor") << "Material" << 4 << "gr8"
                                 << "Acme" << false << kItemBase + " where Vendor=8";
    // The vendor root gets id -99, which goes into the condition unchanged.
    QTest::newRow("item vendor root") << "Material" << 4 << "gr"
                                      << "Items by Vendors" << false << kItemBase + " where Vendor=-99";
    // Zero level compares no id; its condition accepts a sum of zero or no sum at all.
    QTest::newRow("zero level") << "Material" << 11 << "gr1"
                                << "Zero level items" << false
                                << kItemBase + " where SumQuantity=0 or SumQuantity is null";
    QTest::newRow("zero level, filter grouped")
        << "Material" << 11 << "gr1"
        << "Zero level items" << true
        << kItemBase + " where (SumQuantity=0 or SumQuantity is null) AND " + kFilter;
    QTest::newRow("company category") << "Company" << 1 << "gr2"
                                      << "Suppliers" << false << "BASE where Categories=2";
    QTest::newRow("renamed company letter") << "Company" << 2 << "gr2"
                                            << "Ab" << true << "BASE where FullName Like 'Ab%' AND " + kFilter;
    QTest::newRow("company type") << "Company" << 3 << "gr2"
                                  << "Big" << false << "BASE where CType=2";
    QTest::newRow("renamed person letter") << "Person" << 2 << "gr2"
                                           << "Mc" << false << "BASE where LastName Like 'Mc%'";
    QTest::newRow("person company") << "Person" << 4 << "gr6"
                                    << "Acme" << false << "BASE where CompanyKey=6";
    QTest::newRow("person company root") << "Person" << 4 << "gr"
                                         << "Persons by Vendors" << false << "BASE where CompanyKey=-99";
    QTest::newRow("renamed user letter") << "User" << 2 << "gr2"
                                         << "ad" << false << "BASE where UserName Like 'ad%'";
    QTest::newRow("user category") << "User" << 1 << "gr2"
                                   << "x" << false << "BASE where Categories=2";
    // The document letter compares against the trimmed name, so leading spaces in a stored name do
    // not keep it from its letter.
    QTest::newRow("renamed document letter") << "Document" << 2 << "gr2"
                                             << "Re" << false << "BASE where trim(DocumentName) Like 'Re%'";
    QTest::newRow("document company, filter grouped")
        << "Document" << 4 << "gr6"
        << "Acme" << true << "BASE where (CompanyFrom=6 OR CompanyTo=6) AND " + kFilter;
    QTest::newRow("document person") << "Document" << 7 << "gr6"
                                     << "Smith" << false << "BASE where PersonFrom=6 OR PersonTo=6";
    QTest::newRow("document project") << "Document" << 5 << "gr6"
                                      << "Build" << false << "BASE where ProjectKey=6";
}

void TestListViews::nodeQueries()
{
    QFETCH(QString, kind);
    QFETCH(int, view);
    QFETCH(QString, nodeKey);
    QFETCH(QString, nodeText);
    QFETCH(bool, filter);
    QFETCH(QString, expected);

    const NodeQuery query = QueryOf(kind, view, nodeKey, nodeText);
    // Rows for kinds other than items write BASE, and the query's own base text replaces it, so
    // only the condition part needs spelling out.
    expected.replace(QStringLiteral("BASE"), query.BaseQuery);
    QCOMPARE(ListQueryText(query, filter ? kFilter : QString()), expected);
    // Whatever the view, the first shown field is the record key.
    QCOMPARE(query.ShownFields.value(0), QStringLiteral("PKey"));
}

// Covers every view of every kind, each with the root key and nodes 1 and 2, with and without a
// filter. Rows are named like "Material Locations gr1 filtered".
void TestListViews::everyViewOfEveryKindRuns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<bool>("filter");

    for (const QString kind : {"Material", "Company", "Person", "User", "Document"}) {
        for (const ListView &view : ListViewsOf(*ListKindOf(kind))) {
            for (const QString key : {"gr", "gr1", "gr2"}) {
                for (bool filter : {false, true}) {
                    QTest::addRow("%s %s %s%s", qPrintable(kind), qPrintable(view.entryText), qPrintable(key),
                                  filter ? " filtered" : "")
                        << kind << view.id << key << filter;
                }
            }
        }
    }
}

void TestListViews::everyViewOfEveryKindRuns()
{
    QFETCH(QString, kind);
    QFETCH(int, view);
    QFETCH(QString, nodeKey);
    QFETCH(bool, filter);

    // The node text "A" serves the letter views; the other views take their value from the key.
    const NodeQuery query = QueryOf(kind, view, nodeKey, QStringLiteral("A"));
    // A filter of the kind's own columns: the item filter's cost, the
    // others' key.
    const QString condition = kind == QLatin1String("Material") ? kFilter : QStringLiteral(" PKey > 0");
    RecordSet records;
    // The SQL is kept so a failed open prints it. After the run, the columns are compared
    // lowercased with the shown fields, so only the spelling must agree with the database, not the
    // case.
    const QString sql = ListQueryText(query, filter ? condition : QString());
    OpenQuery(records, sql);
    QVERIFY2(records.isOpen(), qPrintable(sql));
    QCOMPARE(m_logins, 0);
    // The shown fields name the result's columns in order.
    for (int column = 0; column < query.ShownFields.size(); ++column)
        QCOMPARE(records.fieldName(column).toLower(), query.ShownFields.at(column).toLower());
}

void TestListViews::letterWithApostropheAndPercentRuns()
{
    QVERIFY(ExecuteStatement("insert into Material (MaterialName) values ('O''Neil% special')"));
    QVERIFY(ExecuteStatement("insert into Material (MaterialName) values ('ONeil plain')"));
    // The key gr40 plays no part; the condition comes from the text O'Neil, which must become Like
    // 'O''Neil%'. Only the first row matches, since the % in its name is data. Finding that single
    // row shows the apostrophe was doubled, not dropped, because 'ONeil%' would match the other
    // row instead.
    const NodeQuery query = QueryOf("Material", ViewLetters, "gr40", "O'Neil");
    RecordSet records;
    OpenQuery(records, ListQueryText(query, QString()));
    QVERIFY(records.isOpen());
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.value("MaterialName").toString(), QStringLiteral("O'Neil% special"));
    QCOMPARE(m_logins, 0);
}

// Rows give the table a letter view reads and the name field its letter compares with.
void TestListViews::everyNameUnderOneLetterNode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field"); // the one the letter compares with
    QTest::newRow("items") << "Material"
                           << "Material"
                           << "MaterialName";
    QTest::newRow("companies") << "Company"
                               << "Company"
                               << "FullName";
}

void TestListViews::everyNameUnderOneLetterNode()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, field);
    // Each name with the node it belongs under; "#" is the node after "Z".
    const QList<std::pair<QString, QString>> names{
        {"Über saw", "U"},   {"über bit", "U"},   {"Uhu glue", "U"},  {"Úzký pás", "U"},   {"Český nůž", "C"},
        {"čep", "C"},        {"Ærø rope", "A"},   {"æble", "A"},      {"ßpanner", "S"},    {"Øl tap", "O"},
        {"Œuvre", "O"},      {"Łódź drill", "L"}, {"İzmir tile", "I"}, {"ﬁle", "F"},       {"Ａcme", "A"},
        {"Ðal", "D"},        {"Þorn", "T"},       {"anvil", "A"},     {"Zinc", "Z"},       {"zinc", "Z"},
        {"3M tape", "#"},    {"#2 pencil", "#"},  {"'quoted'", "#"},  {" blank", "#"},     {"", "#"},
        {"Ωmega", "#"},      {"Дрель", "#"},      {"😀 smile", "#"},  {"%off", "#"},       {"_under", "#"},
        {"™ brand", "#"},
    };
    const ListKind *listKind = ListKindOf(kind);
    QHash<qint32, QString> expected;
    // Each name is stored, its new key is taken as the table's largest PKey, and the node it must
    // fall under is noted for that key. The loop also checks that FiledLetter, where 0 stands for
    // the "#" node, agrees with the listed node before any query runs.
    for (const auto &[name, letter] : names) {
        QVERIFY(ExecuteStatement("insert into " + table + " (" + field + ") values ('" + QuoteSql(name) + "')"));
        RecordSet last;
        OpenQuery(last, "select max(PKey) from " + table);
        expected.insert(ToLong(last.value(0)), letter);
        QCOMPARE(QString(FiledLetter(name) ? QChar::fromLatin1(FiledLetter(name)) : QChar('#')), letter);
    }
    // A null name has no initial at all and must end under "#".
    QVERIFY(ExecuteStatement("insert into " + table + " (" + field + ") values (null)"));
    RecordSet last;
    OpenQuery(last, "select max(PKey) from " + table);
    expected.insert(ToLong(last.value(0)), "#");

    QHash<qint32, QStringList> filedUnder;
    // The source is the kind's prefix with ABC, such as MaterialABC, the letter tree of the views
    // list.
    const QString source = listKind->TablePrefix + "ABC";
    ColumnTable columns;
    LoadColumnTable(kind, columns, false);
    QStringList nodes;
    // The nodes are A to Z, then "#" for every other initial.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        nodes << QString(QLatin1Char(letter));
    nodes << "#";
    // Every node is queried in turn, and each record found is noted under that node.
    for (const QString &node : std::as_const(nodes)) {
        // Letter nodes are keyed by "gr" and the letter's code, so A gives gr65; "#" has its own
        // key, kOtherInitialsNodeKey.
        const QString key = node == "#" ? kOtherInitialsNodeKey : "gr" + QString::number(node.front().unicode());
        const NodeQuery query = NodeQueryOf(*listKind, source, key, node, columns, listKind->baseQuery(columns));
        RecordSet records;
        OpenQuery(records, ListQueryText(query, QString()));
        QVERIFY2(records.isOpen(), qPrintable(node));
        for (; !records.eof(); records.moveNext())
            filedUnder[ToLong(records.value(0))] << node;
    }
    // value on an absent key gives an empty list, so a record found under no node fails just as
    // one under two nodes or the wrong node does.
    for (auto record = expected.cbegin(); record != expected.cend(); ++record)
        QCOMPARE(filedUnder.value(record.key()), QStringList{record.value()});
    QCOMPARE(m_logins, 0);
}

// The rent tree's root and node 1 show the received rent list with the receive button; node 2
// shows the shipped list with the ship button.
void TestListViews::rentViewButtonsAndFilter_data()
{
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("receive");
    QTest::addColumn<bool>("ship");

    QTest::newRow("root: rented in") << "gr"
                                     << "select * from MaterialActRecRent" << true << false;
    QTest::newRow("received on rent") << "gr1"
                                      << "select * from MaterialActRecRent" << true << false;
    QTest::newRow("shipped on loan") << "gr2"
                                     << "select * from MaterialActShipRent" << false << true;
}

void TestListViews::rentViewButtonsAndFilter()
{
    QFETCH(QString, nodeKey);
    QFETCH(QString, query);
    QFETCH(bool, receive);
    QFETCH(bool, ship);

    const NodeQuery node = QueryOf("Material", ViewRent, nodeKey, QString());
    QCOMPARE(node.showReceive, receive);
    QCOMPARE(node.showShip, ship);
    // The rent view shows its six fixed fields, whatever the column table held.
    QCOMPARE(node.ShownFields,
             QStringList({"PKey", "DateAct", "MaterialName", "Quantity", "CompanyName", "DateBack"}));
    // A filter in force is not appended: the rent queries have no WHERE part.
    QCOMPARE(ListQueryText(node, kFilter), query);
}

void TestListViews::recordQueryOfOneRow()
{
    // A base with no where part gets " where PKey=7" to reload a single record.
    QCOMPARE(RecordQueryText(kItemBase, "MaterialGroup", 7), kItemBase + " where PKey=7");
    const NodeQuery location = QueryOf("Material", ViewLocations, "gr3", "Shelf");
    // The location base already ends in its own where part, "... <> 0", so the key test is joined
    // with "and" instead.
    QVERIFY(RecordQueryText(location.BaseQuery, "Location", 7).endsWith(" <> 0 and PKey=7"));
    RecordSet records;
    // The combined text must also run on the database, not just read correctly.
    OpenQuery(records, RecordQueryText(location.BaseQuery, "Location", 7));
    QVERIFY(records.isOpen());
}

QTEST_GUILESS_MAIN(TestListViews)
#include "tst_listviews.moc"
