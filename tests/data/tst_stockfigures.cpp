// The stock figures the triggers keep: after any change of the movements the
// tables agree with the figures summed from the movements, older files get
// them on their first open, damaged bookkeeping is rebuilt, and the check
// command finds what differs.

#include "Generator.h"
#include "TestHome.h"

#include "data/DataError.h"
#include "data/OnHandQueries.h"
#include "data/SqlDialect.h"
#include "data/SqliteConnection.h"
#include "data/StockFigures.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace {

// Keys of the fixture: two items, three locations and five movements.
enum : int { Widget = 1, Gadget = 2 };
// The location keys double as indexes into a row's expected list in movementEditsKeepFiguresExact,
// whose index 0 holds the item total.
enum : int { LocA = 1, LocB = 2, LocC = 3 };
enum : int { Received = 1, Shipped, Transferred, RentedIn, LentOut };

// Reads only the first column of the first row, and gives nullopt both when no row comes back and
// when that value is NULL. This keeps a sum over no movements (NULL) apart from a sum of 0.
std::optional<double> OptionalValue(SqliteConnection &db, const QString &sql)
{
    SqliteStatement statement(db.handle(), sql);
    if (!statement.step() || sqlite3_column_type(statement.handle(), 0) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement.handle(), 0);
}

// An absent value reads as 0. That matches a location the per-location statements leave out, so a
// missing row and a figure of 0 compare equal.
double Value(SqliteConnection &db, const QString &sql)
{
    return OptionalValue(db, sql).value_or(0.0);
}

// Collects the first column of every row as a 64-bit key, in the order the statement returns them.
QList<qint64> Keys(SqliteConnection &db, const QString &sql)
{
    QList<qint64> keys;
    SqliteStatement statement(db.handle(), sql);
    while (statement.step())
        keys << sqlite3_column_int64(statement.handle(), 0);
    return keys;
}

// The item editor's statement: the item's figure at every location where it
// is not 0, summed from the movements into and out of each location.
QString PerLocationFromMovements(qint64 item)
{
    const QString key = QString::number(item);
    // isnull turns a side with no movements into 0 before the two sides are added, so a location
    // that only receives or only gives still gets a figure.
    const QString sum =
        QStringLiteral("iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)+"
                       "iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location)");
    // With the fixture and item 1: summing Quantity by ToLocation gives A 10, B 4. Summing by
    // FromLocation, with transfers negated, gives A -3-4 = -7 and B -2. The result is A 3, B 2,
    // and C is dropped by the "<> 0" filter. Shipments are stored negative, so adding them at
    // their source subtracts them. The Access-style brackets and iif are turned into SQLite by
    // TranslateSql.
    return TranslateSql(
        QStringLiteral("select Location.GroupID,") + sum +
        QStringLiteral(
            " As On_Location from (Location  LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS "
            "To_Location, MaterialAction.ToLocation from MaterialAction Where MaterialAction.MaterialKey "
            "= ") +
        key +
        QStringLiteral(
            " GROUP BY MaterialAction.ToLocation]. AS MaterialLocation ON Location.GroupID = "
            "MaterialLocation.ToLocation) LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, "
            "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
            "MaterialAction.FromLocation from MaterialAction Where MaterialAction.MaterialKey = ") +
        key +
        QStringLiteral(" GROUP BY MaterialAction.FromLocation]. AS MaterialLocfrom ON Location.GroupID = "
                       "MaterialLocfrom.FromLocation where ") +
        sum + QStringLiteral(" <> 0"));
}

// Compares what the program reads with what the movements give: the check
// finds no difference, every item total equals the sum of its non-transfer
// quantities, and the on-location statement gives, for every item at every
// location, what the item editor's statement sums from the movements.
void VerifyFiguresAgainstMovements(SqliteConnection &db)
{
    // The check runs first, and its reason and every difference go into the failure message, so a
    // failure shows what differed.
    const StockFigures::CheckReport report = StockFigures::Check(db);
    QVERIFY2(report.clean(),
             qPrintable(report.reason + QLatin1Char(' ') + report.differences.join(QLatin1Char('\n'))));

    // Locations come from the Location table, so location 0 (no location) is never compared.
    const QList<qint64> locations = Keys(db, QStringLiteral("select GroupID from Location"));
    for (const qint64 item : Keys(db, QStringLiteral("select PKey from Material"))) {
        const QString key = QString::number(item);
        // A sum over no movements is NULL, so an item without movements must also have no kept
        // total, not 0.
        const std::optional<double> listed =
            OptionalValue(db, QStringLiteral("select SumQuantity from MaterialList where PKey=") + key);
        const std::optional<double> summed = OptionalValue(
            db, QStringLiteral(
                    "select sum(iif(TypeAct=2, 0.0, Quantity)) from MaterialAction where MaterialKey=") +
                    key);
        QCOMPARE(listed.has_value(), summed.has_value());
        if (summed)
            QCOMPARE(*listed, *summed);
        // MaterialOnHand must give the same figure as MaterialList, including no value at all for
        // an item without movements.
        QCOMPARE(OptionalValue(
                     db, QStringLiteral("select SumQuantity from MaterialOnHand where MaterialKey=") + key),
                 listed);

        // A location missing from the map reads as 0 through QMap::value, the same as a missing
        // kept figure read through Value.
        QMap<qint64, double> fromMovements;
        SqliteStatement perLocation(db.handle(), PerLocationFromMovements(item));
        while (perLocation.step())
            fromMovements.insert(sqlite3_column_int64(perLocation.handle(), 0),
                                 sqlite3_column_double(perLocation.handle(), 1));
        for (const qint64 location : locations) {
            const QString onLocation = TranslateSql(QStringLiteral("select ") + KeptOnLocation() +
                                                    QStringLiteral(" As On_Location from ") +
                                                    MaterialListWithKeptFigures(qint32(location)) +
                                                    QStringLiteral(" where MaterialList.PKey=") + key);
            // Compares the statement the program uses, built on the kept figures, with the sum the
            // item editor computes from the movements, location by location.
            QCOMPARE(Value(db, onLocation), fromMovements.value(location));
        }
    }
}

// Each call copies the template anew, so every test starts from a fresh file.
QString FixturePath()
{
    return TestHome::copyTemplate(QStringLiteral("stock.mdb"));
}

void AddFixture(SqliteConnection &db)
{
    // Item 3 gets no movement and must keep having no figure at all.
    db.execute(
        QStringLiteral("insert into Material (PKey, MaterialName) values (1, 'Widget'), (2, 'Gadget'), "
                       "(3, 'Unused')"));
    db.execute(
        QStringLiteral("insert into Location (GroupID, GroupName) values (1, 'A'), (2, 'B'), (3, 'C')"));
    // Movements: 1 receives 10 Widget at A, 2 ships 3 from A (stored as -3), 3 transfers 4 from A
    // to B, 4 receives 5 Gadget at B, rented, and 5 ships 2 Widget from B, rented. Widget totals
    // 10-3-2 = 5.
    db.execute(QStringLiteral(
        "insert into MaterialAction (PKey, MaterialKey, TypeAct, Quantity, FromLocation, ToLocation, Rent) "
        "values "
        "(1, 1, 0, 10, 0, 1, 0), (2, 1, 1, -3, 1, 0, 0), (3, 1, 2, 4, 1, 2, 0), (4, 2, 0, 5, 0, 2, 1), "
        "(5, 1, 1, -2, 2, 0, 1)"));
}

// A file as the program wrote it before the figures were kept: no
// bookkeeping, stored queries that sum the movements. extraMovements more
// receivings of Gadget give a set-up enough work to be cancelled midway.
void MakeOlderFile(const QString &path, int extraMovements = 0)
{
    // Leave keeps this connection from setting the figures up or repairing them, so the drops
    // below stick.
    SqliteConnection old(path, SqliteConnection::StockUpkeep::Leave);
    // Removes the triggers, figure tables, state row table, indexes and the view that reads the
    // kept figures, leaving the movements as the only source.
    for (const char *drop :
         {"drop trigger MaterialAction_StockInsert", "drop trigger MaterialAction_StockDelete",
          "drop trigger MaterialAction_StockUpdate", "drop table StockTotal", "drop table StockOnLocation",
          "drop table StockState", "drop index MaterialAction_ItemTo", "drop index MaterialAction_ItemFrom",
          "drop view MaterialOnHand"})
        old.execute(QString::fromLatin1(drop));
    // Recreates MaterialOnHand as a view that sums each item's non-transfer movements, so reading
    // it still works without kept figures.
    old.execute(QStringLiteral("create view MaterialOnHand as select m.PKey as MaterialKey, (select "
                               "sum(iif(a.TypeAct = 2, 0.0, a.Quantity)) from MaterialAction as a where "
                               "a.MaterialKey = m.PKey) as SumQuantity from Material as m"));
    AddFixture(old);
    // The recursive CTE counts i from 1 to extraMovements. Each row receives 1 Gadget at location
    // 2, 3, 1, 2, … (1 + i % 3), and its key is left for SQLite to assign.
    if (extraMovements > 0)
        old.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                               "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, "
                               "ToLocation, Rent) select 2, 0, 1, 0, 1 + i % 3, 0 from n")
                    .arg(extraMovements));
    // Confirms the file really lacks the bookkeeping before a test opens it with the default
    // upkeep.
    QCOMPARE(StockFigures::Inspect(old), StockFigures::Upkeep::Missing);
}

// An unreadable file gives empty bytes, and the comparison in the cancel test then fails.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers Cancel at its cancelAt-th report, taking a while over each report
// so that the engine's next progress call reports again (inside a running
// statement).
class CancellingProgress : public StockFigures::SetUpProgress
{
public:
    explicit CancellingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    void started(const QString &path) override { startedWith = path; }
    // Records whether done ever fell below the previous report or passed the total.
    bool advanced(int done, int total) override
    {
        if (done < lastDone || done > total)
            backwards = true;
        lastDone = done;
        QTest::qSleep(60);
        // With cancelAt 4, reports 1 to 3 return true (go on) and the fourth returns false, so
        // reports ends equal to cancelAt.
        return ++reports < m_cancelAt;
    }
    void finished() override { ++finishedCount; }

    QString startedWith;
    int reports = 0;
    int lastDone = 0;
    bool backwards = false; // a report went back or beyond the total
    int finishedCount = 0;

private:
    int m_cancelAt;
};

// exitCode stays -1 when the command did not finish in time or crashed.
struct Run
{
    int exitCode = -1;
    QString out;
};

Run Cli(const QStringList &arguments)
{
    QProcess process;
    // The command-line program is taken from the STOCKLANE_CLI environment variable, so that
    // variable must name it when this test runs.
    process.start(qEnvironmentVariable("STOCKLANE_CLI"), arguments);
    Run run;
    // Gives up after 60 seconds, leaving the run marked as failed.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard output and error are joined, so a message is found on either stream.
    run.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

} // namespace

// QtTest calls init before and cleanup after each private slot, once per data row.
class TestStockFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void movementEditsKeepFiguresExact_data();
    void movementEditsKeepFiguresExact();
    void generatedDatabaseChecksCleanAfterRandomEdits();
    void olderFileGetsFiguresOnOpen();
    void cancelledSetUpLeavesFileAsItWas_data();
    void cancelledSetUpLeavesFileAsItWas();
    void fileOpenedDuringItsSetUpIsRefused();
    void damagedBookkeepingIsRebuilt_data();
    void damagedBookkeepingIsRebuilt();
    void checkCommandReportsDifferences();

private:
    // Holds the messages StockFigures passes to the notice function during the current test.
    // Ordinary edits must leave it empty, and a rebuild adds exactly one.
    QStringList m_notices;
};

void TestStockFigures::init()
{
    m_notices.clear();
    // The lambda captures this, so every notice of the running test lands in m_notices.
    StockFigures::setNoticeFunction([this](const QString &message) { m_notices << message; });
}

void TestStockFigures::cleanup()
{
    // Afterwards notices are dropped rather than collected.
    StockFigures::setNoticeFunction([](const QString &) {});
}

void TestStockFigures::movementEditsKeepFiguresExact_data()
{
    QTest::addColumn<QString>("edit");
    // Expected figures for Widget (item 1), as doubles compared exactly. An empty list means
    // Widget must end with no figure at all.
    QTest::addColumn<QList<double>>("expected"); // Widget total, Widget at A, B, C

    // Before any edit: Widget 10 - 3 - 2 = 5 in total; A 10 - 3 - 4 = 3,
    // B 4 - 2 = 2.
    QTest::newRow("no edit") << QString() << QList<double>{5, 3, 2, 0};
    QTest::newRow("insert receiving")
        << "insert into MaterialAction (MaterialKey, TypeAct, Quantity, ToLocation) values (1, 0, 7, 3)"
        << QList<double>{12, 3, 2, 7};
    // Shipping 1 from A, stored as -1: the total falls to 4 and A falls to 2.
    QTest::newRow("insert shipping stored negated")
        << "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation) values (1, 1, -1, 1)"
        << QList<double>{4, 2, 2, 0};
    // A positive quantity on a shipping adds 2 both to the total (7) and at its source B (2 + 2 =
    // 4).
    QTest::newRow("insert negative shipping adds at its source")
        << "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation) values (1, 1, 2, 2)"
        << QList<double>{7, 3, 4, 0};
    // A transfer never counts toward the total, and into and out of the same location it cancels
    // out: A gets +3 and -3.
    QTest::newRow("insert transfer to the same location")
        << "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, ToLocation) "
           "values (1, 2, 3, 1, 1)"
        << QList<double>{5, 3, 2, 0};
    // A NULL quantity adds nothing to any figure.
    QTest::newRow("insert without a quantity")
        << "insert into MaterialAction (MaterialKey, TypeAct, ToLocation) values (1, 0, 3)"
        << QList<double>{5, 3, 2, 0};
    // The text key '1x' never matches item 1, so Widget's figures stay as they were.
    QTest::newRow("insert with an item key that is not a number")
        << "insert into MaterialAction (MaterialKey, TypeAct, Quantity, ToLocation) values ('1x', 0, 9, 1)"
        << QList<double>{5, 3, 2, 0};
    QTest::newRow("insert without an item (key 0)")
        << "insert into MaterialAction (TypeAct, Quantity, ToLocation) values (0, 9, 1)"
        << QList<double>{5, 3, 2, 0};
    // Receiving 20 instead of 10: total 5 + 10 = 15 and A 3 + 10 = 13.
    QTest::newRow("change quantity") << "update MaterialAction set Quantity = 20 where PKey = 1"
                                     << QList<double>{15, 13, 2, 0};
    // A NULL quantity drops the receiving of 10: total -5 and A -7.
    QTest::newRow("change quantity to null")
        << "update MaterialAction set Quantity = null where PKey = 1" << QList<double>{-5, -7, 2, 0};
    // As a transfer from C to A, the 10 no longer counts toward the total (-5). C gives 10 (-10),
    // and A still gets 10.
    QTest::newRow("change kind receiving to transfer")
        << "update MaterialAction set TypeAct = 2, FromLocation = 3 where PKey = 1"
        << QList<double>{-5, 3, 2, -10};
    // Movement 3 becomes a shipping of -4 from A. A still loses 4 (3), B no longer gets it (2 - 4
    // = -2), and the total drops by 4 to 1.
    QTest::newRow("change kind transfer to shipping")
        << "update MaterialAction set TypeAct = 1, Quantity = -4, ToLocation = 0 where PKey = 3"
        << QList<double>{1, 3, -2, 0};
    // Moving the receiving to Gadget takes 10 from Widget's total (-5) and from A (-7).
    QTest::newRow("change item") << "update MaterialAction set MaterialKey = 2 where PKey = 1"
                                 << QList<double>{-5, -7, 2, 0};
    QTest::newRow("change source location")
        << "update MaterialAction set FromLocation = 3 where PKey = 3" << QList<double>{5, 7, 2, -4};
    QTest::newRow("change destination location")
        << "update MaterialAction set ToLocation = 3 where PKey = 3" << QList<double>{5, 3, -2, 4};
    // A transfer from A to A gives B nothing: A 3 + 4 = 7 and B 2 - 4 = -2. The total is
    // unchanged.
    QTest::newRow("transfer becomes one within a location")
        << "update MaterialAction set ToLocation = 1 where PKey = 3" << QList<double>{5, 7, -2, 0};
    // Movement 4 belongs to Gadget, so Widget's figures stay the same when it becomes returned
    // (kind + 10, quantity 0).
    QTest::newRow("rent received returned") << "update MaterialAction set EstQuantity = Quantity, TypeAct = "
                                               "TypeAct + 10, Quantity = 0, Price = 0 "
                                               "where PKey = 4"
                                            << QList<double>{5, 3, 2, 0};
    // Movement 5 shipped 2 Widget from B. Returned with quantity 0, it no longer subtracts: total
    // 7, B 4.
    QTest::newRow("loan returned") << "update MaterialAction set EstQuantity = Quantity, TypeAct = TypeAct + "
                                      "10, Quantity = 0, Price = 0 "
                                      "where PKey = 5"
                                   << QList<double>{7, 3, 4, 0};
    QTest::newRow("change of a column the figures ignore")
        << "update MaterialAction set DateAct = '2024-05-01 00:00:00', Price = 3, Rent = 1 where PKey = 3"
        << QList<double>{5, 3, 2, 0};
    // One statement changes every row, and each changed row must be accounted once: doubling gives
    // 10, 6, 4.
    QTest::newRow("several rows at once")
        << "update MaterialAction set Quantity = Quantity * 2" << QList<double>{10, 6, 4, 0};
    // Deleting the transfer keeps the total at 5 and moves 4 back: A 7, B -2.
    QTest::newRow("delete") << "delete from MaterialAction where PKey = 3" << QList<double>{5, 7, -2, 0};
    QTest::newRow("delete every movement of the item")
        << "delete from MaterialAction where MaterialKey = 1" << QList<double>{};
    // REPLACE removes movement 1 (receiving 10 at A) and inserts a receiving of 1 at B: total 5 -
    // 10 + 1 = -4, A -7, B 3.
    QTest::newRow("replace a movement by its key")
        << "insert or replace into MaterialAction (PKey, MaterialKey, TypeAct, Quantity, ToLocation) "
           "values (1, 1, 0, 1, 2)"
        << QList<double>{-4, -7, 3, 0};
}

void TestStockFigures::movementEditsKeepFiguresExact()
{
    QFETCH(QString, edit);
    QFETCH(QList<double>, expected);

    // The default upkeep sets the figures up on open, so the fixture added next goes through the
    // triggers.
    SqliteConnection db(FixturePath());
    AddFixture(db);
    if (!edit.isEmpty())
        db.execute(edit);

    VerifyFiguresAgainstMovements(db);
    const std::optional<double> total =
        OptionalValue(db, QStringLiteral("select SumQuantity from MaterialList where PKey=1"));
    if (expected.isEmpty()) {
        QVERIFY(!total.has_value()); // no movement left: no figure, as before the first one
        // With no movements left, Widget must also have no per-location rows, not rows of 0.
        QCOMPARE(Value(db, QStringLiteral("select count(*) from MaterialStock where MaterialKey=1")), 0.0);
        return;
    }
    QVERIFY(total.has_value());
    QCOMPARE(*total, expected.at(0));
    for (int location : {LocA, LocB, LocC})
        QCOMPARE(Value(db, QStringLiteral(
                               "select OnLocation from MaterialStock where MaterialKey=1 and Location=") +
                               QString::number(location)),
                 expected.at(location));
    // The unused item still has no figure at all.
    QVERIFY(
        !OptionalValue(db, QStringLiteral("select SumQuantity from MaterialList where PKey=3")).has_value());
    // Ordinary edits must raise no notice, which would mean damage was found.
    QVERIFY(m_notices.isEmpty());
}

void TestStockFigures::generatedDatabaseChecksCleanAfterRandomEdits()
{
    GeneratorOptions options;
    options.size = *FindGeneratorSize("tiny");
    const QString path = TestHome::path(QStringLiteral("generated.mdb"));
    GenerateDatabase(TestHome::templatePath().toStdString(), path.toStdString(), options);

    SqliteConnection db(path);
    // A freshly generated file must already carry sound bookkeeping.
    QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
    const QList<qint64> items = Keys(db, QStringLiteral("select PKey from Material"));
    const QList<qint64> locations = Keys(db, QStringLiteral("select GroupID from Location"));
    QVERIFY(items.size() > 10 && locations.size() > 3);

    // The fixed seed repeats the choices made here. The movement is picked by SQLite's random()
    // instead.
    QRandomGenerator random(1606);
    const auto pick = [&](const QList<qint64> &keys) {
        return keys.at(int(random.bounded(qsizetype(keys.size()))));
    };
    const auto anyMovement = [&] {
        // On an empty table this gives 0, and the update or delete then touches no row.
        return Value(db, QStringLiteral("select PKey from MaterialAction order by random() limit 1"));
    };
    // All 1000 edits run in one transaction, and only the figures after COMMIT are verified.
    db.execute(QStringLiteral("BEGIN"));
    for (int n = 0; n < 1000; ++n) {
        const qint64 movement = qint64(anyMovement());
        // Quantities run from -20 to 39, and one time in four they are quartered, which adds
        // fractional sums such as 39 / 4 = 9.75.
        const double quantity = double(random.bounded(-20, 40)) / (random.bounded(4) == 0 ? 4.0 : 1.0);
        switch (random.bounded(8)) {
        case 0: {
            const int kind = random.bounded(3);
            // Receivings come from location 0, shippings go to 0 with the quantity negated, and
            // transfers are never rented, as in the fixture.
            db.execute(
                QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, "
                               "ToLocation, Rent) values (%1, %2, %3, %4, %5, %6)")
                    .arg(pick(items))
                    .arg(kind)
                    .arg(kind == 1 ? -quantity : quantity)
                    .arg(kind == 0 ? 0 : pick(locations))
                    .arg(kind == 1 ? 0 : pick(locations))
                    .arg(kind == 2 ? 0 : random.bounded(2)));
            break;
        }
        case 1:
            db.execute(QStringLiteral("update MaterialAction set Quantity = %1 where PKey = %2")
                           .arg(quantity)
                           .arg(movement));
            break;
        case 2:
            // Besides kinds 0 to 2 this sets the returned kinds 10 and 11.
            db.execute(QStringLiteral("update MaterialAction set TypeAct = %1 where PKey = %2")
                           .arg(QList<int>{0, 1, 2, 10, 11}.at(random.bounded(5)))
                           .arg(movement));
            break;
        case 3:
            db.execute(QStringLiteral("update MaterialAction set MaterialKey = %1 where PKey = %2")
                           .arg(pick(items))
                           .arg(movement));
            break;
        case 4:
            db.execute(QStringLiteral("update MaterialAction set FromLocation = %1 where PKey = %2")
                           .arg(random.bounded(4) == 0 ? 0 : pick(locations))
                           .arg(movement));
            break;
        case 5:
            db.execute(QStringLiteral("update MaterialAction set ToLocation = %1 where PKey = %2")
                           .arg(random.bounded(4) == 0 ? 0 : pick(locations))
                           .arg(movement));
            break;
        case 6:
            // Only a rented receiving or shipping turns into a returned one. Other picked
            // movements stay as they are.
            db.execute(
                QStringLiteral("update MaterialAction set EstQuantity = Quantity, TypeAct = TypeAct + 10, "
                               "Quantity = 0, Price = 0 where PKey = %1 and Rent = 1 and TypeAct < 2")
                    .arg(movement));
            break;
        default:
            db.execute(QStringLiteral("delete from MaterialAction where PKey = %1").arg(movement));
            break;
        }
    }
    db.execute(QStringLiteral("COMMIT"));
    VerifyFiguresAgainstMovements(db);
}

void TestStockFigures::olderFileGetsFiguresOnOpen()
{
    const QString path = FixturePath();
    MakeOlderFile(path);

    // Opening with the default upkeep sets the older file up without being asked.
    SqliteConnection db(path);
    QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
    QCOMPARE(Value(db, QStringLiteral("select SumQuantity from MaterialOnHand where MaterialKey=1")), 5.0);
    // The state row counts the five fixture movements it was set up from.
    QCOMPARE(Value(db, QStringLiteral("select Movements from StockState")), 5.0);
    VerifyFiguresAgainstMovements(db);
    QVERIFY2(m_notices.isEmpty(), "setting an older file up is no damage");
    // From now on the triggers keep the figures.
    db.execute(QStringLiteral("delete from MaterialAction where PKey = 2"));
    QCOMPARE(Value(db, QStringLiteral("select SumQuantity from MaterialList where PKey=1")), 8.0);
}

void TestStockFigures::cancelledSetUpLeavesFileAsItWas_data()
{
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<int>("extraMovements");

    // The first report comes before any work, the fourth after the script
    // ran; in the larger file the engine's calls inside a statement report.
    QTest::newRow("first report") << 1 << 0;
    QTest::newRow("fourth report") << 4 << 0;
    QTest::newRow("sixth report") << 6 << 0;
    // 20000 extra movements make a statement run long enough for a report from inside it to be the
    // fourth.
    QTest::newRow("inside a statement of a larger file") << 4 << 20000;
}

void TestStockFigures::cancelledSetUpLeavesFileAsItWas()
{
    QFETCH(int, cancelAt);
    QFETCH(int, extraMovements);

    const QString path = FixturePath();
    MakeOlderFile(path, extraMovements);
    // The whole file is kept as bytes to prove the cancelled set-up changed none of them.
    const QByteArray before = FileBytes(path);

    CancellingProgress progress(cancelAt);
    StockFigures::setSetUpProgress(&progress);
    // The guard unregisters the progress even when a check fails and the function returns early.
    const auto uninstall = qScopeGuard([] { StockFigures::setSetUpProgress(nullptr); });
    // The connection is only a temporary inside the macro. The exception escapes its constructor,
    // so no connection remains open afterwards.
    QVERIFY_THROWS_EXCEPTION(StockFigures::SetUpCancelled, SqliteConnection{path});
    QCOMPARE(progress.startedWith, path);
    QCOMPARE(progress.reports, cancelAt);
    // finished is reported once even when the set-up is cancelled.
    QCOMPARE(progress.finishedCount, 1);
    QVERIFY(FileBytes(path) == before);
    // No rollback journal may be left behind beside the file.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));

    // The next open sets the figures up, reporting to the end.
    CancellingProgress patient(1000000);
    StockFigures::setSetUpProgress(&patient);
    SqliteConnection db(path);
    QCOMPARE(patient.finishedCount, 1);
    // The reports end at 1000 done, after never going back or past the total.
    QCOMPARE(patient.lastDone, 1000);
    QVERIFY(!patient.backwards);
    QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
    // Movements counts the five fixture movements plus every extra receiving.
    QCOMPARE(Value(db, QStringLiteral("select Movements from StockState")), 5.0 + extraMovements);
    VerifyFiguresAgainstMovements(db);
}

// The progress dialog handles events during a set-up; a command started
// from them that opens the same file is refused at once instead of waiting
// for the lock the set-up holds.
void TestStockFigures::fileOpenedDuringItsSetUpIsRefused()
{
    const QString path = FixturePath();
    MakeOlderFile(path);

    class OpeningProgress : public StockFigures::SetUpProgress
    {
    public:
        explicit OpeningProgress(QString path) : m_path(std::move(path)) {}
        void started(const QString &) override {}
        bool advanced(int, int) override
        {
            // Tries a second open only at the first report. Later reports keep the outcome of that
            // try.
            if (refusal.isEmpty()) {
                try {
                    SqliteConnection again(m_path);
                    // Reaching this line means the second open succeeded, and the check below then
                    // fails.
                    refusal = QStringLiteral("opened");
                } catch (const DataError &error) {
                    refusal = error.description();
                }
            }
            // Always goes on, so the first connection finishes its set-up.
            return true;
        }
        void finished() override {}
        QString refusal;

    private:
        QString m_path;
    } progress(path);
    StockFigures::setSetUpProgress(&progress);
    const auto uninstall = qScopeGuard([] { StockFigures::setSetUpProgress(nullptr); });

    SqliteConnection db(path);
    QVERIFY2(progress.refusal.contains(QStringLiteral("being set up")), qPrintable(progress.refusal));
    QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
}

void TestStockFigures::damagedBookkeepingIsRebuilt_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<bool>("triggersOff");

    // triggersOff runs the damage with triggers disabled on that one connection, so the movements
    // change and the figures do not.
    QTest::newRow("movement inserted with triggers off")
        << QStringList{"insert into MaterialAction (MaterialKey, TypeAct, Quantity, ToLocation) values (1, "
                       "0, 6, 2)"}
        << true;
    QTest::newRow("movement deleted with triggers off")
        << QStringList{"delete from MaterialAction where PKey = 1"} << true;
    QTest::newRow("trigger dropped, then a movement deleted")
        << QStringList{"drop trigger MaterialAction_StockDelete", "delete from MaterialAction where PKey = 3"}
        << false;
    QTest::newRow("trigger dropped, then a movement changed")
        << QStringList{"drop trigger MaterialAction_StockUpdate",
                       "update MaterialAction set Quantity = 1 where PKey = 1"}
        << false;
    // No movement changes here. Only the bookkeeping itself is damaged.
    QTest::newRow("total table dropped") << QStringList{"drop table StockTotal"} << false;
    QTest::newRow("bookkeeping row deleted") << QStringList{"delete from StockState"} << false;
}

void TestStockFigures::damagedBookkeepingIsRebuilt()
{
    QFETCH(QStringList, damage);
    QFETCH(bool, triggersOff);

    const QString path = FixturePath();
    {
        SqliteConnection raw(path, SqliteConnection::StockUpkeep::Leave);
        AddFixture(raw);
        if (triggersOff)
            sqlite3_db_config(raw.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        for (const QString &statement : damage)
            raw.execute(statement);
        QCOMPARE(StockFigures::Inspect(raw), StockFigures::Upkeep::Damaged);
    }

    SqliteConnection db(path);
    // The rebuild raises exactly one notice, which names the file.
    QCOMPARE(m_notices.size(), 1);
    QVERIFY2(m_notices.first().contains(QStringLiteral("rebuilt from the movements")),
             qPrintable(m_notices.first()));
    QVERIFY(m_notices.first().contains(path));
    QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
    VerifyFiguresAgainstMovements(db);
    // The rebuilt triggers keep working.
    db.execute(QStringLiteral("update MaterialAction set Quantity = 100 where PKey = 4"));
    QCOMPARE(Value(db, QStringLiteral("select SumQuantity from MaterialList where PKey=2")), 100.0);
}

void TestStockFigures::checkCommandReportsDifferences()
{
    const QString path = FixturePath();
    {
        SqliteConnection db(path);
        AddFixture(db);
    }
    Run run = Cli({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral(", 0 differences")), qPrintable(run.out));

    // Figures changed behind the triggers' back: counts still agree, so
    // only the full recomputation finds them.
    {
        SqliteConnection raw(path, SqliteConnection::StockUpkeep::Leave);
        // The total becomes 99 and B's row for Widget, which holds 2, disappears. That makes two
        // differences: 99 against 5, and 0 kept against 2.
        raw.execute(QStringLiteral("update StockTotal set Total = 99 where MaterialKey = 1"));
        raw.execute(QStringLiteral("delete from StockOnLocation where MaterialKey = 1 and Location = 2"));
    }
    run = Cli({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("item 1: total 99 kept, 5 from the movements")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("item 1 at location 2: 0 kept, 2 from the movements")),
             qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral(", 2 differences")));

    // Repair still exits with 1 because differences were found, and a second check then exits with
    // 0.
    run = Cli({QStringLiteral("check"), path, QStringLiteral("--repair")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.contains(QStringLiteral("rebuilt from the movements")));
    run = Cli({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 0);

    // A file without the bookkeeping is reported as it is, not set up first.
    {
        SqliteConnection raw(path, SqliteConnection::StockUpkeep::Leave);
        // Without StockState the file counts as having no bookkeeping, and the check reports it
        // instead of setting it up.
        raw.execute(QStringLiteral("drop table StockState"));
    }
    run = Cli({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(QStringLiteral("bookkeeping: no stock figures yet")), qPrintable(run.out));

    run = Cli({QStringLiteral("check"), TestHome::path(QStringLiteral("missing.mdb"))});
    QCOMPARE(run.exitCode, 1);
    // Checking a file that does not exist fails, and the file is not created.
    QVERIFY(!QFile::exists(TestHome::path(QStringLiteral("missing.mdb"))));
}

QTEST_GUILESS_MAIN(TestStockFigures)
#include "tst_stockfigures.moc"
