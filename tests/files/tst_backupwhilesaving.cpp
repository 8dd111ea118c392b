#include "FileFixtures.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/DatabaseBackup.h"
#include "data/SqliteConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

using namespace FileFixtures;

// Backups taken while other workstations save: a backup lets their saves in
// between its steps, so no save waits past its busy timeout.
class TestBackupWhileSaving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesBesideABackupLoopAllSucceed();
};

void TestBackupWhileSaving::savesBesideABackupLoopAllSucceed()
{
    constexpr int kSaves = 1000;
    constexpr int kStartRows = 300;
    // Ballast makes the file a few hundred pages, so one copy is many steps. On
    // disk, where each save waits for the disk while it holds the file.
    const QString database = MakeDatabase(QStringLiteral("busy.mdb"), kStartRows, 2 << 20);
    const QString archive = TestHome::path(QStringLiteral("busy.zip"));
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/stocklane_save_writer");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STOCKLANE_WRITER_CONNECTION"),
                       BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    QProcess first;
    QProcess second;
    int name = 0;
    for (QProcess *writer : {&first, &second}) {
        writer->setProcessEnvironment(environment);
        writer->start(helper, {QString::number(kSaves), QStringLiteral("writer%1").arg(++name)});
        QVERIFY(writer->waitForStarted());
    }

    int backups = 0;
    QStringList backupErrors;
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        try {
            BackupDatabase(database, archive);
            ++backups;
        } catch (const DataError &error) {
            backupErrors << error.description();
        }
        QCoreApplication::processEvents();
    }
    for (QProcess *writer : {&first, &second}) {
        QVERIFY(writer->state() == QProcess::NotRunning || writer->waitForFinished(120000));
        const QString report = QString::fromUtf8(writer->readAllStandardOutput()).trimmed();
        QCOMPARE(report, QStringLiteral("saved %1 failed 0").arg(kSaves));
    }
    QCOMPARE(LocationRows(database), kStartRows + 2 * kSaves);
    // Backups end while the saves go on, not only once they stop.
    QVERIFY2(backups > 1, qPrintable(backupErrors.join(QLatin1Char('\n'))));
    QVERIFY2(backupErrors.isEmpty(), qPrintable(backupErrors.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestBackupWhileSaving)
#include "tst_backupwhilesaving.moc"
