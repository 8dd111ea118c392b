// Stocktakes on both engines: every case runs on a copy of the template file
// and on a fresh server database (skipped without the test cluster).

#include "ServerTestDatabase.h"
#include "StocktakeFixture.h"
#include "TestHome.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/SqliteConnection.h"
#include "stocktake/Stocktake.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace StocktakeFixture;

namespace {

// Walks the list in order and returns a pointer to the first line with this item and location, or
// nullptr when none matches. The pointer points into the list it was given, so callers keep that
// list in a named variable such as `started` or `review` for as long as they use the pointer. A
// temporary list is fine only inside one full expression.
const StocktakeLine *LineOf(const QList<StocktakeLine> &lines, qint32 item, qint32 location)
{
    for (const StocktakeLine &line : lines) {
        if (line.itemKey == item && line.location == location)
            return &line;
    }
    return nullptr;
}

// Builds a scope from its three parts. The test rows use category 0 for every item, whatever its
// category, and withSub false for the location alone.
StocktakeScope Scope(qint32 location, bool withSub = false, qint32 category = 0)
{
    StocktakeScope scope;
    scope.location = location;
    scope.withSubLocations = withSub;
    scope.category = category;
    return scope;
}

// Counts every MaterialAction row, the fixture's own included. Tests read it before and after a
// call to learn how many movements that call wrote.
int Movements()
{
    return Key(QStringLiteral("select count(*) from MaterialAction"));
}

} // namespace

// QtTest runs each slot once per row of initTestCase_data, "file" and "server". init connects and
// builds a fresh stock for every function and row, and cleanup disconnects again.
class TestStocktake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void startTakesTheScopesFigures_data();
    void startTakesTheScopesFigures();
    void movementsWhileCounting_data();
    void movementsWhileCounting();
    void adjustmentsAreReceivingsAndShippingsOfTheStocktake();
    void unexpectedItemsGetALine();
    void countsAreRefused_data();
    void countsAreRefused();
    void typedCountsReplaceScansAdd();
    void uncountedLines_data();
    void uncountedLines();
    void appliedStocktakeIsClosed();
    void failedApplyWritesNothing();
    void overlappingStocktakes_data();
    void overlappingStocktakes();
    void batchCountsRefuseSomeAndCountTheRest();
    void workstationsCountingOneLineLoseNone();
    void olderFilesGetTheTablesOnOpen();

private:
    // Holds the connection of the current row. init connects it and cleanup disconnects it around
    // every test function.
    TestEngine m_engine;
    // Keys come from max() queries on the database connected in init, so they are valid only until
    // cleanup.
    Stock m_stock;
};

void TestStocktake::initTestCase_data()
{
    // A global column: every test function reads it with QFETCH_GLOBAL, and the server row can
    // skip itself.
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestStocktake::init()
{
    QFETCH_GLOBAL(bool, server);
    // Set before any data call is made, as the count helper also does before it touches its
    // connection.
    CurrentUser.LoggedIn = true;
    if (server)
        SKIP_WITHOUT_SERVER();
    // The file row works on a database named stocktake.mdb, and the server row uses the test
    // cluster.
    m_engine.connect(server, QStringLiteral("stocktake.mdb"));
    // Must follow connect, because the fixture writes through the current connection.
    m_stock = MakeStock();
}

void TestStocktake::cleanup()
{
    // Disconnects so the next row or function starts on a new database. Two tests disconnect
    // earlier on their own.
    m_engine.disconnect();
}

void TestStocktake::startTakesTheScopesFigures_data()
{
    // The scope text is parsed in the test itself. A "shelfB" prefix picks shelf B and anything
    // else the store, "+sub" adds sub-locations, " tools" picks tools and "handtools" picks hand
    // tools.
    QTest::addColumn<QString>("scope");
    // "item@location=expected" of every line, by location path and item.
    QTest::addColumn<QString>("lines");
    QTest::newRow("the store alone") << "store"
                                     << "Drill@Store=10";
    // The whole joined text is compared, so Lines must return the lines in exactly this order. A
    // location path joins parent and child with ':'.
    QTest::newRow("with its shelves") << "store+sub"
                                      << "Drill@Store=10 Saw@Store:Shelf A=6 Screw@Store:Shelf B=100";
    // Tools includes its sub-category hand tools, so the saw counts and the screw does not.
    QTest::newRow("tools with hand tools") << "store+sub tools"
                                           << "Drill@Store=10 Saw@Store:Shelf A=6";
    QTest::newRow("hand tools only") << "store+sub handtools"
                                     << "Saw@Store:Shelf A=6";
    QTest::newRow("a shelf") << "shelfB"
                             << "Screw@Store:Shelf B=100";
}

// The sheet holds the items with a figure at each location of the scope, of
// the category and its sub-categories when one is given; nothing else.
void TestStocktake::startTakesTheScopesFigures()
{
    QFETCH(QString, scope);
    QFETCH(QString, lines);
    // Received and shipped away again: no figure, no line.
    Receive(m_stock.hammer, 2, m_stock.store);
    // A shipping is stored negated, so the two movements sum to 0 at the store. The test expects
    // no line for a figure of 0.
    Ship(m_stock.hammer, 2, m_stock.store);
    StocktakeScope asked;
    asked.location = scope.startsWith(QLatin1String("shelfB")) ? m_stock.shelfB : m_stock.store;
    asked.withSubLocations = scope.contains(QLatin1String("+sub"));
    // The leading space in " tools" keeps "store+sub handtools" from matching the first branch, so
    // that row reaches the second.
    asked.category = scope.endsWith(QLatin1String(" tools"))      ? m_stock.tools
                     : scope.endsWith(QLatin1String("handtools")) ? m_stock.handTools
                                                                  : 0;
    const StocktakeNumber number = Stocktakes::Start(asked);
    QStringList got;
    for (const StocktakeLine &line : Stocktakes::Lines(number)) {
        // QString::arg(double) prints 10 as "10" and 6 as "6", which matches the expected text.
        got << QStringLiteral("%1@%2=%3").arg(line.item, line.locationPath).arg(line.expected);
        // Nothing has moved since Start yet, so on hand must equal the expected figure.
        QCOMPARE(line.moved, 0.0);
        QCOMPARE(line.onHand, line.expected);
        QVERIFY(!line.isCounted());
        QVERIFY(!line.addedWhileCounting);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), lines);

    const StocktakeInfo info = Stocktakes::Read(number);
    QCOMPARE(info.status, StocktakeStatus::Open);
    QCOMPARE(info.countDate, QDate::currentDate());
    // Every expected line holds exactly one '@', so counting them gives the number of lines.
    QCOMPARE(info.lines, int(lines.count(QLatin1Char('@'))));
    QCOMPARE(info.countedLines, 0);
}

void TestStocktake::movementsWhileCounting_data()
{
    // The drill: 10 at the store, 4 in the back room (outside the count).
    QTest::addColumn<QString>("movement");
    // The difference is the count minus on hand, and on hand is expected plus moved. For "shipped
    // 3": 10 - 3 = 7 on hand, counted 6, difference -1.
    QTest::addColumn<double>("counted");
    QTest::addColumn<double>("moved");
    QTest::addColumn<double>("difference");
    QTest::newRow("nothing moved, two missing") << "" << 8.0 << 0.0 << -2.0;
    QTest::newRow("nothing moved, one found") << "" << 11.0 << 0.0 << 1.0;
    QTest::newRow("received 5") << "receive 5" << 15.0 << 5.0 << 0.0;
    // Dated three days before Start yet still counted as moved: on hand 15, counted 14, difference
    // -1. A movement made after Start counts whatever its date.
    QTest::newRow("received 5, dated before the start") << "receive-old 5" << 14.0 << 5.0 << -1.0;
    QTest::newRow("shipped 3") << "ship 3" << 6.0 << -3.0 << -1.0;
    QTest::newRow("transferred 4 in") << "in 4" << 14.0 << 4.0 << 0.0;
    QTest::newRow("transferred 4 out") << "out 4" << 7.0 << -4.0 << 1.0;
    QTest::newRow("the first receiving corrected to 12") << "edit 12" << 12.0 << 2.0 << 0.0;
    // On hand 10 - 10 = 0 and counted 0, so the difference is 0 and Apply writes no movement.
    QTest::newRow("everything shipped, nothing counted") << "ship 10" << 0.0 << -10.0 << 0.0;
}

// Goods received, shipped or transferred while counting are neither counted
// twice nor lost: applying brings the figure to the counted quantity, and the
// back room, outside the count, keeps its own figure.
void TestStocktake::movementsWhileCounting()
{
    QFETCH(QString, movement);
    QFETCH(double, counted);
    QFETCH(double, moved);
    QFETCH(double, difference);
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store));

    // section splits "receive 5" into kind and quantity. An empty movement gives the kind "" and
    // quantity 0, which match no branch.
    const QString kind = movement.section(QLatin1Char(' '), 0, 0);
    const double quantity = movement.section(QLatin1Char(' '), 1, 1).toDouble();
    if (kind == QLatin1String("receive"))
        Receive(s.drill, quantity, s.store);
    else if (kind == QLatin1String("receive-old"))
        Move(0, s.drill, quantity, 0, s.store, QDate::currentDate().addDays(-3));
    else if (kind == QLatin1String("ship"))
        Ship(s.drill, quantity, s.store);
    else if (kind == QLatin1String("in"))
        Transfer(s.drill, quantity, s.backRoom, s.store);
    else if (kind == QLatin1String("out"))
        Transfer(s.drill, quantity, s.store, s.backRoom);
    else if (kind == QLatin1String("edit"))
        Run(QStringLiteral("update MaterialAction set Quantity=%1 where MaterialKey=%2 and ToLocation=%3")
                .arg(quantity)
                .arg(s.drill)
                .arg(s.store));
    // Read after the movement, because the "in" and "out" transfers change the back room.
    // Comparing it again after Apply shows that Apply touches only the store.
    const double backRoom = Figure(s.drill, s.backRoom);

    const QList<StocktakeLine> started = Stocktakes::Lines(number);
    const StocktakeLine *line = LineOf(started, s.drill, s.store);
    // Without this check the dereference on the next line would crash instead of failing the test.
    QVERIFY(line);
    Stocktakes::SetCount(number, line->key, counted);
    const QList<StocktakeLine> review = Stocktakes::Lines(number);
    // Read again after SetCount, because `started` was taken before the count was set.
    line = LineOf(review, s.drill, s.store);
    QCOMPARE(line->expected, 10.0);
    QCOMPARE(line->moved, moved);
    QCOMPARE(line->onHand, 10.0 + moved);
    // The -1 and -99 fallbacks make an uncounted line, or a missing difference, fail the
    // comparison.
    QCOMPARE(line->counted.value_or(-1), counted);
    QCOMPARE(line->difference().value_or(-99), difference);

    const int before = Movements();
    // Apply returns the number of movements it wrote: one for a non-zero difference, none
    // otherwise. The row count confirms the return value.
    QCOMPARE(Stocktakes::Apply(number, UncountedLines::LeaveOut), difference != 0 ? 1 : 0);
    QCOMPARE(Movements(), before + (difference != 0 ? 1 : 0));
    QCOMPARE(Figure(s.drill, s.store), counted);
    // Both the figure kept by the triggers and the sum of the movements must equal the count.
    QCOMPARE(SummedFigure(s.drill, s.store), counted);
    QCOMPARE(Figure(s.drill, s.backRoom), backRoom);
    QCOMPARE(SummedFigure(s.drill, s.backRoom), backRoom);
}

// One movement per difference, of the company "Stocktake" (made once, found
// afterwards), dated the count date, at the item's cost, and kept on its line.
void TestStocktake::adjustmentsAreReceivingsAndShippingsOfTheStocktake()
{
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    const QList<StocktakeLine> lines = Stocktakes::Lines(number);
    Stocktakes::SetCount(number, LineOf(lines, s.drill, s.store)->key, 12);   // 2 found
    Stocktakes::SetCount(number, LineOf(lines, s.saw, s.shelfA)->key, 5);     // 1 missing
    Stocktakes::SetCount(number, LineOf(lines, s.screw, s.shelfB)->key, 100); // right
    // Drill 12 against 10 gives +2, saw 5 against 6 gives -1, and screw 100 against 100 gives no
    // movement. That makes 2.
    QCOMPARE(Stocktakes::Apply(number, UncountedLines::LeaveOut), 2);

    RecordSet written;
    // The fixture's movements carry Company 0. The count of 2 relies on the inner join leaving
    // them out, so that only the adjustments remain.
    OpenQuery(written,
              QStringLiteral("select MaterialAction.PKey, MaterialKey, TypeAct, DateAct, Quantity, Price, "
                             "FromLocation, ToLocation, Rent, CompanyName from MaterialAction INNER JOIN "
                             "Company ON Company.PKey = MaterialAction.Company order by MaterialKey"));
    QCOMPARE(written.recordCount(), 2);
    const QList<StocktakeLine> applied = Stocktakes::Lines(number);
    for (written.moveFirst(); !written.eof(); written.moveNext()) {
        QCOMPARE(written.value(QStringLiteral("CompanyName")).toString(), QStringLiteral("Stocktake"));
        QCOMPARE(written.value(QStringLiteral("DateAct")).toDateTime().date(), QDate::currentDate());
        QCOMPARE(ToLong(written.value(QStringLiteral("Rent"))), 0);
        const qint32 item = ToLong(written.value(QStringLiteral("MaterialKey")));
        const qint32 type = ToLong(written.value(QStringLiteral("TypeAct")));
        const double quantity = ToDouble(written.value(QStringLiteral("Quantity")));
        if (item == s.drill) {
            QCOMPARE(type, 0);
            QCOMPARE(quantity, 2.0);
            QCOMPARE(ToLong(written.value(QStringLiteral("ToLocation"))), s.store);
            QCOMPARE(ToLong(written.value(QStringLiteral("FromLocation"))), 0);
            // A receiving adjustment is priced at the drill's cost of 40 from AddItem.
            QCOMPARE(ToDouble(written.value(QStringLiteral("Price"))), 40.0);
        } else {
            QCOMPARE(item, s.saw);
            QCOMPARE(type, 1);
            QCOMPARE(quantity, -1.0); // a shipping stores its quantity negated
            QCOMPARE(ToLong(written.value(QStringLiteral("FromLocation"))), s.shelfA);
            QCOMPARE(ToLong(written.value(QStringLiteral("ToLocation"))), 0);
            // The shipping is priced at the saw's cost of 12.5.
            QCOMPARE(ToDouble(written.value(QStringLiteral("Price"))), 12.5);
        }
        // The drill's line is at the store and the saw's at shelf A, which mirrors the two
        // branches above.
        const StocktakeLine *line = LineOf(applied, item, item == s.drill ? s.store : s.shelfA);
        QCOMPARE(line->movementKey, ToLong(written.value(QStringLiteral("PKey"))));
    }
    // The screw had no difference, so its line keeps movement key 0.
    QCOMPARE(LineOf(applied, s.screw, s.shelfB)->movementKey, 0);

    const StocktakeDifferences report = Stocktakes::Differences(number, UncountedLines::LeaveOut);
    QCOMPARE(report.rows.size(), 2);
    // Gain is 2 × 40 = 80 and loss is -1 × 12.5 = -12.5, so the total is 80 - 12.5 = 67.5.
    QCOMPARE(report.gainValue, 80.0);
    QCOMPARE(report.lossValue, -12.5);
    QCOMPARE(report.totalValue, 67.5);

    // A second stocktake finds the company instead of making another.
    const StocktakeNumber second = Stocktakes::Start(Scope(s.store));
    // The store without sub-locations gives the drill's line alone, which now stands at 12 after
    // the first apply. Counting 0 ships all 12.
    Stocktakes::SetCount(second, Stocktakes::Lines(second).first().key, 0);
    Stocktakes::Apply(second, UncountedLines::LeaveOut);
    // Both applies wrote movements, yet exactly one company of that name exists.
    QCOMPARE(Key(QStringLiteral("select count(*) from Company where CompanyName='Stocktake'")), 1);
    QCOMPARE(Figure(s.drill, s.store), 0.0);
}

// A scan of an item not on the sheet adds its line, with the figure at the
// start as the movements since then tell it.
void TestStocktake::unexpectedItemsGetALine()
{
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    // The hammer is received after Start, so the sheet has no hammer line, yet the movement shows
    // in its moved figure.
    Receive(s.hammer, 3, s.shelfB); // after the start: not on the sheet

    // Spaces around the code are accepted, and the first scan adds the line.
    CountResult hammer = Stocktakes::AddCountByBarCode(number, QStringLiteral(" 444 "), 1, s.shelfB);
    QVERIFY(hammer.lineAdded);
    QCOMPARE(hammer.counted, 1.0);
    hammer = Stocktakes::AddCountByBarCode(number, QStringLiteral("444"), 1, s.shelfB);
    QVERIFY(!hammer.lineAdded);
    QCOMPARE(hammer.counted, 2.0);
    // Without a location: the item's only line.
    hammer = Stocktakes::AddCountByBarCode(number, QStringLiteral("444"));
    QCOMPARE(hammer.counted, 3.0);
    // The drill has no line on shelf A: scanned there it gets one.
    const CountResult drill =
        Stocktakes::AddCountByBarCode(number, QStringLiteral("4006381333931"), 1, s.shelfA);
    QVERIFY(drill.lineAdded);

    const QList<StocktakeLine> lines = Stocktakes::Lines(number);
    const StocktakeLine *line = LineOf(lines, s.hammer, s.shelfB);
    QVERIFY(line && line->addedWhileCounting);
    // Expected is 0 because there was no figure at Start. Moved is 3 from the receiving, and
    // counted 3 gives difference 0.
    QCOMPARE(line->expected, 0.0);
    QCOMPARE(line->moved, 3.0);
    QCOMPARE(line->difference().value_or(-1), 0.0);
    QVERIFY(LineOf(lines, s.drill, s.shelfA)->addedWhileCounting);
    // Expected 0, moved 0 and counted 1, so the difference is +1 and Apply receives 1 on shelf A.
    QCOMPARE(LineOf(lines, s.drill, s.shelfA)->difference().value_or(-1), 1.0);
    // Five lines: drill at the store, saw on A and screw on B from Start, plus the two added.
    QCOMPARE(Stocktakes::Read(number).lines, 5);

    Stocktakes::Apply(number, UncountedLines::LeaveOut);
    QCOMPARE(Figure(s.hammer, s.shelfB), 3.0);
    QCOMPARE(Figure(s.drill, s.shelfA), 1.0);
    // LeaveOut keeps the uncounted drill line at the store unchanged.
    QCOMPARE(Figure(s.drill, s.store), 10.0); // not counted, left out
}

void TestStocktake::countsAreRefused_data()
{
    QTest::addColumn<QString>("what");
    // Matched with contains, so each refusal needs only a distinctive part of the message.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a code no item has") << "code 999"
                                        << "No item has the bar code \"999\".";
    // The back room is outside the store-with-shelves scope of `number`.
    QTest::newRow("a location outside the count") << "backroom"
                                                  << "Back room is not a location of stocktake";
    QTest::newRow("an item at two locations, none named") << "twice"
                                                          << "Drill is counted at several locations";
    QTest::newRow("a count below 0") << "negative"
                                     << "The count of Saw would fall below 0.";
    QTest::newRow("a typed count below 0") << "typed"
                                           << "A count must be a number of 0 or more.";
    QTest::newRow("a line of another stocktake") << "line"
                                                 << "has no line";
    QTest::newRow("no such stocktake") << "missing"
                                       << "There is no stocktake";
}

// What is refused changes nothing.
void TestStocktake::countsAreRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, refusal);
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    // The back room does not overlap the store and its shelves, so this Start succeeds. It
    // supplies a line of another stocktake and a number for the last case.
    const StocktakeNumber other = Stocktakes::Start(Scope(s.backRoom));
    Stocktakes::AddCount(number, s.drill, 1, s.shelfA);
    Stocktakes::AddCount(number, s.saw, 2);
    // Sums Counted over every StocktakeLine row of both stocktakes, so any stray write shows.
    const auto countsNow = [] {
        return Scalar(QStringLiteral("select Sum(Counted) from StocktakeLine")).toDouble();
    };
    const double counts = countsNow();
    try {
        if (what == QLatin1String("code 999"))
            Stocktakes::AddCountByBarCode(number, QStringLiteral("999"));
        else if (what == QLatin1String("backroom"))
            Stocktakes::AddCount(number, s.hammer, 1, s.backRoom);
        else if (what == QLatin1String("twice"))
            Stocktakes::AddCount(number, s.drill, 1);
        else if (what == QLatin1String("negative"))
            Stocktakes::AddCount(number, s.saw, -3);
        else if (what == QLatin1String("typed"))
            Stocktakes::SetCount(number, Stocktakes::Lines(number).first().key, -1);
        else if (what == QLatin1String("line"))
            Stocktakes::SetCount(number, Stocktakes::Lines(other).first().key, 1);
        else
            Stocktakes::AddCount(other + 1, s.drill, 1);
        // Reached only if no refusal was thrown, and it fails the row.
        QFAIL("not refused");
    } catch (const StocktakeRefused &refused) {
        QVERIFY2(refused.description().contains(refusal), qPrintable(refused.description()));
    }
    // An unchanged sum shows that the refused call wrote no count.
    QCOMPARE(countsNow(), counts);
    // A scan taking a count back down to 0 is no refusal.
    QCOMPARE(Stocktakes::AddCount(number, s.saw, -2).counted, 0.0);
}

void TestStocktake::typedCountsReplaceScansAdd()
{
    const Stock &s = m_stock;
    // Shelf B holds only the screw, so first() is its line.
    const StocktakeNumber number = Stocktakes::Start(Scope(s.shelfB));
    const qint32 line = Stocktakes::Lines(number).first().key;
    Stocktakes::AddCountByBarCode(number, QStringLiteral("333"), 40);
    Stocktakes::AddCountByBarCode(number, QStringLiteral("333"));
    // A scan of 40, then a scan with no quantity that adds 1, gives 41.
    QCOMPARE(Stocktakes::Lines(number).first().counted.value_or(-1), 41.0);
    // A typed count replaces the 41 rather than adding to it.
    Stocktakes::SetCount(number, line, 97.5);
    QCOMPARE(Stocktakes::Lines(number).first().counted.value_or(-1), 97.5);
    QCOMPARE(Stocktakes::Read(number).countedLines, 1);
    // nullopt clears the count, and the line no longer counts toward countedLines.
    Stocktakes::SetCount(number, line, std::nullopt);
    QVERIFY(!Stocktakes::Lines(number).first().isCounted());
    QCOMPARE(Stocktakes::Read(number).countedLines, 0);
}

void TestStocktake::uncountedLines_data()
{
    QTest::addColumn<bool>("asZero");
    QTest::newRow("counted as 0") << true;
    QTest::newRow("left out") << false;
}

// Lines never counted are either set to 0 (the goods are gone) or left as they
// are; the report and apply agree.
void TestStocktake::uncountedLines()
{
    QFETCH(bool, asZero);
    // The same choice is handed to Differences and to Apply, so the report and the movements
    // agree.
    const UncountedLines uncounted = asZero ? UncountedLines::CountAsZero : UncountedLines::LeaveOut;
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    // Shipped after Start, so the screw's book is 100 - 30 = 70.
    Ship(s.screw, 30, s.shelfB); // 70 left, never counted
    Stocktakes::SetCount(number, LineOf(Stocktakes::Lines(number), s.drill, s.store)->key, 9);

    const StocktakeDifferences report = Stocktakes::Differences(number, uncounted);
    QStringList rows;
    for (const StocktakeDifference &row : report.rows)
        rows << QStringList{row.item, FigureText(row.book), FigureText(row.difference), FigureText(row.value)}
                    .join(QLatin1Char(' '));
    // As zero: drill -1 × 40 = -40, saw -6 × 12.5 = -75, screw -70 × 0.1 = -7. Left out, only the
    // counted drill appears.
    QCOMPARE(rows.join(QLatin1Char('|')), asZero
                                              ? QStringLiteral("Drill 10 -1 -40|Saw 6 -6 -75|Screw 70 -70 -7")
                                              : QStringLiteral("Drill 10 -1 -40"));
    // -40 - 75 - 7 = -122.
    QCOMPARE(report.totalValue, asZero ? -122.0 : -40.0);

    // One movement per line with a difference: three with CountAsZero, only the drill when left
    // out.
    QCOMPARE(Stocktakes::Apply(number, uncounted), asZero ? 3 : 1);
    QCOMPARE(Figure(s.drill, s.store), 9.0);
    QCOMPARE(Figure(s.saw, s.shelfA), asZero ? 0.0 : 6.0);
    QCOMPARE(Figure(s.screw, s.shelfB), asZero ? 0.0 : 70.0);
    // The choice is kept with the stocktake, and the closed report below reads it back.
    QCOMPARE(Stocktakes::Read(number).uncountedAsZero, asZero);
    // The closed report reads what was written, whatever is asked now.
    QCOMPARE(Stocktakes::Differences(number, UncountedLines::LeaveOut).totalValue, report.totalValue);
}

// Applied once: a second apply, counts and changes are refused; the review
// keeps the figures it was applied at while the stock moves on.
void TestStocktake::appliedStocktakeIsClosed()
{
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store));
    const qint32 line = Stocktakes::Lines(number).first().key;
    Stocktakes::SetCount(number, line, 7);
    // Counted 7 against 10 writes one shipping of 3.
    QCOMPARE(Stocktakes::Apply(number, UncountedLines::CountAsZero), 1);
    const int movements = Movements();

    // Returns the refusal text, or an empty string when nothing was thrown, so contains("closed")
    // then fails.
    const auto refused = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const StocktakeRefused &refusal) {
            return refusal.description();
        }
        return QString();
    };
    QVERIFY(refused([&] {
                Stocktakes::Apply(number, UncountedLines::CountAsZero);
            }).contains(QLatin1String("closed")));
    QVERIFY(refused([&] { Stocktakes::SetCount(number, line, 3); }).contains(QLatin1String("closed")));
    QVERIFY(refused([&] { Stocktakes::AddCount(number, s.drill, 1); }).contains(QLatin1String("closed")));
    // None of the refused calls wrote a movement.
    QCOMPARE(Movements(), movements);
    QCOMPARE(Figure(s.drill, s.store), 7.0);

    // The stock moves on after closing, to show that the line keeps its applied figures.
    Receive(s.drill, 5, s.store);
    const StocktakeLine applied = Stocktakes::Lines(number).first();
    QCOMPARE(applied.counted.value_or(-1), 7.0);
    // On hand stays 10, as at apply time, instead of the 15 now in stock.
    QCOMPARE(applied.onHand, 10.0);
    QCOMPARE(applied.adjustment, -3.0);
    QCOMPARE(applied.difference().value_or(-1), -3.0);
    const StocktakeInfo info = Stocktakes::Read(number);
    QCOMPARE(info.status, StocktakeStatus::Closed);
    QVERIFY(info.applied.isValid());
    // This is the only stocktake in the database, so the lists are exactly 0 and 1.
    QCOMPARE(Stocktakes::List(StocktakeStatus::Open).size(), 0);
    QCOMPARE(Stocktakes::List(StocktakeStatus::Closed).size(), 1);
}

// Apply is one transaction: a movement the database refuses half-way leaves
// no adjustment, no line changed and the stocktake open, to be applied again.
void TestStocktake::failedApplyWritesNothing()
{
    QFETCH_GLOBAL(bool, server);
    // The trigger below uses SQLite syntax.
    if (server)
        QSKIP("the refusing trigger is written for a file");
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    const QList<StocktakeLine> lines = Stocktakes::Lines(number);
    // Every line is counted one above its expected figure, so each of the three lines needs an
    // adjustment.
    for (const StocktakeLine &line : lines)
        Stocktakes::SetCount(number, line.key, line.expected + 1);
    // The screw's line comes last (by item name): two movements are written first.
    Run(QStringLiteral("create trigger RefuseScrew before insert on MaterialAction when new.MaterialKey = %1 "
                       "begin select raise(abort, 'refused by the test'); end")
            .arg(s.screw));
    const int movements = Movements();
    // The abort reaches the caller as a DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, Stocktakes::Apply(number, UncountedLines::LeaveOut));
    // The two earlier adjustments were undone along with the failed one.
    QCOMPARE(Movements(), movements);
    QCOMPARE(Figure(s.drill, s.store), 10.0);
    QCOMPARE(Stocktakes::Read(number).status, StocktakeStatus::Open);
    for (const StocktakeLine &line : Stocktakes::Lines(number))
        QCOMPARE(line.movementKey, 0);
    // Not even the "Stocktake" company is left, so it is created inside the same transaction.
    QCOMPARE(Key(QStringLiteral("select count(*) from Company where CompanyName='Stocktake'")), 0);

    Run(QStringLiteral("drop trigger RefuseScrew"));
    // With the trigger dropped, the same open stocktake applies all three lines, and the screw
    // goes 100 → 101.
    QCOMPARE(Stocktakes::Apply(number, UncountedLines::LeaveOut), 3);
    QCOMPARE(Figure(s.screw, s.shelfB), 101.0);
}

void TestStocktake::overlappingStocktakes_data()
{
    // Scopes as "location[+sub][/category]" with locations store, shelfA,
    // backroom and categories tools, handtools, screws.
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("started");
    QTest::addColumn<bool>("refused");
    // An open scope and a second scope started while it is open, with the expected refusal.
    QTest::newRow("the same location") << "store"
                                       << "store" << true;
    QTest::newRow("a shelf of a count with its shelves") << "store+sub"
                                                         << "shelfA" << true;
    QTest::newRow("the store with its shelves over a shelf") << "shelfA"
                                                             << "store+sub" << true;
    // The store alone covers only items directly at the store, so it does not meet shelf A.
    QTest::newRow("the store alone beside a shelf") << "shelfA"
                                                    << "store" << false;
    QTest::newRow("another location") << "store+sub"
                                      << "backroom" << false;
    QTest::newRow("other categories") << "store/tools"
                                      << "store/screws" << false;
    // Hand tools lies under tools, so the items overlap.
    QTest::newRow("a sub-category") << "store/tools"
                                    << "store/handtools" << true;
    // No category means every item, and that includes screws.
    QTest::newRow("every item over one category") << "store/screws"
                                                  << "store" << true;
}

void TestStocktake::overlappingStocktakes()
{
    QFETCH(QString, open);
    QFETCH(QString, started);
    QFETCH(bool, refused);
    const Stock &s = m_stock;
    // Parses "location[+sub][/category]". A missing category gives 0, and any location name other
    // than store or shelfA gives the back room.
    const auto scopeOf = [&s](const QString &text) {
        const QString where = text.section(QLatin1Char('/'), 0, 0);
        const QString category = text.section(QLatin1Char('/'), 1, 1);
        StocktakeScope scope;
        scope.withSubLocations = where.endsWith(QLatin1String("+sub"));
        // chopped(4) drops the "+sub" suffix.
        const QString name = scope.withSubLocations ? where.chopped(4) : where;
        scope.location = name == QLatin1String("store")    ? s.store
                         : name == QLatin1String("shelfA") ? s.shelfA
                                                           : s.backRoom;
        scope.category = category == QLatin1String("tools")       ? s.tools
                         : category == QLatin1String("handtools") ? s.handTools
                         : category == QLatin1String("screws")    ? s.screws
                                                                  : 0;
        return scope;
    };
    const StocktakeNumber first = Stocktakes::Start(scopeOf(open));
    bool wasRefused = false;
    try {
        Stocktakes::Start(scopeOf(started));
    } catch (const StocktakeRefused &refusal) {
        wasRefused = true;
        // The refusal must name the open stocktake that blocks the start.
        QVERIFY2(refusal.description().startsWith(QStringLiteral("Stocktake %1 is open").arg(first)),
                 qPrintable(refusal.description()));
    }
    QCOMPARE(wasRefused, refused);
    // A refused start leaves only the first open.
    QCOMPARE(Stocktakes::List(StocktakeStatus::Open).size(), refused ? 1 : 2);
    if (refused) {
        // Once the first is applied the location can be counted again.
        Stocktakes::Apply(first, UncountedLines::LeaveOut);
        Stocktakes::Start(scopeOf(started));
    }
}

// A scanner's export: codes or names, a quantity each, in one transaction;
// an unknown code is reported and the rest counted.
void TestStocktake::batchCountsRefuseSomeAndCountTheRest()
{
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    // Codes or names with a quantity and an optional location path. Name and path are given in
    // lower case, so matching ignores case.
    const QList<CountEntry> entries{{QStringLiteral("4006381333931"), 4, {}},
                                    {QStringLiteral("saw"), 2, {}},
                                    {QStringLiteral("nothing"), 1, {}},
                                    {QStringLiteral("4006381333931"), 5, {}},
                                    {QStringLiteral("444"), 1, QStringLiteral("store:shelf b")},
                                    {QStringLiteral("444"), 1, QStringLiteral("Cellar")}};
    // One result per entry, in entry order, including the refused ones.
    const QList<CountEntryResult> results = Stocktakes::AddCounts(number, entries);
    QCOMPARE(results.size(), entries.size());
    QStringList outcomes;
    for (const CountEntryResult &result : results)
        outcomes << (result.counted ? QString::number(result.result.counted) : result.refusal);
    // The drill's second entry adds 5 to 4, giving 9. The hammer gets a new line on shelf B with
    // 1. The two refused entries leave their own messages.
    QCOMPARE(outcomes.join(QLatin1Char('|')),
             QStringLiteral(
                 "4|2|No item has the bar code or name \"nothing\".|9|1|There is no location \"Cellar\"."));
    QCOMPARE(LineOf(Stocktakes::Lines(number), s.hammer, s.shelfB)->counted.value_or(-1), 1.0);

    // A closed stocktake refuses the whole batch.
    Stocktakes::Apply(number, UncountedLines::LeaveOut);
    // Once closed, the call throws instead of returning per-entry refusals.
    QVERIFY_THROWS_EXCEPTION(StocktakeRefused, Stocktakes::AddCounts(number, entries));
}

// Two workstations scanning the same item into one stocktake at once: every
// scan is counted.
void TestStocktake::workstationsCountingOneLineLoseNone()
{
    const Stock &s = m_stock;
    const StocktakeNumber number = Stocktakes::Start(Scope(s.store, true));
    // The helper is expected beside the test binary.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/stocklane_count_adder");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each child opens the same database through the connection string of this process.
    environment.insert(QStringLiteral("STOCKLANE_COUNT_CONNECTION"), ConnectionString());
    // Closed so this process holds no connection while the children write.
    CloseDatabaseConnections();
    // Each of the four workstations scans 60 times.
    constexpr int kScans = 60;
    // The screw is on the sheet; the hammer is not, so both workstations
    // also race to add its line.
    QList<QProcess *> workstations;
    for (int i = 0; i < 2; ++i) {
        for (const QString &code : {QStringLiteral("333"), QStringLiteral("444")}) {
            auto *workstation = new QProcess(this);
            workstation->setProcessEnvironment(environment);
            workstation->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            workstation->start(helper, {QString::number(number), code, QString::number(kScans),
                                        QString::number(code == QLatin1String("444") ? s.shelfA : 0)});
            workstations << workstation;
        }
    }
    // Each child prints "ready" before it waits for "go".
    for (QProcess *workstation : workstations)
        QVERIFY(workstation->waitForReadyRead(30000)); // "ready"
    // Written out to every workstation before any is waited for.
    for (QProcess *workstation : workstations) {
        // Discards "ready", so the readAll after finishing sees only "done".
        workstation->readAll();
        workstation->write("go\n");
    }
    // Every "go" is flushed before any wait for finishing, so the children start together.
    for (QProcess *workstation : workstations)
        QVERIFY(workstation->waitForBytesWritten(10000));
    for (QProcess *workstation : workstations) {
        QVERIFY(workstation->waitForFinished(120000));
        QCOMPARE(workstation->exitCode(), 0);
        QCOMPARE(workstation->readAll().trimmed(), QByteArray("done"));
    }
    const QList<StocktakeLine> lines = Stocktakes::Lines(number);
    // Two workstations × 60 scans = 120 on each line, with no scan lost.
    QCOMPARE(LineOf(lines, s.screw, s.shelfB)->counted.value_or(-1), 2.0 * kScans);
    QCOMPARE(LineOf(lines, s.hammer, s.shelfA)->counted.value_or(-1), 2.0 * kScans);
    // Drill, saw and screw from Start, plus a single hammer line despite the race.
    QCOMPARE(Stocktakes::Read(number).lines, 4);
}

// A file made before stocktakes gets their tables when it is opened; a
// read-only one lists none instead of failing.
void TestStocktake::olderFilesGetTheTablesOnOpen()
{
    QFETCH_GLOBAL(bool, server);
    if (server)
        QSKIP("the server schema holds the tables from the start");
    // This test switches databases itself, so the engine's connection is dropped first.
    m_engine.disconnect();
    const QString path = TestHome::copyTemplate(QStringLiteral("older.mdb"));
    const auto tables = [](const QString &file) {
        // Opens the file directly with Leave and counts the three names in sqlite_master, without
        // going through the program's connection.
        SqliteConnection db(file, SqliteConnection::StockUpkeep::Leave);
        SqliteStatement statement(db.handle(), QStringLiteral("select count(*) from sqlite_master where "
                                                              "name in ('Stocktake', 'StocktakeLine', "
                                                              "'StocktakeLine_Item')"));
        statement.step();
        return sqlite3_column_int(statement.handle(), 0);
    };
    // The template comes without the stocktake tables.
    QCOMPARE(tables(path), 0);
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), path, {}, {}, {}));
    m_stock = MakeStock();
    // The tables are created on the open done by MakeStock and Start through the connection
    // string.
    Stocktakes::Start(Scope(m_stock.store));
    QCOMPARE(tables(path), 3);

    const QString readOnly = TestHome::copyTemplate(QStringLiteral("readonly.mdb"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    // If write access survives the permissions, the process runs as root, and the read-only case
    // cannot be shown.
    if (::access(QFile::encodeName(readOnly).constData(), W_OK) == 0)
        QSKIP("running as root: a write-protected file stays writable");
    // Closes the older file's connections before switching to the read-only one.
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), readOnly, {}, {}, {}));
    // List returns an empty list instead of throwing, and no tables are created.
    QCOMPARE(Stocktakes::List().size(), 0);
    QCOMPARE(tables(readOnly), 0);
}

QTEST_GUILESS_MAIN(TestStocktake)
#include "tst_stocktake.moc"
