/*
 * Calls BackupDatabase and RestoreDatabase directly, without any dialogs. Each test uses a 300-row
 * database in the test home, with TMP as the restore work folder and a busy timeout of 300 set in
 * init. The cases are: a backup beside an open write transaction, databases held by an exclusive
 * lock, a stale file left in the work folder, archives whose first entry is not a usable database,
 * unwritable destinations, and cancellation through the progress callback. After each refusal or
 * cancel, the affected files are compared byte for byte with their earlier content, and the work
 * folder must hold no files.
 */
#include "FileFixtures.h"
#include "TestHome.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/DatabaseBackup.h"
#include "data/SqliteConnection.h"
#include "data/ZipArchive.h"

#include <QDir>
#include <QTest>

using namespace FileFixtures;

// The backup and restore functions that the File menu and the command line
// share.
class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void snapshotWhileAnotherProgramWrites();
    void lockedDatabaseChangesNothing();
    void restoreIgnoresLeftOverFile();
    void restoreRefusesWhatIsNotADatabase_data();
    void restoreRefusesWhatIsNotADatabase();
    void unwritableFolders();
    void cancelLeavesFilesAsTheyWere();

private:
    QString m_database;
    QString m_archive;
    // The work folder handed to RestoreDatabase for extraction.
    QString m_work;
};

void TestDatabaseBackup::init()
{
    m_database = MakeDatabase(QStringLiteral("stock.mdb"), 300);
    m_archive = TestHome::path(QStringLiteral("backup.zip"));
    m_work = TestHome::path(QStringLiteral("TMP"));
    // The lock tests below rely on this timeout running out while another connection holds its
    // lock.
    Engine::setBusyTimeout(300);
}

void TestDatabaseBackup::cleanup()
{
    // The program's own connections are closed before their files are deleted.
    CloseDatabaseConnections();
    QDir(TestHome::folder()).removeRecursively();
    QDir().mkpath(TestHome::folder());
}

void TestDatabaseBackup::snapshotWhileAnotherProgramWrites()
{
    // The committed state, before the second connection starts writing.
    const QString committed = Contents(m_database);
    // A second program in the middle of a write: its rows are not committed.
    SqliteConnection writer(m_database);
    // BEGIN IMMEDIATE takes the write lock at once, yet the backup must still succeed and capture
    // only committed rows.
    writer.execute(QStringLiteral("BEGIN IMMEDIATE"));
    writer.execute(QStringLiteral("insert into Location (GroupName) values ('uncommitted')"));
    QCOMPARE(BackupDatabase(m_database, m_archive), BackupResult::Written);
    writer.execute(QStringLiteral("COMMIT"));

    QCOMPARE(ZipArchive(m_archive, ZipArchive::Mode::Read).entryNames(), QStringList{"stock.mdb"});
    const QString restored = TestHome::path(QStringLiteral("restored.mdb"));
    QCOMPARE(RestoreDatabase(m_archive, restored, m_work), RestoreResult::Restored);
    QCOMPARE(Contents(restored), committed);
    // 301 is the 300 rows plus the one that became visible at COMMIT, after the backup.
    QCOMPARE(LocationRows(m_database), 301);
    QCOMPARE(FilesUnder(m_work), QStringList{}); // the work folder is left clean
}

void TestDatabaseBackup::lockedDatabaseChangesNothing()
{
    // An archive exists beforehand, so the failed backup can be checked for leaving it byte for
    // byte as it was.
    MakeArchive(m_archive, {{QStringLiteral("stock.mdb"), m_database}});
    const QByteArray archiveBefore = ReadFile(m_archive);
    const QString target = MakeDatabase(QStringLiteral("target.mdb"), 5);
    const QByteArray targetBefore = ReadFile(target);
    {
        SqliteConnection holder(m_database);
        // An exclusive lock keeps even readers out, so the backup cannot take its snapshot and
        // must throw.
        holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        QVERIFY_THROWS_EXCEPTION(DataError, BackupDatabase(m_database, m_archive));
    }
    QCOMPARE(ReadFile(m_archive), archiveBefore);
    {
        SqliteConnection holder(target);
        holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            // The exclusive lock on the target is released when holder leaves this scope, after
            // the refusal.
            RestoreDatabase(m_archive, target, m_work);
            QFAIL("restored over a database in use");
        } catch (const DataError &error) {
            // The refusal must say the database is in use.
            QVERIFY2(error.description().contains("in use"), qPrintable(error.description()));
        }
    }
    QCOMPARE(ReadFile(target), targetBefore);
    // Only target.mdb matches, so no journal, copy or other side file was left beside the target.
    QCOMPARE(QDir(TestHome::folder()).entryList({"target.mdb*"}, QDir::Files | QDir::Hidden),
             QStringList{"target.mdb"});
}

void TestDatabaseBackup::restoreIgnoresLeftOverFile()
{
    QCOMPARE(BackupDatabase(m_database, m_archive), BackupResult::Written);
    const QString expected = Contents(m_database);
    // An earlier restore left an old database of the same name in TMP.
    const QString leftOver = m_work + QStringLiteral("/stock.mdb");
    QDir().mkpath(m_work);
    QVERIFY(QFile::copy(MakeDatabase(QStringLiteral("old.mdb"), 2), leftOver));
    const QString target = TestHome::path(QStringLiteral("target.mdb"));
    QCOMPARE(RestoreDatabase(m_archive, target, m_work), RestoreResult::Restored);
    QCOMPARE(Contents(target), expected);
    // The stale file is still there with its 2 rows, so the restore neither read it nor overwrote
    // it nor deleted it.
    QCOMPARE(FilesUnder(m_work), QStringList{"stock.mdb"});
    QCOMPARE(LocationRows(leftOver), 2);

    // TMP is made when missing.
    QVERIFY(QDir(m_work).removeRecursively());
    QCOMPARE(RestoreDatabase(m_archive, target, m_work), RestoreResult::Restored);
    QCOMPARE(Contents(target), expected);
}

void TestDatabaseBackup::restoreRefusesWhatIsNotADatabase_data()
{
    QTest::addColumn<QStringList>("entries");
    // A null array means copy the real database; QByteArray("") is empty but not null, which is
    // what the empty-file and folder rows use.
    QTest::addColumn<QByteArray>("content"); // of the first entry; empty: the database
    QTest::addColumn<int>("result");
    QTest::newRow("text named .mdb") << QStringList{"stock.mdb"} << QByteArray("not a database")
                                     << int(RestoreResult::NotRestored);
    // The explicit length 32 keeps the bytes after the embedded NUL, which a plain char pointer
    // constructor would cut off.
    QTest::newRow("SQLite header, then garbage")
        << QStringList{"stock.mdb"} << QByteArray("SQLite format 3\0garbage garbage", 32)
        << int(RestoreResult::NotRestored);
    QTest::newRow("empty file") << QStringList{"stock.mdb"} << QByteArray("")
                                << int(RestoreResult::NotRestored);
    QTest::newRow("first entry not .mdb")
        << QStringList{"notes.txt", "stock.mdb"} << QByteArray("notes") << int(RestoreResult::NotRestored);
    // The trailing slash makes the first entry a folder entry with empty content.
    QTest::newRow("first entry is a folder")
        << QStringList{"x.mdb/", "stock.mdb"} << QByteArray("") << int(RestoreResult::NotRestored);
    QTest::newRow("name climbing out is reduced")
        << QStringList{"../../stock.mdb"} << QByteArray() << int(RestoreResult::Restored);
}

void TestDatabaseBackup::restoreRefusesWhatIsNotADatabase()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    const QString first = TestHome::path(QStringLiteral("first.bin"));
    // isNull tells the default QByteArray() apart from the empty QByteArray("").
    if (content.isNull())
        QVERIFY(QFile::copy(m_database, first));
    else
        WriteFile(first, content);
    // The first entry gets the prepared content, and any further entries all hold the real
    // database.
    QList<QPair<QString, QString>> sources{{entries.first(), first}};
    for (const QString &entry : entries.mid(1))
        sources << qMakePair(entry, m_database);
    MakeArchive(m_archive, sources);

    const QString target = MakeDatabase(QStringLiteral("target.mdb"), 7);
    const QByteArray before = ReadFile(target);
    // Compared as ints, because the data column stores RestoreResult as an int.
    QCOMPARE(int(RestoreDatabase(m_archive, target, m_work)), result);
    if (result == int(RestoreResult::Restored))
        QCOMPARE(Contents(target), Contents(m_database));
    else
        QCOMPARE(ReadFile(target), before);
    QCOMPARE(FilesUnder(m_work), QStringList{});
    // Nothing was written one level above the test home by the entry name that climbs out.
    QVERIFY(!QFile::exists(QDir(TestHome::folder()).filePath("../stock.mdb")));
}

void TestDatabaseBackup::unwritableFolders()
{
    // A plain file where the folder should be: not writable, even for root.
    const QString notAFolder = TestHome::path(QStringLiteral("plain.txt"));
    // A plain file is used where a folder is expected, so nothing can be created beneath it.
    WriteFile(notAFolder, "x");
    QVERIFY_THROWS_EXCEPTION(DataError, BackupDatabase(m_database, notAFolder + "/backup.zip"));

    QCOMPARE(BackupDatabase(m_database, m_archive), BackupResult::Written);
    QVERIFY_THROWS_EXCEPTION(DataError, RestoreDatabase(m_archive, notAFolder + "/stock.mdb", m_work));
    // A work folder under the plain file is refused as well.
    QVERIFY_THROWS_EXCEPTION(DataError,
                             RestoreDatabase(m_archive, TestHome::path("t.mdb"), notAFolder + "/TMP"));
    QCOMPARE(ReadFile(notAFolder), QByteArray("x"));
    // A refused restore leaves no partial target behind.
    QVERIFY(!QFile::exists(TestHome::path("t.mdb")));
    QCOMPARE(FilesUnder(m_work), QStringList{});

    // Backup onto the database itself would destroy it.
    const QByteArray database = ReadFile(m_database);
    // The refusal must come before any byte of the database is touched.
    QVERIFY_THROWS_EXCEPTION(DataError, BackupDatabase(m_database, m_database));
    QCOMPARE(ReadFile(m_database), database);
}

void TestDatabaseBackup::cancelLeavesFilesAsTheyWere()
{
    // A 6 MiB database with a small archive beside it; the callback keeps the work going while the
    // fraction stays below stopAt.
    const QString big = MakeDatabase(QStringLiteral("big.mdb"), 100, 6 * 1024 * 1024);
    // The archive holds the 300-row database under the name big.mdb, so an archive replaced by a
    // cancelled backup would differ in its bytes.
    MakeArchive(m_archive, {{QStringLiteral("big.mdb"), m_database}});
    const QByteArray archiveBefore = ReadFile(m_archive);
    for (const double stopAt : {0.1, 0.7}) { // during the snapshot, during the compression
        QCOMPARE(BackupDatabase(big, m_archive, [stopAt](double f) { return f < stopAt; }),
                 BackupResult::Cancelled);
        QCOMPARE(ReadFile(m_archive), archiveBefore);
    }

    // A complete backup of big, so the restore cancels below have a real archive to extract.
    QCOMPARE(BackupDatabase(big, m_archive), BackupResult::Written);
    const QString target = MakeDatabase(QStringLiteral("target.mdb"), 3);
    const QByteArray targetBefore = ReadFile(target);
    for (const double stopAt : {0.1, 0.7}) { // during the extraction, during the copy
        QCOMPARE(RestoreDatabase(m_archive, target, m_work, [stopAt](double f) { return f < stopAt; }),
                 RestoreResult::Cancelled);
        QCOMPARE(ReadFile(target), targetBefore);
        QCOMPARE(FilesUnder(m_work), QStringList{});
    }
    // Only the four known files remain in the test home; folders such as TMP are not counted,
    // because only files are listed.
    QCOMPARE(QDir(TestHome::folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"backup.zip", "big.mdb", "stock.mdb", "target.mdb"}));
}

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
