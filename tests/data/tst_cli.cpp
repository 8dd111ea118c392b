/*
 * Drives the command-line tool through RunCli and checks its exit code, standard output and
 * standard error. The file cases use the commands exec, sql and reorder, in tab and CSV form, plus
 * a set of failures. init gives every test function and data row its own copy of the template
 * database, so rows written in one case never reach another. The server cases skip without a
 * server. They copy that file onto a server database and expect the same text from both. The
 * statement-error rows share one server database held in m_server.
 */
#include "CliRun.h"
#include "ServerTestDatabase.h"
#include "TestHome.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// The records of a CSV text: fields split at commas outside quotes, a quote
// doubled inside quotes, records ended by CRLF.
QList<QStringList> ReadCsv(const QString &text)
{
    // A field or record not closed by CRLF at the end of the text is dropped, so input must end in
    // CRLF as the tool's CSV output does.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes two quotes in a row stand for one: "a""b" reads as a"b, and the index
            // skips the second quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt calls init before each test function and each data row, so every case writes to a file of
    // its own.
    void init() { m_database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb")); }
    void execThenSql();
    void perLocationQuery();
    void sqlAsCsv();
    void cellsStayOnOneLine();
    void reorderListsTheItemsBelowMinimumByVendor();
    void failures_data();
    void failures();
    void serverInitImportAndQueries();
    void serverFailures_data();
    void serverFailures();
    void serverStatementErrorsTakeOneLine_data();
    void serverStatementErrorsTakeOneLine();

private:
    QString m_database;
    std::unique_ptr<ServerTestDatabase> m_server; // shared by the statement cases
};

void TestCli::execThenSql()
{
    // The SQL carries a real tab and a doubled quote; the output below shows the tab written as
    // backslash-t and O''Brien stored as O'Brien.
    CliRun run =
        RunCli({QStringLiteral("exec"), m_database,
                QStringLiteral("insert into Location (GroupID, GroupName) values (4, 'Back\tshelf'), "
                               "(5, 'O''Brien')")});
    QCOMPARE(run.exitCode, 0);
    run = RunCli({QStringLiteral("sql"), m_database,
                  QStringLiteral("select GroupID, GroupName, Fullname from Location order by GroupID")});
    QCOMPARE(run.exitCode, 0);
    // A real tab in a cell is printed as \t so that tabs only split columns; the empty Fullname
    // leaves nothing between the last tab and the newline.
    QCOMPARE(run.out, QStringLiteral("GroupID\tGroupName\tFullname\n4\tBack\\tshelf\t\n5\tO'Brien\t\n"));
    QVERIFY(run.err.isEmpty());
}

void TestCli::perLocationQuery()
{
    const QStringList setup = {
        QStringLiteral("insert into Material (PKey, MaterialName) values (1, 'Bolt')"),
        QStringLiteral("insert into Location (GroupID, GroupName) values (1, 'A'), (2, 'B')"),
        QStringLiteral(
            "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, ToLocation) "
            "values (1, 0, 10, 0, 1), (1, 2, 4, 1, 2), (1, 1, -3, 2, 0)"),
    };
    for (const QString &statement : setup)
        QCOMPARE(RunCli({QStringLiteral("exec"), m_database, statement}).exitCode, 0);

    // Derived tables use the bracketed form ending in a dot. For item 1, location 1 receives 10
    // and sends 4 on the TypeAct 2 row, which the second sum negates, giving 10 - 4 = 6. Location
    // 2 receives 4, and its TypeAct 1 row of -3 keeps its sign, giving 4 - 3 = 1.
    const QString query = QStringLiteral(
        "select Location.GroupID,iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)+"
        "iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location) As On_Location from "
        "(Location "
        " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, MaterialAction.ToLocation from "
        "MaterialAction Where MaterialAction.MaterialKey = 1 GROUP BY MaterialAction.ToLocation]. AS "
        "MaterialLocation ON Location.GroupID = MaterialLocation.ToLocation) LEFT JOIN [SELECT "
        "Sum(iif(MaterialAction.TypeAct=2, -MaterialAction.Quantity,MaterialAction.Quantity)) AS "
        "From_Location, "
        "MaterialAction.FromLocation from MaterialAction Where MaterialAction.MaterialKey = 1 GROUP BY "
        "MaterialAction.FromLocation]. AS MaterialLocfrom ON Location.GroupID = MaterialLocfrom.FromLocation "
        "where "
        "iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)+iif(isnull(MaterialLocfrom."
        "From_Location),0,MaterialLocfrom.From_Location) <> 0");
    const CliRun run = RunCli({QStringLiteral("sql"), m_database, query});
    QCOMPARE(run.exitCode, 0);
    // Rows come in no fixed order, so only the header is checked in place and the rest are sorted
    // before comparing.
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QStringLiteral("GroupID\tOn_Location"));
    lines.sort();
    QCOMPARE(lines, (QStringList{QStringLiteral("1\t6"), QStringLiteral("2\t1")}));
}

void TestCli::sqlAsCsv()
{
    QCOMPARE(RunCli({QStringLiteral("exec"), m_database,
                     QStringLiteral("insert into Material (PKey, MaterialName, Cost, Warranty) values "
                                    "(1, 'Bolt, \"M6\"', -0.5, '2026-01-31 00:00:00'), "
                                    "(2, '-x', 12, '2026-02-01 08:30:00'), (3, 'Kühler\nneu', null, null)")})
                 .exitCode,
             0);
    const CliRun run = RunCli({QStringLiteral("sql"), QStringLiteral("--csv"), m_database,
                               QStringLiteral("select PKey, MaterialName, Cost, Warranty from Material "
                                              "order by PKey")});
    QCOMPARE(run.exitCode, 0);
    // A field holding a comma or quote is quoted with its quotes doubled, and the text '-x' gets a
    // leading apostrophe while the number -0.5 does not. A midnight time prints as the date alone,
    // nulls print empty, and records end in CRLF while a newline inside a quoted field stays
    // there.
    QCOMPARE(run.out, QStringLiteral("PKey,MaterialName,Cost,Warranty\r\n"
                                     "1,\"Bolt, \"\"M6\"\"\",-0.5,2026-01-31\r\n"
                                     "2,'-x,12,2026-02-01 08:30:00\r\n"
                                     "3,\"Kühler\nneu\",,\r\n"));
    QVERIFY(run.err.isEmpty());
}

void TestCli::cellsStayOnOneLine()
{
    // NUL, backslash, tab, CR and LF inside a cell must come out as \0, \\, \t, \r and \n, so that
    // each row stays on one line.
    const CliRun run = RunCli({QStringLiteral("sql"), m_database,
                               QStringLiteral("select 'a' || char(0) || 'b' as v, "
                                              "'c\\d' || char(9) || 'e' || char(13, 10) || 'f' as w")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("v\tw\na\\0b\tc\\\\d\\te\\r\\nf\n"));
}

// Two vendors and items without one; the amounts are to order times cost,
// totalled per vendor and in all. An item at or above its minimum, one
// without a minimum and one deleted since are left out.
void TestCli::reorderListsTheItemsBelowMinimumByVendor()
{
    const QStringList statements = {
        "insert into Company (PKey, CompanyName) values (1, 'Zeta Tools'), (2, 'Acme, Inc')",
        "insert into Material (PKey, MaterialName, Cost, Vendor) values (1, 'Bolt', 0.5, 2), "
        "(2, 'Nut', 0.25, 2), (3, 'Saw', 20, 1), (4, 'Glue', 3, 0), (5, 'Tape', 2, 0), (6, 'Full', 1, 1), "
        "(7, 'Free', 1, 1)",
        "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, ToLocation) values "
        "(1, 0, 40, 0, 0), (3, 0, 1, 0, 0), (3, 1, -2, 0, 0), (5, 0, 0.5, 0, 0), (6, 0, 10, 0, 0)",
        "insert into ItemMinimum (MatKey, Minimum, OrderQuantity) values (1, 100, 500), (2, 10, null), "
        "(3, 2, null), (4, 1.5, null), (5, 0.75, 0), (6, 10, 5), (7, null, 3), (99, 5, null)",
    };
    for (const QString &statement : statements)
        QCOMPARE(RunCli({QStringLiteral("exec"), m_database, statement}).exitCode, 0);

    const CliRun csv = RunCli({QStringLiteral("reorder"), m_database, QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    QVERIFY(csv.err.isEmpty());
    // With a null or zero OrderQuantity the amount to order is the minimum less the stock on hand.
    // Saw holds 1 - 2 = -1 against a minimum of 2, so 3 at 20 makes 60; Tape holds 0.5 against
    // 0.75, so 0.25 at 2 makes 0.5. Bolt orders its OrderQuantity of 500 at 0.5, making 250.
    // Vendors come by name with the items without one after them. The grand total is 252.5 + 60 +
    // 5 = 317.5.
    const QList<QStringList> expected = {
        {"Vendor", "Item", "On hand", "Minimum", "To order", "Cost", "Amount"},
        {"Acme, Inc", "Bolt", "40", "100", "500", "0.5", "250"},
        {"Acme, Inc", "Nut", "0", "10", "10", "0.25", "2.5"},
        {"Acme, Inc", "Total", "", "", "", "", "252.5"},
        {"Zeta Tools", "Saw", "-1", "2", "3", "20", "60"},
        {"Zeta Tools", "Total", "", "", "", "", "60"},
        {"", "Glue", "0", "1.5", "1.5", "3", "4.5"},
        {"", "Tape", "0.5", "0.75", "0.25", "2", "0.5"},
        {"No vendor", "Total", "", "", "", "", "5"},
        {"All vendors", "Total", "", "", "", "", "317.5"},
    };
    QCOMPARE(ReadCsv(csv.out), expected);

    // The plain form holds the same cells, tab-separated.
    const CliRun text = RunCli({QStringLiteral("reorder"), m_database});
    QCOMPARE(text.exitCode, 0);
    QStringList lines = text.out.split(QLatin1Char('\n'));
    // Every line ends in a newline, so the split leaves one empty string at the end.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines.at(i).split(QLatin1Char('\t')), expected.at(i));

    // A path with no file behind it gives exit code 1 and a message saying so.
    const CliRun missing = RunCli({QStringLiteral("reorder"), TestHome::path(QStringLiteral("none.mdb"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains(QStringLiteral("no database file")));
}

// Every row must end with exit code 1, print nothing on standard output and put one line on
// standard error, except the usage text for an unknown command. The two deep-nesting rows expect
// the same single-line failure.
void TestCli::failures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::newRow("missing file") << "sql"
                                  << "missing.mdb"
                                  << "select * from Material";
    QTest::newRow("missing file, exec") << "exec"
                                        << "missing.mdb"
                                        << "delete from Material";
    QTest::newRow("not a database") << "sql"
                                    << "garbage.mdb"
                                    << "select * from Material";
    QTest::newRow("syntax error") << "sql"
                                  << "stocklan.mdb"
                                  << "selec * from Material";
    QTest::newRow("bad statement") << "exec"
                                   << "stocklan.mdb"
                                   << "delete from Nowhere";
    QTest::newRow("a semicolon only") << "sql"
                                      << "stocklan.mdb"
                                      << ";";
    QTest::newRow("a comment only") << "exec"
                                    << "stocklan.mdb"
                                    << "-- nothing";
    QTest::newRow("unknown command") << "drop"
                                     << "stocklan.mdb"
                                     << "x";
    QTest::newRow("60,000 parentheses") << "sql"
                                        << "stocklan.mdb"
                                        << "select " + QString(60000, u'(');
    QTest::newRow("4,000 nested derived tables") << "sql"
                                                 << "stocklan.mdb"
                                                 << QStringLiteral("[select * from ").repeated(4000) +
                                                        "Material" + QStringLiteral("]. AS t").repeated(4000);
}

void TestCli::failures()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, sql);
    const QString path = TestHome::path(file);
    // Text that is not a database is written at the path, so the tool meets a file that exists but
    // cannot be read as one.
    if (file == QLatin1String("garbage.mdb")) {
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a database file, only some text that is long enough to have a header");
    }
    const CliRun run = RunCli({command, path, sql});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(!run.err.trimmed().isEmpty(), "one clear line on standard error");
    if (command != QLatin1String("drop")) // the usage text takes several lines
        QVERIFY2(!run.err.trimmed().contains(QLatin1Char('\n')), qPrintable(run.err));
    // Failing on a missing path must not leave a new file behind there.
    if (file == QLatin1String("missing.mdb"))
        QVERIFY(!QFile::exists(path));
}

namespace {

// Builds the options that point a command at a server database; no password is passed here.
QStringList ServerOptions(const QString &database)
{
    return {QStringLiteral("--server"), ServerTestDatabase::host(), QStringLiteral("--database"), database,
            QStringLiteral("--user"),   ServerTestDatabase::user()};
}

} // namespace

// A file copied onto an empty server database answers every statement with
// the same lines; new rows on the server continue after the file's keys.
void TestCli::serverInitImportAndQueries()
{
    SKIP_WITHOUT_SERVER();
    const QStringList setup = {
        QStringLiteral(
            "insert into Material (PKey, MaterialName, Cost, Notes, Warranty) values (1, 'Bolt', 0.25, "
            "'two\nlines\tand a tab', '2026-01-31 00:00:00'), (7, 'K\u00fchler \\ \"x\"', null, null, null)"),
        QStringLiteral("insert into Location (GroupID, GroupName) values (1, 'A'), (2, 'B')"),
        QStringLiteral(
            "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, ToLocation) "
            "values (1, 0, 10, 0, 1), (1, 2, 1, 1, 2), (1, 1, -3, 1, 0)"),
        QStringLiteral("insert into ItemMinimum (MatKey, Minimum, OrderQuantity) values (1, 7.5, null), "
                       "(7, 2, 5)"),
    };
    for (const QString &statement : setup)
        QCOMPARE(RunCli({QStringLiteral("exec"), m_database, statement}).exitCode, 0);

    ServerTestDatabase server(true);
    const QStringList options = ServerOptions(server.name());
    // server-init only accepts an empty database, so the second call fails; server-import likewise
    // refuses a database that already holds rows.
    CliRun run = RunCli(QStringList{QStringLiteral("server-init")} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = RunCli(QStringList{QStringLiteral("server-init")} + options);
    QCOMPARE(run.exitCode, 1); // not empty any more
    QVERIFY(run.err.contains(QLatin1String("not empty")));
    run = RunCli(QStringList{QStringLiteral("server-import"), m_database} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = RunCli(QStringList{QStringLiteral("server-import"), m_database} + options);
    QCOMPARE(run.exitCode, 1); // the rows are there already
    QVERIFY(run.err.contains(QLatin1String("already holds rows")));

    const QStringList queries = {
        QStringLiteral("select * from Material order by PKey"),
        QStringLiteral("select * from MaterialList order by PKey"),
        QStringLiteral("select * from MaterialStock order by MaterialKey, Location"),
        QStringLiteral("select GroupID, GroupName from Location order by GroupID"),
        QStringLiteral("select * from RentGroup order by GroupID"),
    };
    // Each query must print the same tab text and the same CSV text from the server as from the
    // file.
    for (const QString &query : queries) {
        const CliRun file = RunCli({QStringLiteral("sql"), m_database, query});
        const CliRun onServer = RunCli(QStringList{QStringLiteral("sql")} + options + QStringList{query});
        QCOMPARE(onServer.exitCode, 0);
        QCOMPARE(onServer.out, file.out);
        const CliRun csv = RunCli(QStringList{QStringLiteral("sql"), QStringLiteral("--csv")} + options +
                                  QStringList{query});
        QCOMPARE(csv.out, RunCli({QStringLiteral("sql"), QStringLiteral("--csv"), m_database, query}).out);
    }

    // The reorder list reads the minimums copied onto the server.
    const CliRun reorder = RunCli({QStringLiteral("reorder"), m_database, QStringLiteral("--csv")});
    // Bolt holds 10 - 3 = 7, since the TypeAct 2 row of 1 leaves the total unchanged. Against a
    // minimum of 7.5 that is 0.5 to order, at 0.25 making 0.125.
    QVERIFY(reorder.out.contains(QLatin1String(",Bolt,7,7.5,0.5,0.25,0.125\r\n")));
    run = RunCli(QStringList{QStringLiteral("reorder")} + options + QStringList{QStringLiteral("--csv")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, reorder.out);

    // The file's highest Material key is 7, so the first row added on the server must take 8; the
    // test also expects 'nut' to find 'Nut'.
    run = RunCli(QStringList{QStringLiteral("exec")} + options +
                 QStringList{QStringLiteral("insert into Material (MaterialName) values ('Nut')")});
    QCOMPARE(run.exitCode, 0);
    run = RunCli(QStringList{QStringLiteral("sql")} + options +
                 QStringList{QStringLiteral("select PKey from Material where MaterialName='nut'")});
    QCOMPARE(run.out, QStringLiteral("PKey\n8\n"));
}

void TestCli::serverFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such database")
        << QStringList{QStringLiteral("sql"),        QStringLiteral("--server"), QStringLiteral("HOST"),
                       QStringLiteral("--database"), QStringLiteral("nowhere"),  QStringLiteral("select 1")}
        << "nowhere";
    QTest::newRow("database option missing")
        << QStringList{QStringLiteral("sql"), QStringLiteral("--server"), QStringLiteral("HOST"),
                       QStringLiteral("select 1")}
        << "usage";
    // --server given last has no value and must give the usage text.
    QTest::newRow("option without value")
        << QStringList{QStringLiteral("exec"), QStringLiteral("x"), QStringLiteral("--server")} << "usage";
    QTest::newRow("import of a missing file")
        << QStringList{QStringLiteral("server-import"), QStringLiteral("missing.mdb"),
                       QStringLiteral("--server"),      QStringLiteral("HOST"),
                       QStringLiteral("--database"),    QStringLiteral("DATABASE")}
        << "missing.mdb";
}

void TestCli::serverFailures()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // HOST and DATABASE in the rows are swapped for the test server's host and the database named
    // by STOCKLANE_PG_DATABASE before the run.
    arguments.replaceInStrings(QStringLiteral("HOST"), ServerTestDatabase::host());
    arguments.replaceInStrings(QStringLiteral("DATABASE"), qEnvironmentVariable("STOCKLANE_PG_DATABASE"));
    arguments << QStringLiteral("--user") << ServerTestDatabase::user();
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The error text must not include the server password.
    QVERIFY(!run.err.contains(ServerTestDatabase::password()));
}

void TestCli::serverStatementErrorsTakeOneLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("syntax error") << "sql"
                                  << "selec * from Material"
                                  << "syntax error at or near \"selec\"";
    QTest::newRow("unknown table") << "exec"
                                   << "delete from Nowhere"
                                   << "relation \"nowhere\" does not exist";
    QTest::newRow("a semicolon") << "sql"
                                 << ";"
                                 << "the text holds no statement";
    QTest::newRow("blanks") << "exec"
                            << "  \n "
                            << "the text holds no statement";
    QTest::newRow("a comment only") << "sql"
                                    << "-- nothing"
                                    << "the text holds no statement";
    // Text with no statement, and COPY to or from the client, get the tool's own message instead
    // of a server reason.
    QTest::newRow("copy to the client") << "sql"
                                        << "COPY Material TO STDOUT"
                                        << "COPY to or from the client";
    QTest::newRow("copy from the client") << "exec"
                                          << "COPY Material (MaterialName) FROM STDIN"
                                          << "COPY to or from the client";
}

// A statement the server refuses prints one line with the server's own
// reason, as the same statement does on a file.
void TestCli::serverStatementErrorsTakeOneLine()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(QString, command);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    // The server database is made on the first row and kept in m_server for the remaining rows.
    if (!m_server)
        m_server = std::make_unique<ServerTestDatabase>();
    const CliRun run = RunCli(QStringList{command} + ServerOptions(m_server->name()) + QStringList{sql});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // The error line starts with the tool's prefix and carries the server's reason without its
    // ERROR: tag, all on one line.
    QVERIFY2(run.err.startsWith(QStringLiteral("stocklane-cli: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("ERROR:")), qPrintable(run.err));
    QVERIFY2(!run.err.trimmed().contains(QLatin1Char('\n')), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
