// Two workstations ship the last units of one item at the same moment: the
// stock check and the save run in one transaction that holds the item's stock,
// so exactly one of them ships and the stock never goes below zero. Run on a
// database file and on the PostgreSQL test database.

#include "ServerTestDatabase.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "inventory/StockQueries.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

// Rounds of the race; each one ships once, so the shipping rows counted at the end must equal this
// number.
constexpr int kRounds = 50;

// Adds a row with only the name set and returns its key: the query on key 0 opens the table for
// addNew, and the key is read back from the record after SaveChanges.
qint64 NewKey(const QString &table, const QString &keyName, const QString &nameField, const QString &name)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from %1 where %2=0").arg(table, keyName));
    records.addNew();
    records.setValue(nameField, name);
    SaveChanges(records);
    return records.value(keyName).toLongLong();
}

} // namespace

class TestStockRace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row runs every test once, on a database file and on the server.
    void initTestCase_data();
    void init();
    void cleanup();
    void twoWorkstationsShipTheLastUnits();

private:
    TestEngine m_engine;
};

void TestStockRace::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestStockRace::init()
{
    QFETCH_GLOBAL(bool, server);
    CurrentUser.LoggedIn = true;
    if (server)
        SKIP_WITHOUT_SERVER();
    m_engine.connect(server, QStringLiteral("race.mdb"));
}

void TestStockRace::cleanup()
{
    m_engine.disconnect();
}

void TestStockRace::twoWorkstationsShipTheLastUnits()
{
    const qint64 location = NewKey(QStringLiteral("Location"), QStringLiteral("GroupID"),
                                   QStringLiteral("GroupName"), QStringLiteral("Store"));
    const qint64 item = NewKey(QStringLiteral("Material"), QStringLiteral("PKey"),
                               QStringLiteral("MaterialName"), QStringLiteral("Last ones"));
    NewKey(QStringLiteral("Company"), QStringLiteral("PKey"), QStringLiteral("CompanyName"),
           QStringLiteral("Customer"));

    // The helper program sits next to the test binary; both copies get the test's connection
    // string in STOCKLANE_RACE_CONNECTION so they work on the same database.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/stocklane_race_shipper");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STOCKLANE_RACE_CONNECTION"), ConnectionString());
    QProcess first;
    QProcess second;
    for (QProcess *workstation : {&first, &second}) {
        workstation->setProcessEnvironment(environment);
        workstation->start(helper, {});
        QVERIFY2(workstation->waitForStarted(), qPrintable(workstation->errorString()));
    }
    // One order line per round, as "item location quantity".
    const QByteArray order =
        QStringLiteral("%1 %2 5\n").arg(item).arg(location).toLatin1(); // ship the last 5
    // A receiving row (TypeAct 0) of 5 at the store; each round ends with 0 on hand, so this
    // restores exactly the last 5.
    const QString receive =
        QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, "
                       "FromLocation, ToLocation) values (%1, 0, '2025-01-01 00:00:00', 5, 0, "
                       "%2)")
            .arg(item)
            .arg(location);
    for (int round = 1; round <= kRounds; ++round) {
        QVERIFY(ExecuteStatement(receive)); // 5 on hand
        // Reads one trimmed line, waiting up to 30 s per read; a silent helper gives "no answer",
        // which fails the comparison instead of blocking.
        const auto answer = [](QProcess &workstation) {
            while (!workstation.canReadLine()) {
                if (!workstation.waitForReadyRead(30000))
                    return QStringLiteral("no answer");
            }
            return QString::fromUtf8(workstation.readLine()).trimmed();
        };
        // Both helpers get the order and must answer "ready" before either is told to go.
        first.write(order);
        second.write(order);
        QCOMPARE(answer(first), QStringLiteral("ready"));
        QCOMPARE(answer(second), QStringLiteral("ready"));
        // Both at once: written out before either answer is awaited.
        for (QProcess *workstation : {&first, &second}) {
            workstation->write("go\n");
            QVERIFY(workstation->waitForBytesWritten(30000));
        }
        QStringList answers{answer(first), answer(second)};
        // Which helper wins can change from round to round; sorted, the answers must be exactly
        // one "saved" and one "stopped".
        answers.sort();
        QCOMPARE(answers, (QStringList{QStringLiteral("saved"), QStringLiteral("stopped")}));
        // The helper that stopped did not ship, so the 5 received left once and the stock stayed
        // at 0, not below.
        QCOMPARE(OnLocationQuantity(item, location), 0.0);
    }
    // Closes each helper's input and waits for it to exit before the shipments are counted.
    for (QProcess *workstation : {&first, &second}) {
        workstation->closeWriteChannel();
        QVERIFY(workstation->waitForFinished(30000));
    }
    RecordSet shipped;
    OpenQuery(shipped,
              QStringLiteral("select count(*) AS N from MaterialAction where TypeAct=1 and MaterialKey=") +
                  QString::number(item));
    // One shipping row (TypeAct 1) per round: none lost, none doubled.
    QCOMPARE(shipped.value(QStringLiteral("N")).toInt(), kRounds);
}

QTEST_GUILESS_MAIN(TestStockRace)
#include "tst_stockrace.moc"
