// The data layer over both engines: every case runs once on a database file
// (a copy of the template) and once on a fresh database of the PostgreSQL test
// cluster (skipped when ./test.sh has not started one). The program's own SQL
// goes through OpenQuery, SaveChanges and ExecuteStatement alike on both.

#include "ServerTestDatabase.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/PgConnection.h"
#include "data/RecordSet.h"
#include "data/ServerSchema.h"
#include "data/SqliteConnection.h"
#include "inventory/ItemQueries.h"

#include <QDateTime>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// "value|value|..." of one column over every row, nulls as <null>.
QString Column(const QString &sql, const QString &name)
{
    // Reads the whole result through the program's own OpenQuery, so every comparison built on it
    // uses the same query path the program uses, on whichever engine init connected.
    RecordSet records;
    OpenQuery(records, sql);
    // When the query does not open, the joined connection errors become the compared value. A
    // failing QCOMPARE then prints the reason instead of an empty string.
    if (!records.isOpen())
        return QStringLiteral("<failed: %1>").arg(CurrentConnectionErrors().join(QLatin1Char(' ')));
    QStringList values;
    // Rows are walked from the first to the end, so an empty result gives an empty string and two
    // rows give "a|b".
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        const QVariant value = records.value(name);
        // A null cell is rendered as <null> so it can be told apart from an empty text; a cleared
        // Warranty, for example, reads "<null>".
        values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    return values.join(QLatin1Char('|'));
}

// Adds one row through a record set and returns the key the save assigned. Each case uses it to
// build its fixture rows the way the program's editors do.
qint64 NewKey(const QString &table, const QString &keyName, const QList<std::pair<QString, QVariant>> &values)
{
    RecordSet records;
    // The tests' keys come out above zero (roundTripKeepsValues checks this), so "key=0" matches
    // no row. The set opens with the table's columns and no rows, and addNew appends to it.
    OpenQuery(records, QStringLiteral("select * from %1 where %2=0").arg(table, keyName));
    records.addNew();
    for (const auto &[name, value] : values)
        records.setValue(name, value);
    // The key is read from the current row after the save, so this relies on SaveChanges writing
    // the engine's assigned key back into the set.
    SaveChanges(records);
    return records.value(keyName).toLongLong();
}

// Runs one statement through the program's ExecuteStatement, for changes the cases make behind the
// record sets' backs.
void Run(const QString &sql)
{
    // QFAIL returns only from Run, so the calling case goes on after a failed statement, though
    // QTest has already recorded the failure with the statement text and errors.
    if (!ExecuteStatement(sql))
        QFAIL(qPrintable(sql + QLatin1String(": ") + CurrentConnectionErrors().join(QLatin1Char(' '))));
}

} // namespace

// Each slot runs once per global row, first on the file engine and then on the server, with init
// and cleanup around every run.
class TestBackends : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void storedQueriesOnFixture();
    void fieldTypesAndNames_data();
    void fieldTypesAndNames();
    void roundTripKeepsValues();
    void conflictWritesNothing();
    void editedItemKeepsItsPlaceInTheList();
    void failedFirstWriteLeavesNothing();
    void textComparesWithoutCase_data();
    void textComparesWithoutCase();
    void badStatementGoesThroughFailurePath();

    void serverRefusalsGoThroughFailurePath_data();
    void serverRefusalsGoThroughFailurePath();
    void serverSchemaMatchesTemplate();
    void serverConnectionLostBetweenQueries();
    void serverConnectionLostInsideSave();
    void firstStatementOnAnEndedConnection_data();
    void firstStatementOnAnEndedConnection();
    void batchOnAnEndedConnection_data();
    void batchOnAnEndedConnection();
    void keptStatementFollowsSchemaChange_data();
    void keptStatementFollowsSchemaChange();
    void keptStatementsAreBounded();
    void keptStatementsGoWithAnEndedConnection();

private:
    // Holds the engine connection for the current run: connected in init and disconnected in
    // cleanup.
    TestEngine m_engine;
    // Counts calls to the login hook, which the failure path invokes after logging the user out.
    // It is reset to zero in init.
    int m_logins = 0;
};

void TestBackends::initTestCase_data()
{
    // The global column: every test function gets one "file" run and one "server" run.
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestBackends::init()
{
    QFETCH_GLOBAL(bool, server);
    // Every case starts logged in, because the failure-path cases assert that a failed query
    // clears LoggedIn, and a logout left by an earlier case would otherwise carry over.
    CurrentUser.LoggedIn = true;
    m_logins = 0;
    // The hook only counts instead of showing a login. The lambda captures this, which is why
    // cleanup clears the hook again.
    DataHooks::setLoginFunction([this] { ++m_logins; });
    // The server run is skipped here, before any connection is attempted, when no test cluster is
    // running.
    if (server)
        SKIP_WITHOUT_SERVER();
    // Each run starts from the template's contents or a fresh database, so keys and row counts do
    // not depend on earlier cases.
    m_engine.connect(server, QStringLiteral("backends.mdb"));
}

void TestBackends::cleanup()
{
    // Disconnects before the hook is cleared, so anything the disconnect triggers still reaches a
    // live hook.
    m_engine.disconnect();
    DataHooks::setLoginFunction({});
}

// Receiving 10 at A, shipping 3 from A and moving 1 from A to B leave A 6,
// B 1, total 7: in the kept figures, the item list and the per-location
// statement of the item editor.
void TestBackends::storedQueriesOnFixture()
{
    // The locations and the item are created first so the actions below can name their keys.
    const qint64 a = NewKey(QStringLiteral("Location"), QStringLiteral("GroupID"),
                            {{QStringLiteral("GroupName"), QStringLiteral("A")}});
    const qint64 b = NewKey(QStringLiteral("Location"), QStringLiteral("GroupID"),
                            {{QStringLiteral("GroupName"), QStringLiteral("B")}});
    const qint64 item = NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
                               {{QStringLiteral("MaterialName"), QStringLiteral("Widget")}});
    // Each arg call fills the lowest remaining placeholder in turn: item, type, quantity,
    // from-location, to-location.
    const QString insert =
        QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, "
                       "FromLocation, ToLocation) values (%1, %2, '2024-03-01 00:00:00', %3, "
                       "%4, %5)");
    // In the order of the comment above: receiving 10 at A, shipping -3 from A, moving 1 from A to
    // B. A holds 10 - 3 - 1 = 6, B holds 1, and the total is 7 because the move nets zero.
    Run(insert.arg(item).arg(0).arg(10).arg(0).arg(a));
    Run(insert.arg(item).arg(1).arg(-3).arg(a).arg(0));
    Run(insert.arg(item).arg(2).arg(1).arg(a).arg(b));

    const QString key = QString::number(item);
    // The list figure is 10 - 3 = 7; the move between A and B leaves the total unchanged.
    QCOMPARE(
        Column(QStringLiteral("select * from MaterialList where PKey=") + key, QStringLiteral("SumQuantity")),
        QStringLiteral("7"));
    // An explicit order makes "A|B" independent of the order either engine returns by itself.
    QCOMPARE(Column(QStringLiteral("select * from MaterialStock where MaterialKey=") + key +
                        QStringLiteral(" order by LocationName"),
                    QStringLiteral("LocationName")),
             QStringLiteral("A|B"));
    // Same order as the names above, so "6|1" lines up with A and B.
    QCOMPARE(Column(QStringLiteral("select * from MaterialStock where MaterialKey=") + key +
                        QStringLiteral(" order by LocationName"),
                    QStringLiteral("OnLocation")),
             QStringLiteral("6|1"));

    // The item editor's statement: derived tables, iif and isnull.
    RecordSet perLocation;
    // OnHandByLocationSql takes a 32-bit key, so the 64-bit key from NewKey is narrowed; the small
    // keys of a fresh fixture fit.
    OpenQuery(perLocation, OnHandByLocationSql(static_cast<qint32>(item)));
    // Sorted on the client by GroupID. Location a was created before b, and keys grow by one per
    // insert (checked in roundTripKeepsValues), so A lands at index 0.
    perLocation.sort(QStringLiteral("GroupID"));
    QCOMPARE(perLocation.recordCount(), 2);
    QCOMPARE(perLocation.valueAt(0, perLocation.fieldIndex(QStringLiteral("GroupID"))).toLongLong(), a);
    QCOMPARE(perLocation.valueAt(0, perLocation.fieldIndex(QStringLiteral("On_Location"))).toDouble(), 6.0);
    QCOMPARE(perLocation.valueAt(1, perLocation.fieldIndex(QStringLiteral("GroupID"))).toLongLong(), b);
    QCOMPARE(perLocation.valueAt(1, perLocation.fieldIndex(QStringLiteral("On_Location"))).toDouble(), 1.0);

    // A deleted shipping gives its 3 back, through the kept figures.
    Run(QStringLiteral("delete * from MaterialAction where TypeAct=1 and MaterialKey=") + key);
    // With the shipping row gone, only the receipt of 10 and the zero-net move remain, so the kept
    // figure must follow the delete to "10".
    QCOMPARE(Column(QStringLiteral("select SumQuantity from MaterialOnHand where MaterialKey=") + key,
                    QStringLiteral("SumQuantity")),
             QStringLiteral("10"));
}

void TestBackends::fieldTypesAndNames_data()
{
    // Each row names a field and the FieldType the record set must report for it, on both engines
    // alike.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::newRow("key") << "PKey" << int(FieldType::Integer);
    QTest::newRow("text") << "MaterialName" << int(FieldType::Text);
    QTest::newRow("long text") << "Notes" << int(FieldType::LongText);
    QTest::newRow("double") << "Cost" << int(FieldType::Double);
    // The link column to categories is expected to come back as a plain Integer.
    QTest::newRow("link") << "Categories" << int(FieldType::Integer);
    QTest::newRow("date") << "Warranty" << int(FieldType::Date);
    QTest::newRow("picture") << "Photo" << int(FieldType::LongBinary);
    QTest::newRow("computed sum") << "Total" << int(FieldType::Double);
    QTest::newRow("computed count") << "Rows" << int(FieldType::Integer);
}

// Types and the names as the program spells them, for base and computed fields.
void TestBackends::fieldTypesAndNames()
{
    QFETCH(QString, field);
    QFETCH(int, type);
    // One row with Cost 2.5 is added so that select * returns a row and the aggregate has a value
    // to sum (Total 2.5, Rows 1).
    NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
           {{QStringLiteral("MaterialName"), QStringLiteral("x")}, {QStringLiteral("Cost"), 2.5}});
    RecordSet records;
    // Total and Rows exist only in the aggregate query. PostgreSQL folds unquoted aliases to lower
    // case, so the fieldName check shows the program still returns them spelled "Total" and
    // "Rows".
    OpenQuery(records, field == QLatin1String("Total") || field == QLatin1String("Rows")
                           ? QStringLiteral("select sum(Cost) AS Total, count(*) AS Rows from Material")
                           : QStringLiteral("select * from Material"));
    QVERIFY(records.isOpen());
    const int column = records.fieldIndex(field);
    // A negative index means fieldIndex found no such name.
    QVERIFY(column >= 0);
    QCOMPARE(records.fieldName(column), field);
    QCOMPARE(int(records.fieldType(column)), type);
}

void TestBackends::roundTripKeepsValues()
{
    // The bytes include a zero, 0xff, a backslash, a single quote and a double quote. The explicit
    // length of 7 keeps the leading zero byte from ending the array.
    const QByteArray photo("\x00\x01\xff\\x'\"", 7);
    // A line break, accented letters, a CJK character and both quote kinds check that text
    // survives escaping and encoding unchanged.
    const QString notes = QStringLiteral("Line one\nLine two: \u00e9\u00df\u4e2d 'quoted' \"double\"");
    const qint64 first = NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
                                {{QStringLiteral("MaterialName"), QStringLiteral("Drill 10mm")},
                                 {QStringLiteral("Notes"), notes},
                                 {QStringLiteral("Cost"), 12.75},
                                 {QStringLiteral("Categories"), 3},
                                 {QStringLiteral("Warranty"), QDate(2026, 5, 4)},
                                 {QStringLiteral("Photo"), photo}});
    const qint64 second = NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
                                 {{QStringLiteral("MaterialName"), QStringLiteral("Saw")}});
    QVERIFY(first > 0);
    // Keys are handed out in sequence on both engines, so the second insert gets the first key
    // plus one.
    QCOMPARE(second, first + 1);

    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Material where PKey=") + QString::number(first));
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.value(QStringLiteral("MaterialName")).toString(), QStringLiteral("Drill 10mm"));
    QCOMPARE(records.value(QStringLiteral("Notes")).toString(), notes);
    QCOMPARE(records.value(QStringLiteral("Cost")).toDouble(), 12.75);
    QCOMPARE(records.value(QStringLiteral("Categories")).toInt(), 3);
    // A date is read back as a date-time at the start of that day, hence the startOfDay
    // comparison.
    QCOMPARE(records.value(QStringLiteral("Warranty")).toDateTime(), QDate(2026, 5, 4).startOfDay());
    QCOMPARE(records.value(QStringLiteral("Photo")).toByteArray(), photo);
    QVERIFY(records.value(QStringLiteral("Vendor")).toInt() == 0); // the column default

    // Changed, then cleared: nulls written back as nulls.
    records.setValue(QStringLiteral("Cost"), 13);
    // An invalid QVariant marks the field as null for the save.
    records.setValue(QStringLiteral("Warranty"), QVariant());
    SaveChanges(records);
    // The integer 13 stored in a double column reads back as "13" on both engines.
    QCOMPARE(Column(QStringLiteral("select Cost from Material where PKey=") + QString::number(first),
                    QStringLiteral("Cost")),
             QStringLiteral("13"));
    QCOMPARE(Column(QStringLiteral("select Warranty from Material where PKey=") + QString::number(first),
                    QStringLiteral("Warranty")),
             QStringLiteral("<null>"));

    // The same set, already saved once, is reused for the deletion, so the set must be in a clean
    // state after a successful save. Only the second row remains afterwards.
    records.deleteCurrent();
    SaveChanges(records);
    QCOMPARE(Column(QStringLiteral("select PKey from Material order by PKey"), QStringLiteral("PKey")),
             QString::number(second));
}

// A change that another workstation overtook fails the whole save: the rows
// written before it, a deletion and an added row are all undone.
void TestBackends::conflictWritesNothing()
{
    // Three rows, each with Cost 1, in key order one, two, three.
    for (const char *name : {"one", "two", "three"})
        NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
               {{QStringLiteral("MaterialName"), QString::fromLatin1(name)}, {QStringLiteral("Cost"), 1}});
    RecordSet records;
    // The cursor stands on the first row right after opening, so the first setValue changes row
    // "one" without a move.
    OpenQuery(records, QStringLiteral("select PKey, MaterialName, Cost from Material order by PKey"));
    records.setValue(QStringLiteral("Cost"), 10); // row 1
    records.moveNext();
    records.deleteCurrent(); // row 2
    records.moveNext();
    records.setValue(QStringLiteral("Cost"), 30); // row 3, changed meanwhile
    records.addNew();
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("four"));

    // This update goes around the record set, which still holds Cost 1 for "three", so the pending
    // change on row 3 is stale when the save runs.
    Run(QStringLiteral("update Material set Cost=99 where MaterialName='three'"));
    // The save throws instead of returning a status, and the pending changes stay in the set so
    // the user could retry.
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(records));
    QVERIFY(records.hasPendingChanges());
    // "two" is still present and "four" was never added, so the deletion and the insert were both
    // undone.
    QCOMPARE(Column(QStringLiteral("select MaterialName, Cost from Material order by PKey"),
                    QStringLiteral("MaterialName")),
             QStringLiteral("one|two|three"));
    // Row one's change to 10 was undone, and the outside value 99 for "three" is kept, not
    // overwritten by 30.
    QCOMPARE(Column(QStringLiteral("select MaterialName, Cost from Material order by PKey"),
                    QStringLiteral("Cost")),
             QStringLiteral("1|1|99"));

    // The connection is fit for the next operation after the rollback.
    RecordSet again;
    // A new save on the same connection must work; a transaction left open by the failed save
    // would break it.
    OpenQuery(again, QStringLiteral("select PKey, Cost from Material where MaterialName='one'"));
    again.setValue(QStringLiteral("Cost"), 5);
    SaveChanges(again);
    QCOMPARE(
        Column(QStringLiteral("select Cost from Material where MaterialName='one'"), QStringLiteral("Cost")),
        QStringLiteral("5"));
}

// An unsorted list comes in key order on both engines: an item edited in
// its editor stays where it was when the list is loaded again (the server
// writes a changed row anew, after the others).
void TestBackends::editedItemKeepsItsPlaceInTheList()
{
    QStringList keys;
    for (const char *name : {"Anvil", "Bolt", "Clamp", "Drill"})
        keys << QString::number(NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
                                       {{QStringLiteral("MaterialName"), QString::fromLatin1(name)}}));
    // The trailing space lets the cases append "where ..." or "order by ..." directly.
    const QString list = QStringLiteral("select PKey, MaterialName, SumQuantity from MaterialList ");
    // With no order clause, the list is expected in key order from the start.
    QCOMPARE(Column(list, QStringLiteral("PKey")), keys.join(QLatin1Char('|')));

    RecordSet editor;
    // The editor rewrites the first row through SaveChanges, and Run changes the second by
    // statement. Both kinds of update make the server write a new row version.
    OpenQuery(editor, QStringLiteral("select * from Material where PKey=") + keys.first());
    editor.setValue(QStringLiteral("MaterialName"), QStringLiteral("Anvil, heavy"));
    SaveChanges(editor);
    Run(QStringLiteral("update Material set Cost=2 where PKey=") + keys.at(1));

    // After both edits the unordered list must still come back in key order, not with the changed
    // rows at the end.
    QCOMPARE(Column(list, QStringLiteral("PKey")), keys.join(QLatin1Char('|')));
    // A filter keeps the key order too: "Clamp" drops out and the rest stay in place.
    QCOMPARE(Column(list + QStringLiteral("where MaterialName <> 'Clamp'"), QStringLiteral("MaterialName")),
             QStringLiteral("Anvil, heavy|Bolt|Drill"));
    // A statement that names its order keeps it.
    QCOMPARE(Column(list + QStringLiteral("order by MaterialName desc"), QStringLiteral("MaterialName")),
             QStringLiteral("Drill|Clamp|Bolt|Anvil, heavy"));
}

// The first write of a save fails (on the server it goes with the BEGIN in
// one batch): nothing is written, the changes stay pending, and the same
// connection saves the corrected row.
void TestBackends::failedFirstWriteLeavesNothing()
{
    const qint64 taken = NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
                                {{QStringLiteral("MaterialName"), QStringLiteral("first")}});
    RecordSet records;
    // Opens an empty set with the table's columns to collect new rows.
    OpenQuery(records, QStringLiteral("select * from Material where PKey=0"));
    records.addNew();
    // Reusing the first row's key makes the first insert of the save fail on the duplicate, before
    // "third" is written.
    records.setValue(QStringLiteral("PKey"), taken);
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("second"));
    records.addNew();
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("third"));
    // The save fails as a whole, so "third", which is valid by itself, is not written either.
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(records));
    QVERIFY(records.hasPendingChanges());
    QCOMPARE(Column(QStringLiteral("select MaterialName from Material order by PKey"),
                    QStringLiteral("MaterialName")),
             QStringLiteral("first"));

    // Goes back to the failed row. Only "first" exists, with key taken, so taken + 10 is free.
    records.moveFirst();
    records.setValue(QStringLiteral("PKey"), taken + 10);
    SaveChanges(records);
    QVERIFY(!records.hasPendingChanges());
    // Ordered by name, because "second" now has key taken + 10 and the key "third" gets is not
    // fixed by the test.
    QCOMPARE(Column(QStringLiteral("select MaterialName from Material order by MaterialName"),
                    QStringLiteral("MaterialName")),
             QStringLiteral("first|second|third"));
    // The last row of the set is "third"; its key was assigned by the retried save and written
    // back into the set.
    records.moveLast();
    QCOMPARE(records.value(QStringLiteral("MaterialName")).toString(), QStringLiteral("third"));
    QVERIFY(records.value(QStringLiteral("PKey")).toLongLong() > taken);
}

void TestBackends::textComparesWithoutCase_data()
{
    // Each row gives a where clause over drill 1, Anvil 2, bolt 2.5 and Chisel 3, with the names
    // expected in name order.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("names");
    QTest::newRow("equals") << "MaterialName = 'DRILL'"
                            << "drill";
    QTest::newRow("like") << "MaterialName like 'dr%'"
                          << "drill";
    // Compared without case, "Anvil" falls between 'a' and 'B', while "bolt" sorts after 'B' and
    // drops out.
    QTest::newRow("between") << "MaterialName Between 'a' AND 'B'"
                             << "Anvil";
    // Without case the order is Anvil|bolt|Chisel|drill; a byte-wise order would give
    // Anvil|Chisel|bolt|drill.
    QTest::newRow("order") << "1=1"
                           << "Anvil|bolt|Chisel|drill";
    QTest::newRow("ucase") << "ucase(MaterialName) = 'BOLT'"
                           << "bolt";
    // str of a positive number is expected with a leading space, so ' 2.5' matches bolt's cost.
    QTest::newRow("str") << "str(Cost) = ' 2.5'"
                         << "bolt";
}

void TestBackends::textComparesWithoutCase()
{
    QFETCH(QString, where);
    QFETCH(QString, names);
    const QList<std::pair<QString, double>> items = {
        {"drill", 1}, {"Anvil", 2}, {"bolt", 2.5}, {"Chisel", 3}};
    for (const auto &[name, cost] : items)
        NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
               {{QStringLiteral("MaterialName"), name}, {QStringLiteral("Cost"), cost}});
    QCOMPARE(Column(QStringLiteral("select MaterialName from Material where ") + where +
                        QStringLiteral(" order by MaterialName"),
                    QStringLiteral("MaterialName")),
             names);
}

void TestBackends::badStatementGoesThroughFailurePath()
{
    RecordSet records;
    // A query on an unknown table takes the failure path: the query does not open, the user is
    // logged out, the login hook is called once, and exactly one error is recorded.
    OpenQuery(records, QStringLiteral("select * from NoSuchTable"));
    QVERIFY(!records.isOpen());
    QVERIFY(!CurrentUser.LoggedIn);
    QCOMPARE(m_logins, 1);
    QCOMPARE(CurrentConnectionErrors().size(), 1);
    // A failing statement is reported by returning false instead of throwing.
    QVERIFY(!ExecuteStatement(QStringLiteral("update NoSuchTable set x=1")));
    // One statement per text, on both engines.
    CurrentUser.LoggedIn = true;
    // LoggedIn is set again so this check starts from the same state as the first. The text holds
    // two statements, each valid alone.
    QVERIFY(!ExecuteStatement(QStringLiteral("update Material set Cost=1; delete from Material")));
}

void TestBackends::serverRefusalsGoThroughFailurePath_data()
{
    // Each row names what is spoiled in the connection and a piece of text the joined errors must
    // contain.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << "password"
                                    << "password authentication failed";
    QTest::newRow("server down") << "host"
                                 << "Cannot connect to the database server";
    QTest::newRow("no schema") << "empty"
                               << "stocklane-cli server-init";
}

// A refusal of the server logs the user out like any failed query, with a
// message that never shows the password.
void TestBackends::serverRefusalsGoThroughFailurePath()
{
    QFETCH_GLOBAL(bool, server);
    QFETCH(QString, change);
    QFETCH(QString, message);
    // The file engine has no server to refuse a connection, so the file run is skipped.
    if (!server)
        QSKIP("server only");
    const QString password = ServerTestDatabase::password();
    QString connection;
    std::unique_ptr<ServerTestDatabase> empty;
    // The "not-" prefix turns the real password into a wrong one for the same user, database and
    // host.
    if (change == QLatin1String("password")) {
        connection =
            BuildConnectionString(QStringLiteral("2"), m_engine.server()->name(), ServerTestDatabase::user(),
                                  QStringLiteral("not-") + password, ServerTestDatabase::host());
    } else if (change == QLatin1String("host")) {
        // The test's home folder is passed as the host, where the row expects that no server can
        // be reached.
        connection = BuildConnectionString(QStringLiteral("2"), m_engine.server()->name(),
                                           ServerTestDatabase::user(), password, TestHome::folder());
    } else {
        // A second test database is made, and its connection string is used. The unique_ptr keeps
        // it alive until the case ends; the row expects a message pointing at the setup command.
        empty = std::make_unique<ServerTestDatabase>(true);
        connection = empty->connectionString();
    }
    // From here on the program's queries use the spoiled connection; m_engine's cleanup still runs
    // after the case.
    SetConnectionString(connection);
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Material"));
    QVERIFY(!records.isOpen());
    QVERIFY(!CurrentUser.LoggedIn);
    QCOMPARE(m_logins, 1);
    const QString errors = CurrentConnectionErrors().join(QLatin1Char(' '));
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // The password is part of the connection string, yet it must appear nowhere in the errors the
    // user sees.
    QVERIFY(!errors.contains(password));
    // OpenQueryDirect reports the same refusal by throwing DataError rather than returning an
    // unopened set.
    QVERIFY_THROWS_EXCEPTION(DataError, OpenQueryDirect(records, QStringLiteral("select * from Material")));
}

namespace {

// "table: column column ..." per table and view, and the index names, of the
// template file.
QStringList FileSchema(const QString &path)
{
    // Opened read-only, so reading the schema cannot change the file that is being compared.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList lines;
    // Returns every column of every row as text. Reading stops at the first step that is not
    // SQLITE_ROW, whether the statement is done or failed.
    const auto rows = [db](const QString &sql) {
        QList<QStringList> result;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            result << row;
        }
        sqlite3_finalize(stmt);
        return result;
    };
    // Internal sqlite_ objects are left out. Sorting by lower(name) lines the file's names up with
    // the server's.
    for (const QStringList &object : rows(QStringLiteral(
             "select type, name from sqlite_master where type in ('table','view') and name not "
             "like 'sqlite%' order by lower(name)"))) {
        QStringList columns;
        for (const QStringList &column :
             rows(QStringLiteral("select name from pragma_table_info('%1')").arg(object[1])))
            columns << column[0].toLower();
        // Names are lower-cased because PostgreSQL folds unquoted names; SQLite's type words
        // "table" and "view" match what the server query produces.
        lines << object[0] + QLatin1Char(' ') + object[1].toLower() + QStringLiteral(": ") +
                     columns.join(QLatin1Char(' '));
    }
    // Automatic indexes named sqlite_autoindex_... are left out by the same filter.
    for (const QStringList &index : rows(QStringLiteral("select name from sqlite_master where type='index' "
                                                        "and name not like 'sqlite%' order by lower(name)")))
        lines << QStringLiteral("index ") + index[0].toLower();
    sqlite3_close(db);
    return lines;
}

QStringList ServerSchema(PgConnection &connection)
{
    QStringList lines;
    // relkind 'v' becomes "view" and 'r' becomes "table" to match the file side. Columns with
    // attnum > 0 exclude system columns, dropped columns are skipped, and string_agg keeps column
    // order.
    const PgResult objects = connection.execute(
        QStringLiteral("select case c.relkind when 'v' then 'view' else 'table' end, c.relname,"
                       " string_agg(a.attname, ' ' order by a.attnum)"
                       " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                       " join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                       " where n.nspname = current_schema() and c.relkind in ('r', 'v')"
                       " group by c.relkind, c.relname order by c.relname"));
    for (int row = 0; row < objects.rows(); ++row)
        lines << objects.text(row, 0) + QLatin1Char(' ') + objects.text(row, 1) + QStringLiteral(": ") +
                     objects.text(row, 2);
    // Primary-key indexes, named with a _pkey suffix, are left out of the index list.
    const PgResult indexes = connection.execute(
        QStringLiteral("select indexname from pg_indexes where schemaname = current_schema()"
                       " and indexname not like '%_pkey' order by indexname"));
    for (int row = 0; row < indexes.rows(); ++row)
        lines << QStringLiteral("index ") + indexes.text(row, 0);
    return lines;
}

} // namespace

// The server's schema comes from the same scripts as the template file as
// the program opens it (the tables of its own added): the same tables, views
// and indexes, with the same columns in the same order.
void TestBackends::serverSchemaMatchesTemplate()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("compares the file with the server once");
    // A separate connection reads the server catalogs, apart from the program's kept connection.
    PgConnection connection(ParseConnectionString(m_engine.server()->connectionString()));
    const QString opened = TestHome::copyTemplate(QStringLiteral("schema.mdb"));
    {
        // Opening the copy with the program's connection adds the program's own tables. The scope
        // closes it before FileSchema reads the file.
        SqliteConnection program(opened);
    }
    const QStringList file = FileSchema(opened);
    const QStringList onServer = ServerSchema(connection);
    // Guards against both sides being empty or near-empty and so comparing equal.
    QVERIFY(file.size() > 100);
    // Joined with line breaks so a mismatch shows up as a line-by-line difference.
    QCOMPARE(onServer.join(QLatin1Char('\n')), file.join(QLatin1Char('\n')));
}

namespace {

// Ends the server session with the given process number, as a server restart
// or a dropped network would, from a connection of its own; returns once the
// session is gone.
void EndSession(const ServerTestDatabase &database, qint64 pid)
{
    // A session cannot be ended cleanly from inside itself, so a second connection ends it. The
    // second argument makes the call wait up to 10000 ms for the session to exit.
    PgConnection other(ParseConnectionString(database.connectionString()));
    other.execute(QStringLiteral("SELECT pg_terminate_backend($1, 10000)"), {QVariant(pid)});
}

qint64 SessionOfKeptConnection()
{
    // Asks through the program's own kept connection for its server process number.
    RecordSet session;
    OpenQuery(session, QStringLiteral("select pg_backend_pid() AS Pid"));
    return session.value(QStringLiteral("Pid")).toLongLong();
}

} // namespace

// The server ended the kept connection while it was idle: the next query, save
// and statement each connect once more and work, with no one logged out.
void TestBackends::serverConnectionLostBetweenQueries()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    const ServerTestDatabase &database = *m_engine.server();
    // The process number is fetched anew before each loss, because each reconnect gives a new
    // session.
    EndSession(database, SessionOfKeptConnection());
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, MaterialName from Material"));
    QVERIFY(records.isOpen());

    EndSession(database, SessionOfKeptConnection());
    records.addNew();
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("saved"));
    // Must complete without throwing, on a connection made anew inside the save.
    SaveChanges(records);

    EndSession(database, SessionOfKeptConnection());
    QVERIFY(ExecuteStatement(
        QStringLiteral("update Material set MaterialName='run' where MaterialName='saved'")));
    QCOMPARE(Column(QStringLiteral("select MaterialName from Material"), QStringLiteral("MaterialName")),
             QStringLiteral("run"));
    // No query failed in the user's eyes: still logged in, and the login hook was never called.
    QVERIFY(CurrentUser.LoggedIn);
    QCOMPARE(m_logins, 0);
}

// The connection is lost after the save began: the save fails with nothing
// of it written, and the next save works.
void TestBackends::serverConnectionLostInsideSave()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
           {{QStringLiteral("MaterialName"), QStringLiteral("one")}});
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, MaterialName from Material"));
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("changed"));
    records.addNew();
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("two"));
    // The check's callback gets the rows of check.sql, here the save's own process number, and
    // ends that session. This places the loss after the save began.
    SaveCheck check;
    check.lockTable = QStringLiteral("Material");
    check.lockKeyColumn = QStringLiteral("PKey");
    // The lock key is the current row's key, the row "one" that the save changes.
    check.lockKey = records.value(QStringLiteral("PKey")).toLongLong();
    check.sql = QStringLiteral("select pg_backend_pid() AS Pid");
    const ServerTestDatabase &database = *m_engine.server();
    check.check = [&database](RecordSet &rows) {
        EndSession(database, rows.value(QStringLiteral("Pid")).toLongLong());
    };
    // The save fails, and neither the change to "one" nor the new "two" is written.
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(records, check));
    QVERIFY(records.hasPendingChanges());
    QCOMPARE(Column(QStringLiteral("select MaterialName from Material order by PKey"),
                    QStringLiteral("MaterialName")),
             QStringLiteral("one"));
    // A plain save without the check then writes both the change and the added row.
    SaveChanges(records);
    QCOMPARE(Column(QStringLiteral("select MaterialName from Material order by PKey"),
                    QStringLiteral("MaterialName")),
             QStringLiteral("changed|two"));
}

void TestBackends::firstStatementOnAnEndedConnection_data()
{
    // Each row gives a first statement and whether it is expected to be sent again on a new
    // connection.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("runs");
    QTest::newRow("a read runs on a new connection") << "select count(*) from material" << true;
    // The leading space checks that a BEGIN is still recognised when the text does not start with
    // it.
    QTest::newRow("a save's BEGIN runs on a new connection") << " BEGIN" << true;
    QTest::newRow("a change is not sent again") << "update material set materialname = 'x'" << false;
}

// A kept connection that the server ended after it was looked at: its first
// statement finds it gone. Only a statement that changes nothing by running
// twice is sent once more.
void TestBackends::firstStatementOnAnEndedConnection()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    const ServerTestDatabase &database = *m_engine.server();
    // A connection of its own rather than the program's, so the case controls when its session
    // ends.
    PgConnection kept(ParseConnectionString(database.connectionString()));
    const qint64 pid = kept.execute(QStringLiteral("select pg_backend_pid()")).text(0, 0).toLongLong();
    // The connection is marked reused and then its session is ended, so the next statement is the
    // first to find it gone.
    kept.markReused();
    EndSession(database, pid);
    if (runs) {
        kept.execute(sql);
        // A different process number shows the statement ran on a newly made session.
        QVERIFY(kept.execute(QStringLiteral("select pg_backend_pid()")).text(0, 0).toLongLong() != pid);
    } else {
        // The update could change data twice if sent again, so the loss is reported instead.
        QVERIFY_THROWS_EXCEPTION(DataError, kept.execute(sql));
    }
}

void TestBackends::batchOnAnEndedConnection_data()
{
    // Each row gives a batch and whether it is expected to be sent again after the loss.
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<bool>("runs");
    QTest::newRow("an open transaction's writes run on a new connection")
        << QStringList{"BEGIN", "insert into material (materialname) values ('x')"} << true;
    QTest::newRow("a batch that commits is not sent again")
        << QStringList{"BEGIN", "insert into material (materialname) values ('x')", "COMMIT"} << false;
    QTest::newRow("writes outside a transaction are not sent again")
        << QStringList{"insert into material (materialname) values ('x')"} << false;
}

// A batch of statements on a kept connection that the server ended: sent
// once more only when nothing of it can have been committed.
void TestBackends::batchOnAnEndedConnection()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    QFETCH(QStringList, batch);
    QFETCH(bool, runs);
    const ServerTestDatabase &database = *m_engine.server();
    PgConnection kept(ParseConnectionString(database.connectionString()));
    const qint64 pid = kept.execute(QStringLiteral("select pg_backend_pid()")).text(0, 0).toLongLong();
    kept.markReused();
    EndSession(database, pid);
    // Each statement carries its text and an empty parameter list.
    std::vector<PgConnection::Statement> statements;
    for (const QString &sql : batch)
        statements.push_back({sql, {}});
    if (runs) {
        // One result per statement; the last is the insert, with one row affected.
        const std::vector<PgResult> results = kept.executeBatch(statements);
        QCOMPARE(results.size(), statements.size());
        QCOMPARE(results.back().affectedRows(), 1);
        QVERIFY(kept.execute(QStringLiteral("select pg_backend_pid()")).text(0, 0).toLongLong() != pid);
        // The transaction opened on the new session is committed here, and then the program's
        // connection sees the row "x".
        kept.execute(QStringLiteral("COMMIT"));
        QCOMPARE(Column(QStringLiteral("select MaterialName from Material"), QStringLiteral("MaterialName")),
                 QStringLiteral("x"));
    } else {
        // The batch is reported as failed, and the count of 0 shows nothing of it was written.
        QVERIFY_THROWS_EXCEPTION(DataError, kept.executeBatch(statements));
        QCOMPARE(Column(QStringLiteral("select count(*) AS N from Material"), QStringLiteral("N")),
                 QStringLiteral("0"));
    }
}

namespace {

// The texts of the statements this connection has prepared on the server.
QStringList PreparedTexts(PgConnection &connection)
{
    // Lists the prepared statements of this connection's session only. The filter keeps this
    // query's own text out in case it is prepared too.
    const PgResult result = connection.execute(QStringLiteral(
        "select statement from pg_prepared_statements where statement not like '%pg_prepared%' "
        "order by statement"));
    QStringList texts;
    for (int row = 0; row < result.rows(); ++row)
        texts << result.text(row, 0);
    return texts;
}

QString Columns(const PgResult &result)
{
    // Field names joined by commas, e.g. "id,name,extra", so a whole column layout compares in one
    // QCOMPARE.
    QStringList names;
    for (int column = 0; column < result.columns(); ++column)
        names << result.name(column);
    return names.join(QLatin1Char(','));
}

} // namespace

void TestBackends::keptStatementFollowsSchemaChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("mode");
    // Three schema changes crossed with four ways of sending the select give twelve rows. Each row
    // expects the columns the table has after its change.
    const QList<std::tuple<const char *, QString, QString>> changes{
        {"column added", QStringLiteral("alter table probe add column extra text default 'e'"),
         QStringLiteral("id,name,extra")},
        {"table remade",
         QStringLiteral("drop table probe; create table probe (id int, label text, n int);"
                        " insert into probe values (1, 'a', 0), (2, 'b', 0)"),
         QStringLiteral("id,label,n")},
        {"column dropped", QStringLiteral("alter table probe drop column name"), QStringLiteral("id")},
    };
    for (const auto &[name, change, columns] : changes) {
        for (const char *mode : {"alone", "batch opening a transaction", "batch outside a transaction",
                                 "open transaction"})
            QTest::addRow("%s, %s", name, mode) << change << columns << QString::fromLatin1(mode);
    }
}

// A statement kept on the server while another session changes the table it
// reads gives the new columns and the right rows, with no error; a write sent
// before it in the same batch runs once.
void TestBackends::keptStatementFollowsSchemaChange()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    QFETCH(QString, change);
    QFETCH(QString, columns);
    QFETCH(QString, mode);
    const ServerTestDatabase &database = *m_engine.server();
    PgConnection other(ParseConnectionString(database.connectionString()));
    // The other connection sets up probe with ids 1 and 2, dropping any probe left from an earlier
    // row.
    other.executeScript(QStringLiteral("drop table if exists probe; create table probe (id int, name text);"
                                       " insert into probe values (1, 'a'), (2, 'b')"));
    PgConnection kept(ParseConnectionString(database.connectionString()));
    // The select's parameter of 10 takes in every id used here, 1, 2 and 3.
    const QString select = QStringLiteral("select * from probe where id < $1 order by id");
    const QString insert = QStringLiteral("insert into probe (id) values ($1)");
    // Two rounds leave BEGIN, the insert and the select prepared, as the comparison after the loop
    // checks. The inserted 100 is rolled back each round.
    for (int i = 0; i < 2; ++i) {
        kept.execute(select, {QVariant(10)});
        kept.executeBatch({{QStringLiteral("BEGIN"), {}}, {insert, {QVariant(100)}}, {select, {QVariant(10)}}});
        kept.execute(QStringLiteral("ROLLBACK"));
    }
    QCOMPARE(PreparedTexts(kept), (QStringList{QStringLiteral("BEGIN"), insert, select}));

    // The change alters the result columns behind the prepared select, which PostgreSQL refuses to
    // run as prepared.
    other.executeScript(change);
    PgResult rows;
    if (mode == QLatin1String("alone")) {
        rows = kept.execute(select, {QVariant(10)});
    } else if (mode == QLatin1String("open transaction")) {
        kept.execute(QStringLiteral("BEGIN"));
        kept.execute(insert, {QVariant(3)});
        rows = kept.execute(select, {QVariant(10)});
        kept.execute(QStringLiteral("COMMIT"));
    } else {
        const bool opens = mode == QLatin1String("batch opening a transaction");
        std::vector<PgConnection::Statement> batch{{insert, {QVariant(3)}}, {select, {QVariant(10)}}};
        // The BEGIN goes first, so in this mode the insert and the select run inside a transaction
        // the batch itself opens.
        if (opens)
            batch.insert(batch.begin(), {QStringLiteral("BEGIN"), {}});
        std::vector<PgResult> answers = kept.executeBatch(batch);
        QCOMPARE(answers.size(), batch.size());
        rows = std::move(answers.back());
        if (opens)
            kept.execute(QStringLiteral("COMMIT"));
    }
    QCOMPARE(Columns(rows), columns);
    // Every mode except "alone" inserts id 3, so the select returns 3 rows then and 2 otherwise.
    // Ordered by id, the second row is always id 2.
    const int written = mode == QLatin1String("alone") ? 0 : 1;
    QCOMPARE(rows.rows(), 2 + written);
    QCOMPARE(rows.text(1, 0), QStringLiteral("2"));
    // Counted from the other session, id 3 appears exactly once, so a write sent before the select
    // was not run a second time.
    QCOMPARE(other.execute(QStringLiteral("select count(*) from probe where id = 3")).text(0, 0),
             QString::number(written));
    // Kept again, and answering from then on.
    kept.execute(select, {QVariant(10)});
    // After one run the select is prepared again with the new layout, and the second run answers
    // with the new columns.
    QCOMPARE(Columns(kept.execute(select, {QVariant(10)})), columns);
    QVERIFY(PreparedTexts(kept).contains(select));
}

// Past the limit the least recently used statement is given up on the server
// too; a text given up runs as before and is kept again.
void TestBackends::keptStatementsAreBounded()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    PgConnection kept(ParseConnectionString(m_engine.server()->connectionString()));
    // A limit of 3 makes eviction show up after only five texts.
    kept.setKeptStatementLimit(3);
    const auto text = [](int n) { return QStringLiteral("select %1 as n").arg(n); };
    // Each text runs twice; the second run is the one that keeps it. After texts 1 to 5, the least
    // recently used texts 1 and 2 are given up, leaving 3, 4 and 5.
    for (int n = 1; n <= 5; ++n) {
        for (int twice = 0; twice < 2; ++twice)
            QCOMPARE(kept.execute(text(n)).text(0, 0), QString::number(n));
    }
    QCOMPARE(PreparedTexts(kept), (QStringList{text(3), text(4), text(5)}));
    // Text 1 runs twice again, still answering 1, and is kept. Another text must be given up so
    // that no more than 3 stay prepared.
    for (int twice = 0; twice < 2; ++twice)
        QCOMPARE(kept.execute(text(1)).text(0, 0), QStringLiteral("1"));
    const QStringList prepared = PreparedTexts(kept);
    QVERIFY(prepared.size() <= 3);
    QVERIFY(prepared.contains(text(1)));
}

// A kept connection that the server ended is made anew: its statements went
// with the old session and are prepared again on the new one.
void TestBackends::keptStatementsGoWithAnEndedConnection()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        QSKIP("server only");
    const ServerTestDatabase &database = *m_engine.server();
    PgConnection kept(ParseConnectionString(database.connectionString()));
    const QString pid = QStringLiteral("select pg_backend_pid()");
    // The first run is not kept; the second is, as the single prepared text below shows.
    kept.execute(pid);
    const qint64 before = kept.execute(pid).text(0, 0).toLongLong();
    QCOMPARE(PreparedTexts(kept), QStringList{pid});
    kept.markReused();
    EndSession(database, before);
    // The new session holds no prepared statements, so the first run after the loss must not use
    // the old name. The run then adds nothing to the list.
    QVERIFY(kept.execute(pid).text(0, 0).toLongLong() != before);
    QCOMPARE(PreparedTexts(kept), QStringList{});
    // The second run on the new session prepares the text again.
    kept.execute(pid);
    QCOMPARE(PreparedTexts(kept), QStringList{pid});
}

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestBackends)
#include "tst_backends.moc"
