// stocklane-cli stocktake: a count from start to apply through the command
// line, on a file and on the server (skipped without the test cluster).

#include "CliRun.h"
#include "ServerTestDatabase.h"
#include "StocktakeFixture.h"
#include "TestHome.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace StocktakeFixture;

namespace {

// Writes the bytes to a file under the test home and returns its path. When the file cannot be
// opened, or fewer bytes are written than given, it returns an empty string, and the CLI then
// receives that empty string as its file argument.
QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TestHome::path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Records of the CLI's CSV (RFC 4180, CR LF); the test's fields hold no
// quotes or commas.
QList<QStringList> CsvRows(const QString &text)
{
    QList<QStringList> rows;
    // Qt::SkipEmptyParts drops the empty piece after the final CR LF, so a trailing line break
    // adds no row. Splitting a line on commas keeps empty fields, so a row ending in "," still has
    // its last, empty cell.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(','));
    return rows;
}

} // namespace

class TestStocktakeCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void countFromStartToApply();
    void refusals_data();
    void refusals();

private:
    // The database as the CLI names it: the file, or the server options.
    QStringList database() const;
    CliRun stocktake(const QString &subcommand, const QStringList &arguments = {}) const;

    TestEngine m_engine;
    Stock m_stock;
    // Empty in the server run. database() and the connection-string choices in
    // countFromStartToApply tell the two runs apart by it.
    QString m_file;
};

void TestStocktakeCli::initTestCase_data()
{
    // Every test function runs once per row: once against a database file and once against the
    // server.
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestStocktakeCli::init()
{
    QFETCH_GLOBAL(bool, server);
    CurrentUser.LoggedIn = true;
    // Without the test cluster the server row is skipped here, before any connection is made or
    // stock is built.
    if (server)
        SKIP_WITHOUT_SERVER();
    m_engine.connect(server, QStringLiteral("cli.mdb"));
    m_file = server ? QString() : TestHome::path(QStringLiteral("cli.mdb"));
    m_stock = MakeStock();
    // The program's kept connections go: the CLI writes meanwhile.
    CloseDatabaseConnections();
}

void TestStocktakeCli::cleanup()
{
    m_engine.disconnect();
}

QStringList TestStocktakeCli::database() const
{
    // For a file, the path alone is the database argument. Otherwise the host, the database name
    // and the user are passed as options.
    if (!m_file.isEmpty())
        return {m_file};
    return {QStringLiteral("--server"), ServerTestDatabase::host(), QStringLiteral("--database"),
            m_engine.server()->name(),  QStringLiteral("--user"),   ServerTestDatabase::user()};
}

CliRun TestStocktakeCli::stocktake(const QString &subcommand, const QStringList &arguments) const
{
    // The database arguments come right after the subcommand and before the rest. A stocktake
    // number or a file path therefore always follows them, e.g. "stocktake count <database> 7
    // scans.csv".
    return RunCli(QStringList{QStringLiteral("stocktake"), subcommand} + database() + arguments);
}

// A handheld scanner's export counted into a stocktake, reviewed and applied:
// the figures end as counted, and the stocktake cannot be applied again.
void TestStocktakeCli::countFromStartToApply()
{
    const Stock &s = m_stock;
    CliRun run = stocktake(QStringLiteral("start"), {QStringLiteral("--location"), QStringLiteral("store"),
                                                     QStringLiteral("--with-sub")});
    QCOMPARE(run.exitCode, 0);
    // On success, start prints the new stocktake's number, and only that, on standard output.
    const QString number = run.out.trimmed();
    QVERIFY2(number.toInt() > 0, qPrintable(run.out + run.err));

    // A header, ";" between the cells, a bar code or a name, one row with its
    // location, one unknown code and one quantity that is no number.
    const QString scans = WriteFile(QStringLiteral("scans.csv"), "Code;Qty\r\n"
                                                                 "4006381333931;12\r\n"
                                                                 "saw;5\r\n"
                                                                 "333;60\r\n"
                                                                 "333;40\r\n"
                                                                 "unknown;1\r\n"
                                                                 "444;2;Store:Shelf B\r\n"
                                                                 "444;two\r\n");
    run = stocktake(QStringLiteral("count"), {number, scans});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out.trimmed(), QStringLiteral("5 counts added to stocktake %1, 2 rows refused").arg(number));
    QVERIFY2(
        run.err.contains(QStringLiteral("scans.csv line 6: No item has the bar code or name \"unknown\"")),
        qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("scans.csv line 8: the quantity 'two' is no number")),
             qPrintable(run.err));
    // One scan, no header, no quantity: one more screw.
    run = stocktake(QStringLiteral("count"), {number, WriteFile(QStringLiteral("one.csv"), "333\n")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QStringLiteral("1 counts added to stocktake %1").arg(number));

    // Another workstation receives two drills while the count goes on.
    SetConnectionString(m_file.isEmpty() ? m_engine.server()->connectionString()
                                         : BuildConnectionString(QStringLiteral("1"), m_file, {}, {}, {}));
    Receive(s.drill, 2, s.store);
    CloseDatabaseConnections();

    run = stocktake(QStringLiteral("review"), {number, QStringLiteral("--csv")});
    QCOMPARE(run.exitCode, 0);
    // Row 0 is the header. In each later row, fields 0, 1, 4, 5, 7, 8 and 10 are location, item,
    // expected, moved, counted, difference and value.
    const QList<QStringList> rows = CsvRows(run.out);
    QCOMPARE(
        rows.value(0).join(QLatin1Char('|')),
        QStringLiteral("Location|Item|Bar code|Unit|Expected|Moved|On hand|Counted|Difference|Cost|Value"));
    QStringList review;
    for (const QStringList &row : rows.mid(1))
        review << QStringList{row.value(0), row.value(1), row.value(4), row.value(5),
                              row.value(7), row.value(8), row.value(10)}
                      .join(QLatin1Char(' '));
    // Difference is counted minus on hand, and on hand is expected plus moved. The drill's 10 + 2
    // = 12 against 12 counted gives 0. The screws' rows of 60 and 40 plus the single scan give 101
    // against 100, so rows for one item add up. Value is difference times cost: the saw's -1 gives
    // -12.5, two hammers give 16, one screw gives 0.1.
    QCOMPARE(review.join(QLatin1Char('|')),
             QStringLiteral(
                 "Store Drill 10 2 12 0 0|Store:Shelf A Saw 6 0 5 -1 -12.5|Store:Shelf B Hammer 0 0 2 2 16|"
                 "Store:Shelf B Screw 100 0 101 1 0.1"));

    run = stocktake(QStringLiteral("apply"), {number});
    QCOMPARE(run.exitCode, 0);
    // The drill's zero difference writes no adjustment, which leaves 3 adjustments. The value at
    // cost is 16 + 0.1 − 12.5 = 3.6.
    QCOMPARE(run.out.trimmed(),
             QStringLiteral("stocktake %1 applied: 3 adjustments, value at cost 3.6 (gains 16.1, "
                            "losses -12.5)")
                 .arg(number));
    // Once applied, the stocktake refuses both a second apply and a further count with exit code
    // 1.
    run = stocktake(QStringLiteral("apply"), {number});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("cannot be changed or applied again")), qPrintable(run.err));
    run = stocktake(QStringLiteral("count"), {number, scans});
    QCOMPARE(run.exitCode, 1);

    SetConnectionString(m_file.isEmpty() ? m_engine.server()->connectionString()
                                         : BuildConnectionString(QStringLiteral("1"), m_file, {}, {}, {}));
    QCOMPARE(Figure(s.drill, s.store), 12.0);
    QCOMPARE(Figure(s.saw, s.shelfA), 5.0);
    QCOMPARE(Figure(s.screw, s.shelfB), 101.0);
    QCOMPARE(Figure(s.hammer, s.shelfB), 2.0);
    // The back room lies outside the counted location and its sub-locations, so its 4 drills stay.
    QCOMPARE(Figure(s.drill, s.backRoom), 4.0);

    run = stocktake(QStringLiteral("list"));
    QCOMPARE(run.exitCode, 0);
    // list prints tab-separated fields; the applied stocktake shows as closed at Store.
    QVERIFY2(run.out.contains(QStringLiteral("%1\tclosed\tStore\tyes\t").arg(number)), qPrintable(run.out));
}

void TestStocktakeCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the database; "N" is an open stocktake's number
    QTest::addColumn<QString>("error");
    QTest::newRow("no location") << QStringList{QStringLiteral("start")} << "needs --location PATH";
    QTest::newRow("an unknown location")
        << QStringList{QStringLiteral("start"), QStringLiteral("--location"), QStringLiteral("Store:Cellar")}
        << "there is no location 'Store:Cellar'";
    QTest::newRow("an unknown category")
        << QStringList{QStringLiteral("start"), QStringLiteral("--location"), QStringLiteral("Back room"),
                       QStringLiteral("--category"), QStringLiteral("Paint")}
        << "there is no category 'Paint'";
    // This collides with the stocktake that refusals() starts at Store before each row.
    QTest::newRow("the same location again")
        << QStringList{QStringLiteral("start"), QStringLiteral("--location"), QStringLiteral("Store")}
        << "is open and counts Store";
    QTest::newRow("no such stocktake")
        << QStringList{QStringLiteral("review"), QStringLiteral("99")} << "There is no stocktake 99.";
    QTest::newRow("no number") << QStringList{QStringLiteral("apply"), QStringLiteral("first")}
                               << "'first' is no stocktake number";
    QTest::newRow("a missing count file")
        << QStringList{QStringLiteral("count"), QStringLiteral("N"), QStringLiteral("/nonexistent/scans.csv")}
        << "cannot read '/nonexistent/scans.csv'";
    QTest::newRow("an unknown subcommand")
        << QStringList{QStringLiteral("undo"), QStringLiteral("N")} << "usage:";
}

// Each refusal exits 1 with one reason on standard error and changes nothing.
void TestStocktakeCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // An open stocktake at Store is started first. This gives "N" a real number and gives the
    // "same location again" row something to collide with.
    CliRun run = stocktake(QStringLiteral("start"), {QStringLiteral("--location"), QStringLiteral("Store")});
    QCOMPARE(run.exitCode, 0);
    const QString number = run.out.trimmed();
    // Only an argument that is exactly "N" is replaced; any other argument keeps its text.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^N$")), number);
    // takeFirst removes the subcommand, so the remaining arguments go after the database
    // arguments.
    run = stocktake(arguments.takeFirst(), arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    // A refusal writes nothing to standard output.
    QVERIFY(run.out.isEmpty());
    run = stocktake(QStringLiteral("list"));
    // Two line breaks mean the list holds only the stocktake started above, so no refused start
    // created another one.
    QCOMPARE(run.out.count(QLatin1Char('\n')), 2); // the header and the one stocktake
}

QTEST_GUILESS_MAIN(TestStocktakeCli)
#include "tst_stocktakecli.moc"
