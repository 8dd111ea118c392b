/*
 * Qt Test cases for the connection-string helpers. BuildConnectionString turns a provider kind
 * plus a database path, user, password and server into provider text. ParseConnectionString reads
 * that text back into a ConnectionTarget, and settings helpers supply the database password and
 * the server fields. Several helpers read the settings file, so init deletes it before each run:
 * every case starts from defaults, and a case that writes settings cannot leak into the next. Each
 * _data method fills named columns and rows, and its paired method fetches one row per run with
 * QFETCH.
 */
#include "data/ConnectionString.h"
#include "data/PgConnection.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QTest>

class TestConnectionString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and, in data-driven ones, before every row, so
    // settings written by one run are gone in the next.
    void init() { QFile::remove(SettingsFilePath()); }
    void build_data();
    void build();
    void passwordComesFromSettings();
    void parse_data();
    void parse();
    void serverFromSettings();
};

void TestConnectionString::build_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // Kind 0 yields the full Jet provider text with the built-in database password; none of the
    // user, password or server arguments appear in it.
    QTest::newRow("0")
        << "0"
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=Admin;Data Source=C:\\data\\stock.mdb;"
           "Mode=Share Deny None;Extended Properties='';Jet OLEDB:System database=;Jet OLEDB:Registry "
           "Path='';Jet OLEDB:Database Password=tbr7358;Jet OLEDB:Engine Type=5;Jet OLEDB:Database "
           "Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;Jet "
           "OLEDB:New Database Password='';Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt "
           "Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;Jet OLEDB:Compact Without "
           "Replica Repair=False;Jet OLEDB:SFP=False";
    // The server kinds put user, password, catalog and server into the text, quoted differently
    // per kind; kind 3 drops user and password and sets Persist Security Info to False.
    QTest::newRow("2") << "2"
                       << "Provider= 'sqloledb.1' ;Persist Security Info=True;User ID= 'sa';Password= 'pw';"
                          "Initial Catalog= 'C:\\data\\stock.mdb';Data Source=srv;Connect Timeout=0";
    QTest::newRow("3")
        << "3"
        << "Provider= 'MSDASQL.1';Persist Security Info=False;Data Source= 'srv';Connect Timeout=0;"
           "Initial Catalog= 'C:\\data\\stock.mdb'";
    QTest::newRow("4") << "4"
                       << "Provider= 'MSDASQL.1';Password= 'pw';Persist Security Info=True;User ID= 'sa';"
                          "Data Source= 'srv';Connect Timeout=0;Initial Catalog= 'C:\\data\\stock.mdb'";
    QTest::newRow("5") << "5"
                       << "Provider= 'Microsoft.Jet.OLEDB.4.0';Persist Security Info=False;"
                          "Data Source= 'C:\\data\\stock.mdb'";
    // An unknown kind and an empty kind both give an empty string rather than a fallback provider.
    QTest::newRow("unknown kind") << "7"
                                  << "";
    QTest::newRow("empty kind") << ""
                                << "";
}

void TestConnectionString::build()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QCOMPARE(BuildConnectionString(kind, QStringLiteral("C:\\data\\stock.mdb"), QStringLiteral("sa"),
                                   QStringLiteral("pw"), QStringLiteral("srv")),
             expected);
}

void TestConnectionString::passwordComesFromSettings()
{
    const QString database = QStringLiteral("/tmp/x.mdb");
    // A file kind needs only the path, so user, password and server are passed empty.
    const QString standard = BuildConnectionString(QStringLiteral("1"), database, {}, {}, {});
    QVERIFY(standard.contains(QLatin1String(";Jet OLEDB:Database Password=tbr7358;")));

    // A DatabasePassword under ProjectMain replaces the built-in password in later kind 1 text,
    // and the parser reads it back into databasePassword.
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"),
                         QStringLiteral("DatabasePassword"), QStringLiteral("other")));
    const QString configured = BuildConnectionString(QStringLiteral("1"), database, {}, {}, {});
    QVERIFY(configured.contains(QLatin1String(";Jet OLEDB:Database Password=other;")));
    QCOMPARE(ParseConnectionString(configured).databasePassword, QStringLiteral("other"));
}

void TestConnectionString::parse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fileProvider");
    QTest::addColumn<QString>("dataSource");
    // The path contains a space to check it survives the quoting round trip; for the server kind
    // the data source is the server name, not the path.
    QTest::newRow("kind 1") << "1" << true << "/home/shop/stock db.mdb";
    QTest::newRow("kind 5") << "5" << true << "/home/shop/stock db.mdb";
    QTest::newRow("server") << "2" << false << "srv";
}

void TestConnectionString::parse()
{
    QFETCH(QString, kind);
    QFETCH(bool, fileProvider);
    QFETCH(QString, dataSource);
    const ConnectionTarget target = ParseConnectionString(
        BuildConnectionString(kind, QStringLiteral("/home/shop/stock db.mdb"), QStringLiteral("u"),
                              QStringLiteral("p"), QStringLiteral("srv")));
    QCOMPARE(target.isFileProvider(), fileProvider);
    QCOMPARE(target.dataSource, dataSource);
}

// Provider 2 in the settings: the server's fields come back out of the kind
// "2" text; the file stays the default.
void TestConnectionString::serverFromSettings()
{
    // init removed the settings file, so no server provider is chosen until these keys are
    // written.
    QVERIFY(!ServerChosenInSettings());
    // The user is stored wrapped in single quotes and is parsed back without them; the Server
    // value carries a port after the colon.
    const QList<std::pair<const char *, const char *>> settings = {
        {"Provider", "2"},           {"Server", "db.shop.lan:5433"}, {"DatabaseName", "stock"},
        {"DatabaseUser", "'clerk'"}, {"ServerPassword", "s3cret"},
    };
    for (const auto &[key, value] : settings)
        QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QString::fromLatin1(key),
                             QString::fromLatin1(value)));
    QVERIFY(ServerChosenInSettings());
    const QString text = ServerConnectionStringFromSettings();
    QVERIFY(IsServerConnectionString(text));
    const ConnectionTarget target = ParseConnectionString(text);
    QVERIFY(target.isServerProvider());
    QVERIFY(!target.isFileProvider());
    QCOMPARE(target.dataSource, QStringLiteral("db.shop.lan:5433"));
    QCOMPARE(target.catalog, QStringLiteral("stock"));
    QCOMPARE(target.user, QStringLiteral("clerk"));
    QCOMPARE(target.password, QStringLiteral("s3cret"));
    QString host;
    QString port;
    // SplitServerAddress divides the address at the colon into host and port; the path-like
    // address below has no colon, so it stays whole as the host and the port is left empty.
    SplitServerAddress(target.dataSource, host, port);
    QCOMPARE(host, QStringLiteral("db.shop.lan"));
    QCOMPARE(port, QStringLiteral("5433"));
    SplitServerAddress(QStringLiteral("/run/postgresql"), host, port);
    QCOMPARE(host, QStringLiteral("/run/postgresql"));
    QVERIFY(port.isEmpty());
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
