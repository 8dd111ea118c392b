/*
 * Runs the stocklane-cli backup and restore commands through RunCli and checks their exit codes,
 * their stderr and the files they leave behind. Each test starts from a fresh database of 1500
 * Location rows with 512 KiB of ballast, and cleanup empties the test home afterwards.
 * roundTripKeepsEveryRow follows one archive through two backups and two restores. refusals is
 * data-driven: each row gives arguments with placeholders, a setup that prepares the archive, and
 * a fragment of the expected error. It then demands exit code 1, a single error line, and that no
 * file under the test home changed, appeared or vanished.
 */
#include "CliRun.h"
#include "FileFixtures.h"
#include "TestHome.h"
#include "data/ZipArchive.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace FileFixtures;

// Backups on a schedule: stocklane-cli backup and restore.
class TestBackupCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roundTripKeepsEveryRow();
    void refusals_data();
    void refusals();

private:
    // Path of the database made fresh by init for each test function.
    QString m_database;
    // Path of the archive; init only names it, and backups or the refusal setups create it.
    QString m_archive;
};

void TestBackupCli::init()
{
    m_database = MakeDatabase(QStringLiteral("stock.mdb"), 1500, 512 * 1024);
    m_archive = TestHome::path(QStringLiteral("nightly.zip"));
}

void TestBackupCli::cleanup()
{
    QDir(TestHome::folder()).removeRecursively();
    QDir().mkpath(TestHome::folder());
}

void TestBackupCli::roundTripKeepsEveryRow()
{
    // Taken before any command runs; the final forced restore must bring back exactly this.
    const QString original = Contents(m_database);
    const QString first = TestHome::path(QStringLiteral("first.mdb"));
    // A copy of the first state, kept so it can be backed up later on its own.
    QVERIFY(QFile::copy(m_database, first));
    CliRun run = RunCli({"backup", m_database, m_archive});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The entry takes the database's file name, stock.mdb, not the archive's name.
    QCOMPARE(ZipArchive(m_archive, ZipArchive::Mode::Read).entryNames(), QStringList{"stock.mdb"});

    // The second night's backup replaces the entry in the same archive.
    Execute(m_database, "delete from Location where GroupID <= 500");
    const QString secondNight = Contents(m_database);
    QCOMPARE(RunCli({"backup", m_database, m_archive}).exitCode, 0);
    // Still one entry after the second backup: the entry was replaced, not added beside the old
    // one.
    QCOMPARE(ZipArchive(m_archive, ZipArchive::Mode::Read).entryNames(), QStringList{"stock.mdb"});

    const QString fresh = TestHome::path(QStringLiteral("restored/fresh.mdb"));
    // The restore target's folder is made beforehand.
    QDir().mkpath(TestHome::path("restored"));
    run = RunCli({"restore", m_archive, fresh});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The restore yields the second night's rows, so the archive holds the replaced entry.
    QCOMPARE(Contents(fresh), secondNight);

    // An archive of the first state restores with --force over the database.
    QCOMPARE(RunCli({"backup", first, TestHome::path("first.zip")}).exitCode, 0);
    run = RunCli({"restore", TestHome::path("first.zip"), m_database, "--force"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents(m_database), original);
    // The TMP work folder under the test home holds no files after both restores.
    QCOMPARE(FilesUnder(TestHome::path("TMP")), QStringList{});
}

void TestBackupCli::refusals_data()
{
    // The placeholders are swapped for real paths in refusals().
    QTest::addColumn<QStringList>("arguments"); // <db>, <zip>, <home> stand for the fixture's paths
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error"); // part of the one error line
    // With setup "archive" a real archive exists, and the target database already exists without
    // --force.
    QTest::newRow("restore onto an existing file") << QStringList{"restore", "<zip>", "<db>"} << "archive"
                                                   << "add --force";
    QTest::newRow("restore from a text file") << QStringList{"restore", "<zip>", "<home>/new.mdb"} << "text"
                                              << "not a ZIP archive";
    // The first entry is a text file, although a database follows it as the second entry.
    QTest::newRow("restore, first entry not a database")
        << QStringList{"restore", "<zip>", "<home>/new.mdb"} << "notes-first"
        << "Backup file is empty!";
    QTest::newRow("restore of a text file named .mdb")
        << QStringList{"restore", "<zip>", "<db>", "--force"} << "fake"
        << "Restored Not Successfull";
    QTest::newRow("restore from a missing archive") << QStringList{"restore", "<zip>", "<home>/new.mdb"} << ""
                                                    << "Could not find file";
    QTest::newRow("backup of a missing database") << QStringList{"backup", "<home>/gone.mdb", "<zip>"} << ""
                                                  << "no database file";
    QTest::newRow("backup into a text file") << QStringList{"backup", "<db>", "<zip>"} << "text"
                                             << "not a ZIP archive";
    // <zip>/x.zip places the archive under the plain text file, so its folder cannot exist; the
    // error must name nightly.zip.
    QTest::newRow("backup into a folder that is a file")
        << QStringList{"backup", "<db>", "<zip>/x.zip"} << "text"
        << "nightly.zip";
    QTest::newRow("backup onto the database") << QStringList{"backup", "<db>", "<db>"} << ""
                                              << "database file itself";
    // The misspelled option must give the usage text, which may span several lines.
    QTest::newRow("unknown option") << QStringList{"restore", "<zip>", "<db>", "--forse"} << "archive"
                                    << "usage";
}

void TestBackupCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, setup);
    QFETCH(QString, error);
    // An empty setup leaves the archive absent.
    if (setup == "archive") {
        // The archived database has only 3 rows, so its bytes differ from m_database.
        MakeArchive(m_archive, {{"stock.mdb", MakeDatabase("other.mdb", 3)}});
    } else if (setup == "text") {
        WriteFile(m_archive, "plain text");
    } else if (setup == "notes-first") {
        WriteFile(TestHome::path("notes.txt"), "n");
        MakeArchive(m_archive, {{"notes.txt", TestHome::path("notes.txt")}, {"stock.mdb", m_database}});
    } else if (setup == "fake") {
        WriteFile(TestHome::path("fake.mdb"), "not a database");
        MakeArchive(m_archive, {{"stock.mdb", TestHome::path("fake.mdb")}});
    }
    arguments.replaceInStrings("<db>", m_database);
    arguments.replaceInStrings("<zip>", m_archive);
    arguments.replaceInStrings("<home>", TestHome::folder());
    // Snapshots are taken after setup, so only changes made by the command run can show.
    const QByteArray database = ReadFile(m_database);
    const QByteArray archive = ReadFile(m_archive);
    const QStringList filesBefore = FilesUnder(TestHome::folder());

    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    // Only the usage text is exempt from the one-line rule.
    if (error != "usage") // one line
        QVERIFY2(run.err.endsWith('\n') && run.err.trimmed().count('\n') == 0, qPrintable(run.err));
    QCOMPARE(ReadFile(m_database), database);
    QCOMPARE(ReadFile(m_archive), archive);
    // No file was created or removed anywhere under the test home.
    QCOMPARE(FilesUnder(TestHome::folder()), filesBefore);
}

QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backupcli.moc"
