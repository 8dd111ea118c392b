// stocklane-cli import: exit codes, the problems as CSV, the summary.

#include "CliRun.h"
#include "ServerTestDatabase.h"
#include "TestHome.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Backups go to the documents folder of a home of the test's own.
CliRun RunInTestHome(const QStringList &arguments)
{
    // HOME is set so the backup lands under the test's home. The working folder is set so relative
    // file names such as "import.csv" resolve there.
    return RunCli(arguments, [](QProcessEnvironment &environment, QProcess &process) {
        environment.insert(QStringLiteral("HOME"), TestHome::path(QStringLiteral("home")));
        process.setWorkingDirectory(TestHome::folder());
    });
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(TestHome::path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// Unlike the fixture's Rows, a failed query gives an empty list instead of stopping the test. The
// connections are closed once the values are read.
QStringList Rows(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    QStringList rows;
    for (int row = 0; records.isOpen() && row < records.recordCount(); ++row) {
        QStringList values;
        for (int column = 0; column < records.fieldCount(); ++column)
            values << records.valueAt(row, column).toString();
        rows << values.join('|');
    }
    CloseDatabaseConnections();
    return rows;
}

} // namespace

class TestImportCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exitCodesAndOutput_data();
    void exitCodesAndOutput();
    void onAServer();
};

// Each row of data starts afresh: a new home with an empty Documents folder, no problems file, and
// a new copy of stock.mdb. The copy holds only Bolt, bar code 111, cost 1. The connections are
// closed before the command line runs.
void TestImportCli::init()
{
    CurrentUser.LoggedIn = true;
    QDir(TestHome::path("home")).removeRecursively();
    QDir().mkpath(TestHome::path("home/Documents"));
    QFile::remove(TestHome::path("problems.csv"));
    SetConnectionString(BuildConnectionString("1", TestHome::copyTemplate("stock.mdb"), {}, {}, {}));
    if (!ExecuteStatement("insert into Material (MaterialName, BarCode, Cost) values ('Bolt', '111', 1)"))
        QFAIL("cannot seed the database");
    CloseDatabaseConnections();
}

void TestImportCli::exitCodesAndOutput_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");       // the whole standard output, or its start before "Backup: "
    QTest::addColumn<QString>("err");       // the whole standard error
    QTest::addColumn<QStringList>("items"); // name|cost afterwards, by key

    // Bolt M8 shares bar code 111 with the seeded Bolt, so it is the existing record. Nut is new
    // and carries a quantity and a location, which give the one opening quantity.
    const QByteArray good = "Name,Bar code,Cost,Qty,Location\nBolt M8,111,2,,\nNut,,0.5,10,Store:Bin 1\n";
    // Row 1 has cost "x" and row 2 has no name; only Nut is good. The problem rows are counted
    // from the first data row.
    const QByteArray bad = "Name,Bar code,Cost\nWasher,,x\n,222,1\nNut,,0.5\n";
    const QStringList before{"Bolt|1"};
    // Updating renames the seeded Bolt and changes its cost to 2.
    QTest::newRow("imported") << good << QStringList{} << 0
                              << "1 added, 1 updated, 0 skipped; 2 catalogues and 0 companies created; "
                                 "1 opening quantity received."
                              << "" << QStringList{"Bolt M8|2", "Nut|0.5"};
    // "skip" leaves the record that matches by bar code as it was.
    QTest::newRow("existing records skipped")
        << good << QStringList{"--existing", "skip"} << 0
        << "1 added, 0 updated, 1 skipped; 2 catalogues and 0 companies created; 1 opening quantity received."
        << "" << QStringList{"Bolt|1", "Nut|0.5"};
    // "add" creates Bolt M8 beside the seeded Bolt instead of matching it.
    QTest::newRow("existing records added")
        << good << QStringList{"--existing", "add"} << 0
        << "2 added, 0 updated, 0 skipped; 2 catalogues and 0 companies created; 1 opening quantity received."
        << "" << QStringList{"Bolt|1", "Bolt M8|2", "Nut|0.5"};
    // Exit code 2 when any row has a problem. The problems go to standard error as CSV with CR LF
    // line ends, and the database keeps only its seeded row.
    QTest::newRow("problems on standard error")
        << bad << QStringList{} << 2 << ""
        << "Row,Column,Reason\r\n1,Cost,'x' is not a number\r\n2,Name,the item has no name\r\n"
           "stocklane-cli: 2 of 3 rows have problems; nothing imported\n"
        << before;
    // With --problems the CSV goes to the file, and standard error carries only the closing line.
    QTest::newRow("problems into a file") << bad << QStringList{"--problems", "problems.csv"} << 2 << ""
                                          << "stocklane-cli: 2 of 3 rows have problems; nothing imported\n"
                                          << before;
    // Skipping bad rows imports Nut and exits with 0. The problems are still written out.
    QTest::newRow("rows with problems skipped")
        << bad << QStringList{"--skip-bad-rows"} << 0
        << "1 added, 0 updated, 2 skipped (2 for problems); 0 catalogues and 0 companies created."
        << "Row,Column,Reason\r\n1,Cost,'x' is not a number\r\n2,Name,the item has no name\r\n"
        << QStringList{"Bolt|1", "Nut|0.5"};
    QTest::newRow("separator given") << QByteArray("Name|Cost\nNut|0.5\n") << QStringList{"--separator", "|"}
                                     << 0
                                     << "1 added, 0 updated, 0 skipped; 0 catalogues and 0 companies created."
                                     << "" << QStringList{"Bolt|1", "Nut|0.5"};
    // Without --separator the header is read as one column that no field maps to, and the exit
    // code is 2.
    QTest::newRow("no name column") << QByteArray("Name|Cost\nNut|0.5\n") << QStringList{} << 2 << ""
                                    << "stocklane-cli: import.csv: No column is mapped to the item's name.\n"
                                    << before;
    // Faults from reading the file exit with 3. The message is the reader's own text, after the
    // file name.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << 3 << ""
                                << "stocklane-cli: import.csv: The file is empty.\n"
                                << before;
    QTest::newRow("unclosed quote")
        << QByteArray("Name,Cost\nNut,1\n\"Bolt,2\n") << QStringList{} << 3 << ""
        << "stocklane-cli: import.csv: Line 3: a quoted cell has no closing quote "
           "before the end of the file.\n"
        << before;
    // An unknown value exits with 1 and prints the usage text.
    QTest::newRow("unknown --existing") << good << QStringList{"--existing", "merge"} << 1 << ""
                                        << "<usage>" << before;
}

void TestImportCli::exitCodesAndOutput()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QStringList, items);
    WriteFile("import.csv", csv);
    const CliRun run =
        RunInTestHome(QStringList{"import", "items", TestHome::path("stock.mdb"), "import.csv"} + options);
    QCOMPARE(run.exitCode, exitCode);
    if (err == "<usage>")
        QVERIFY2(run.err.startsWith("usage: stocklane-cli"), qPrintable(run.err));
    else
        QCOMPARE(run.err, err);
    // Only a run that exits with 0 makes a backup. The summary is followed by the backup path, and
    // exactly one file is in Documents.
    if (exitCode == 0) {
        QVERIFY2(
            run.out.startsWith(out + " Backup: " + TestHome::path("home/Documents/stock-before-import-")),
            qPrintable(run.out));
        QCOMPARE(QDir(TestHome::path("home/Documents")).entryList(QDir::Files).size(), 1);
    } else {
        QCOMPARE(run.out, out);
        QVERIFY(QDir(TestHome::path("home/Documents")).isEmpty());
    }
    if (options.contains("--problems")) {
        QFile problems(TestHome::path("problems.csv"));
        QVERIFY(problems.open(QIODevice::ReadOnly));
        // The problems file starts with a UTF-8 mark and holds the same CSV that would otherwise
        // go to standard error.
        QCOMPARE(problems.readAll(),
                 QByteArray("\xEF\xBB\xBFRow,Column,Reason\r\n1,Cost,'x' is not a number\r\n"
                            "2,Name,the item has no name\r\n"));
    }
    // Read in key order, so the list shows what each record holds after the run.
    QCOMPARE(Rows("select MaterialName, Cost from Material order by PKey"), items);
}

void TestImportCli::onAServer()
{
    SKIP_WITHOUT_SERVER();
    ServerTestDatabase server;
    WriteFile("companies.csv", "Company Name,City\nAcme,Oslo\n");
    // The database is given by server, name and user instead of a file path.
    const CliRun run = RunInTestHome({"import", "companies", "--server", ServerTestDatabase::host(), "--database",
                               server.name(), "--user", ServerTestDatabase::user(), "companies.csv"});
    QCOMPARE(run.err, QString());
    // The summary alone, ending in a line break, with no backup path after it.
    QCOMPARE(run.out,
             QStringLiteral("1 added, 0 updated, 0 skipped; 0 catalogues and 0 companies created.\n"));
    QCOMPARE(run.exitCode, 0);
    // Switches the test's own connection to the server database so Rows reads what the command
    // line wrote.
    SetConnectionString(server.connectionString());
    QCOMPARE(Rows("select CompanyName, BillingCity from Company"), QStringList{"Acme|Oslo"});
}

QTEST_GUILESS_MAIN(TestImportCli)
#include "tst_importcli.moc"
