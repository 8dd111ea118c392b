/*
 * Qt Test cases for the data-operation layer. OpenQuery fills a RecordSet, ExecuteStatement runs
 * one action statement and SaveChanges writes pending edits, all against the connection string set
 * by SetConnectionString and the global CurrentUser. The user-interface side is reached only
 * through DataHooks callbacks for login, busy pointer and remote requests; init replaces these
 * with recorders so each case can count logins and inspect the pointer sequence. init also copies
 * a fresh template database, deletes the settings file and closes open connections. cleanup
 * removes the hooks and restores the busy timeout, because all of this is process-wide state
 * shared between cases.
 */
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/SqliteConnection.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <sqlite3.h>

namespace {

// Builds an Access-style per-location stock query, with bracketed derived tables, iif and isnull,
// to check that such text runs through the dialect layer. A location's stock is its incoming sum
// plus its outgoing sum, where TypeAct 2 rows count negated, and locations totalling zero are
// dropped.
QString PerLocationQuery(int itemKey)
{
    const QString key = QString::number(itemKey);
    return QStringLiteral(
               "select Location.GroupID,iif(isnull(MaterialLocation.To_Location),0,MaterialLocation."
               "To_Location)+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location) "
               "As On_Location from (Location ") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, MaterialAction.ToLocation "
               "from MaterialAction Where MaterialAction.MaterialKey = ") +
           key +
           QStringLiteral(" GROUP BY MaterialAction.ToLocation]. AS MaterialLocation ON Location.GroupID = "
                          "MaterialLocation.ToLocation)") +
           QStringLiteral(" LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, -MaterialAction.Quantity,"
                          "MaterialAction.Quantity)) AS From_Location, MaterialAction.FromLocation from "
                          "MaterialAction Where MaterialAction.MaterialKey = ") +
           key +
           QStringLiteral(" GROUP BY MaterialAction.FromLocation]. AS MaterialLocfrom ON Location.GroupID = "
                          "MaterialLocfrom.FromLocation") +
           QStringLiteral(
               " where iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)+iif("
               "isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location) <> 0");
}

} // namespace

class TestDataOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void programQueriesThroughTheDialect();
    void emptyConnectionStringOpensNothing();
    void failingQueryLogsOut_data();
    void failingQueryLogsOut();
    void loginAskedBeforeQueryWhenLoggedOut();
    void reentrantQueryReturnsAtOnce();
    void busyPointerShownAndRestored();
    void executeStatement();
    void executeRefusesSecondStatement();
    void remoteMode();
    void lockedDatabaseFailsCleanly();

private:
    // Path of this case's fresh copy of the template database.
    QString m_database;
    // Number of times the login hook ran.
    int m_logins = 0;
    // Every busy-pointer state passed to the hook, in call order.
    QList<bool> m_pointer;
};

void TestDataOperations::init()
{
    m_database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    QFile::remove(SettingsFilePath());
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), m_database, {}, {}, {}));
    // CurrentUser is reset to a default record and then marked logged in, so no query calls the
    // login hook unless a case logs out.
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
    m_logins = 0;
    m_pointer.clear();
    DataHooks::setLoginFunction([this] { ++m_logins; });
    DataHooks::setBusyPointerFunction([this](bool busy) { m_pointer << busy; });
    DataHooks::setRemoteRequestFunction(nullptr);
}

void TestDataOperations::cleanup()
{
    DataHooks::setLoginFunction(nullptr);
    DataHooks::setBusyPointerFunction(nullptr);
    DataHooks::setRemoteRequestFunction(nullptr);
    // Restores the busy timeout that lockedDatabaseFailsCleanly lowers to 200.
    Engine::setBusyTimeout(5000);
}

void TestDataOperations::programQueriesThroughTheDialect()
{
    // Receive 10 at A, transfer 4 from A to B, ship 3 from B.
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (PKey, MaterialName) values (1, 'Bolt')")));
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (PKey, MaterialName) values (2, 'Nut')")));
    QVERIFY(ExecuteStatement(
        QStringLiteral("insert into Location (GroupID, GroupName) values (11, 'A'), (12, 'B'), (13, 'C')")));
    QVERIFY(ExecuteStatement(
        QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, "
                       "ToLocation, DateAct) values "
                       "(1, 0, 10, 0, 11, '2026-01-01 00:00:00'), (1, 2, 4, 11, 12, '2026-01-02 00:00:00'),"
                       " (1, 1, -3, 12, 0, '2026-01-03 00:00:00')")));

    // Trace: location 11 gets 10 in and -4 out (TypeAct 2 negates the 4), giving 6; location 12
    // gets 4 in and -3 out (TypeAct 1 keeps the sign of -3), giving 1; location 13 totals 0 and is
    // filtered out.
    RecordSet locations;
    OpenQuery(locations, PerLocationQuery(1));
    QVERIFY(locations.isOpen());
    QMap<int, double> onHand;
    for (; !locations.eof(); locations.moveNext())
        onHand.insert(locations.value(QStringLiteral("GroupID")).toInt(),
                      locations.value(QStringLiteral("On_Location")).toDouble());
    QCOMPARE(onHand, (QMap<int, double>{{11, 6.0}, {12, 1.0}}));

    RecordSet total;
    // MaterialList sums material 1 to 7; Nut has no actions, so its sum is null, and matching it
    // as NUT shows that name comparison ignores case.
    OpenQuery(total, QStringLiteral("select * from MaterialList where PKey=1"));
    QVERIFY(total.isOpen());
    QCOMPARE(total.value(QStringLiteral("SumQuantity")).toDouble(), 7.0);
    OpenQuery(total, QStringLiteral("select * from MaterialList where MaterialName='NUT'"));
    QCOMPARE(total.recordCount(), 1);
    QVERIFY(total.value(QStringLiteral("SumQuantity")).isNull());

    RecordSet guard;
    // top 1 with a descending order returns the last action, whose key is 3.
    OpenQuery(guard,
              QStringLiteral("select top 1 PKey from MaterialAction where MaterialKey=1 order by PKey desc"));
    QCOMPARE(guard.recordCount(), 1);
    QCOMPARE(guard.value(0).toInt(), 3);

    // Access delete forms naming a column or * are accepted; afterwards only Bolt remains, with no
    // actions and a null sum.
    QVERIFY(ExecuteStatement(QStringLiteral("Delete PKey from Material where PKey=2")));
    QVERIFY(ExecuteStatement(QStringLiteral("delete * from MaterialAction where MaterialKey=1")));
    OpenQuery(total, QStringLiteral("select * from MaterialList"));
    QCOMPARE(total.recordCount(), 1);
    QVERIFY(total.value(QStringLiteral("SumQuantity")).isNull());
    // Every query succeeded while logged in, so the login hook never ran.
    QCOMPARE(m_logins, 0);
}

void TestDataOperations::emptyConnectionStringOpensNothing()
{
    // With no connection string nothing opens, yet the user stays logged in and no error is
    // raised, unlike a failing query.
    SetConnectionString(QString());
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Material"));
    QVERIFY(!records.isOpen());
    QVERIFY(!IsQueryBusy());
    QVERIFY(CurrentUser.LoggedIn);
    QVERIFY(!ExecuteStatement(QStringLiteral("delete from Material")));
    SaveChanges(records); // nothing to write to: no error
}

void TestDataOperations::failingQueryLogsOut_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("sql");
    // An empty database column keeps the template copy; the other rows point the connection at a
    // file under TestHome.
    QTest::newRow("syntax error") << ""
                                  << "selec * form Material";
    QTest::newRow("missing table") << ""
                                   << "select * from NoSuchTable";
    QTest::newRow("missing file") << "missing.mdb"
                                  << "select * from Material";
    QTest::newRow("not a database") << "garbage.mdb"
                                    << "select * from Material";
    // An action statement is not a query, so OpenQuery treats it as a failure too.
    QTest::newRow("action statement") << ""
                                      << "delete from Material";
}

void TestDataOperations::failingQueryLogsOut()
{
    QFETCH(QString, database);
    QFETCH(QString, sql);
    if (!database.isEmpty()) {
        const QString path = TestHome::path(database);
        if (database == QLatin1String("garbage.mdb")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of x make a file that exists but is not a database.
            file.write(QByteArray(4096, 'x'));
        }
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), path, {}, {}, {}));
    }
    RecordSet records;
    OpenQuery(records, sql);
    QVERIFY(!records.isOpen());
    // Any failure leaves the record set closed, logs the user out, calls the login hook exactly
    // once, clears the busy flag, keeps the error list and ends with the pointer hidden.
    QVERIFY(!CurrentUser.LoggedIn);
    QCOMPARE(m_logins, 1);
    QVERIFY(!IsQueryBusy());
    QVERIFY(!CurrentConnectionErrors().isEmpty());
    QCOMPARE(m_pointer.last(), false);
    if (database == QLatin1String("missing.mdb"))
        QVERIFY(!QFile::exists(TestHome::path(database))); // a wrong path never makes a database

    // The next query succeeds and clears the error list.
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), m_database, {}, {}, {}));
    OpenQuery(records, QStringLiteral("select * from Material"));
    QVERIFY(records.isOpen());
    QVERIFY(CurrentConnectionErrors().isEmpty());
}

void TestDataOperations::loginAskedBeforeQueryWhenLoggedOut()
{
    // Logged out, each call asks for a login first, so the counter rises by one per call.
    CurrentUser.LoggedIn = false;
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from users"));
    QCOMPARE(m_logins, 1);
    QVERIFY(records.isOpen()); // the query goes on whatever the dialog did

    QVERIFY(ExecuteStatement(QStringLiteral("delete from users")));
    QCOMPARE(m_logins, 2);
    QVERIFY(!ExecuteStatement(QStringLiteral("abc"))); // three characters: not even the login
    QCOMPARE(m_logins, 2);
}

void TestDataOperations::reentrantQueryReturnsAtOnce()
{
    CurrentUser.LoggedIn = false;
    RecordSet inner;
    bool busyInside = false;
    // The login hook runs while the outer query holds the busy flag, so the nested OpenQuery
    // returns without opening; the outer query still opens and clears the flag afterwards.
    DataHooks::setLoginFunction([&] {
        busyInside = IsQueryBusy();
        OpenQuery(inner, QStringLiteral("select * from users"));
    });
    RecordSet outer;
    OpenQuery(outer, QStringLiteral("select * from users"));
    QVERIFY(busyInside);
    QVERIFY(!inner.isOpen());
    QVERIFY(outer.isOpen());
    QVERIFY(!IsQueryBusy());
}

void TestDataOperations::busyPointerShownAndRestored()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Location"));
    // The pointer is shown and hidden exactly once around a query, and once around a save.
    QCOMPARE(m_pointer, (QList<bool>{true, false}));
    m_pointer.clear();
    records.addNew();
    records.setValue(QStringLiteral("GroupName"), QStringLiteral("Shelf"));
    SaveChanges(records);
    QCOMPARE(m_pointer, (QList<bool>{true, false}));

    // A failed write restores the pointer before the caller shows the error.
    m_pointer.clear();
    RecordSet closed;
    // A record set that was never opened cannot be saved, so SaveChanges throws DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(closed));
    QCOMPARE(m_pointer, (QList<bool>{true, false}));
}

void TestDataOperations::executeStatement()
{
    // Doubled apostrophes stand for one quote; the lookup matches despite its different case, and
    // the unset Parent column takes its default.
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Location (GroupName) values ('It''s here')")));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Location where GroupName='it''s HERE'"));
    QCOMPARE(records.recordCount(), 1);
    QCOMPARE(records.value(QStringLiteral("Parent")).toInt(), 0); // column default

    // Unlike a failing OpenQuery, a failing ExecuteStatement just returns false and fills the
    // error list.
    QVERIFY(!ExecuteStatement(QStringLiteral("delete from NoSuchTable")));
    QVERIFY(!CurrentConnectionErrors().isEmpty());
    QVERIFY(CurrentUser.LoggedIn); // a failed statement does not log out
    QCOMPARE(m_logins, 0);
}

void TestDataOperations::executeRefusesSecondStatement()
{
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Location (GroupName) values ('X')")));
    // Two statements joined by a semicolon are refused as a whole: the X row surviving shows the
    // second delete never ran.
    QVERIFY(
        !ExecuteStatement(QStringLiteral("delete from Location where GroupName='Y'; delete from Location")));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Location where GroupName='X'"));
    QCOMPARE(records.recordCount(), 1);
}

void TestDataOperations::remoteMode()
{
    // Web set to 1 switches to remote mode, with WebService as the base address for requests.
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("Web"),
                         QStringLiteral("1")));
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("WebService"),
                         QStringLiteral("shop.example/svc/")));
    QStringList requested;
    QString reply = QStringLiteral("  1 record Updated \r\n");
    DataHooks::setRemoteRequestFunction([&](const QString &url) {
        requested << url;
        return reply;
    });

    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Material"));
    // In remote mode OpenQuery opens nothing, yet this is not a failure: no logout and no busy
    // flag left set.
    QVERIFY(!records.isOpen());
    QVERIFY(!IsQueryBusy());
    QVERIFY(CurrentUser.LoggedIn);

    // The statement is sent once through the remote hook, percent-encoded with a blank as %20, =
    // as %3D, apostrophe as %27, & as %26 and # as %23. The padded reply counts as success; the
    // Error reply and the empty reply below do not.
    QVERIFY(ExecuteStatement(QStringLiteral("delete from Company where CompanyName='A&B #1'")));
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first(),
             QStringLiteral(
                 "http://shop.example/svc/exedata.asp?ID=delete%20from%20Company%20where%20CompanyName%3D%27"
                 "A%26B%20%231%27"));
    reply = QStringLiteral("Error: Updated nothing");
    QVERIFY(!ExecuteStatement(QStringLiteral("delete from Company")));
    reply = QString();
    QVERIFY(!ExecuteStatement(QStringLiteral("delete from Company")));
}

void TestDataOperations::lockedDatabaseFailsCleanly()
{
    // A busy timeout of 200 instead of the usual 5000 makes the locked write fail quickly.
    Engine::setBusyTimeout(200);
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Location"));
    QVERIFY(records.isOpen());
    records.addNew();
    records.setValue(QStringLiteral("GroupName"), QStringLiteral("Blocked"));

    // A second SQLite connection takes an exclusive lock on the same file, so both the write and a
    // new read fail, and the failed read logs the user out once.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(m_database.toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(records));
    RecordSet blocked;
    OpenQuery(blocked, QStringLiteral("select * from Location"));
    QVERIFY(!blocked.isOpen());
    QCOMPARE(m_logins, 1);
    // Rolling back and closing the second connection releases the lock, and the record set still
    // holds its unsaved row.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the lock is gone the pending row is written.
    SaveChanges(records);
    OpenQuery(blocked, QStringLiteral("select * from Location where GroupName='Blocked'"));
    QCOMPARE(blocked.recordCount(), 1);
}

QTEST_GUILESS_MAIN(TestDataOperations)
#include "tst_dataoperations.moc"
