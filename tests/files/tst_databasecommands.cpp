/*
 * Drives the File menu of MainForm1 (New, Open, Backup and Restore) by triggering its actions by
 * object name. ScriptedPrompts answers each file dialog and message box from queued answers and
 * records every request and message. init makes a 250-row database, stores it as the Database
 * setting, and builds the main form with services that call the DatabaseCommands functions.
 * cleanup destroys the form before the prompts, then closes connections and empties the test home.
 * Tests check dialog titles, filters, folders and proposed names, exact message texts, the
 * settings lines as written, file bytes before and after, the TMP work folder, and that no
 * override cursor is left.
 */
#include "FileFixtures.h"
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/DatabaseBackup.h"
#include "data/ZipArchive.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/DatabaseCommands.h"
#include "shell/MainForm1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace FileFixtures;

namespace {

QString MainSetting(const QString &key)
{
    // Reads from the ProjectMain section and gives "<missing>" when the key is absent.
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, QStringLiteral("<missing>"));
}

void SetMainSetting(const QString &key, const QString &value)
{
    // QVERIFY inside this helper only returns from the helper; the calling test records the
    // failure but keeps running.
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, value));
}

// The settings file line of a key, to see the quotes as written.
QByteArray SettingLine(const QString &key)
{
    // The first line starting with "key=" wins; the "=" keeps "Database" from matching a
    // "DatabaseC=" line, and trimmed() drops any carriage return.
    for (const QByteArray &line : ReadFile(SettingsFilePath()).split('\n')) {
        if (line.startsWith(key.toUtf8() + "="))
            return line.trimmed();
    }
    // An empty array means the key was never written.
    return QByteArray();
}

MainFormServices CommandServices()
{
    MainFormServices services;
    // The menu services call the real commands, so triggering an action runs the code under test.
    services.openDatabase = [] { OpenDatabaseCommand(); };
    services.backupDatabase = [] { return BackupDatabaseCommand(); };
    services.restoreDatabase = [] { RestoreDatabaseCommand(); };
    return services;
}

// A child window that notes when it is closed.
class NotingWindow : public QWidget
{
public:
    // The list is held by reference and must outlive the window.
    NotingWindow(QString name, QStringList &closed) : m_name(std::move(name)), m_closed(closed) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The name is noted before the base class handles the close.
        m_closed << m_name;
        QWidget::closeEvent(event);
    }

private:
    QString m_name;
    QStringList &m_closed;
};

// Presses Cancel on the progress dialog as soon as it shows.
class CancelProgress : public QObject
{
public:
    CancelProgress()
    {
        // Polls every 5 ms from the event loop, because the dialog appears only once the triggered
        // command is already running.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(widget);
                // Only the file progress dialog is matched, and only once it is visible; any other
                // top-level widget is skipped.
                if (dialog && dialog->objectName() == QLatin1String("dlgFileProgress") &&
                    dialog->isVisible()) {
                    // Clicks the dialog's first push button child, which the test treats as its
                    // Cancel button.
                    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
                    m_pressed = true;
                    // Stops after one press, so a later dialog is left alone.
                    m_timer.stop();
                }
            }
        });
        m_timer.start();
    }
    bool pressed() const { return m_pressed; }

private:
    QTimer m_timer;
    bool m_pressed = false;
};

} // namespace

class TestDatabaseCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newDatabase_data();
    void newDatabase();
    void backupDialogAndSettings();
    void backupEdgeCases_data();
    void backupEdgeCases();
    void backupNamesTheArchiveAndItsSize_data();
    void backupNamesTheArchiveAndItsSize();
    void restoreRoundTripKeepsEveryRow();
    void restoreEdgeCases_data();
    void restoreEdgeCases();
    void restoreTellsWhetherTheCurrentDatabaseWasReplaced();
    void cancelInProgressDialog();
    void openSwitchesDatabaseAndClosesChildWindows();
    void settingsWriteFailureNamesTheFile_data();
    void settingsWriteFailureNamesTheFile();
    void pathParts_data();
    void pathParts();
    void serverInUseRefusesFileCommands_data();
    void serverInUseRefusesFileCommands();

private:
    // Looks up a menu action by object name, such as "mnuBackup", and triggers it as a click
    // would.
    void trigger(const char *entry) { m_main->findChild<QAction *>(QString::fromLatin1(entry))->trigger(); }

    // Created before m_main and reset after it, so the form never runs without scripted prompts.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainForm1> m_main;
    QString m_database;
};

void TestDatabaseCommands::init()
{
    // The database is made first, so the Database setting points to a real file.
    m_database = MakeDatabase(QStringLiteral("stock.mdb"), 250);
    SetMainSetting(QStringLiteral("Database"), m_database);
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The form gets its services here, which route each File menu entry to a DatabaseCommands
    // function.
    m_main = std::make_unique<MainForm1>(CommandServices());
}

void TestDatabaseCommands::cleanup()
{
    // The form goes first, then the prompts it may use, then the connections, before the files are
    // deleted.
    m_main.reset();
    m_prompts.reset();
    CloseDatabaseConnections();
    QDir(TestHome::folder()).removeRecursively();
    QDir().mkpath(TestHome::folder());
}

void TestDatabaseCommands::newDatabase_data()
{
    QTest::addColumn<QString>("target"); // "template", or a file name in the program folder
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer"); // to the replace question; -1: none asked
    QTest::addColumn<bool>("recorded");
    // Choosing the template itself asks no replace question and still records it.
    QTest::newRow("over the template itself") << "template" << true << -1 << true;
    QTest::newRow("new file") << "fresh.mdb" << false << -1 << true;
    // Answering No must leave the settings file and the chosen file byte for byte as they were.
    QTest::newRow("existing file, No") << "old.mdb" << true << int(PromptAnswer::No) << false;
    QTest::newRow("existing file, Yes") << "old.mdb" << true << int(PromptAnswer::Yes) << true;
}

void TestDatabaseCommands::newDatabase()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, recorded);
    // A fresh copy of the template for each row, to compare the new database against.
    const QString templatePath =
        TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    const QString chosen = target == "template" ? templatePath : TestHome::path(target);
    // An existing target gets a 3-row database, so a replacement would show in its rows.
    if (exists && target != "template")
        MakeDatabase(target, 3);
    const QByteArray before = ReadFile(chosen);
    const QByteArray settingsBefore = ReadFile(SettingsFilePath());
    m_prompts->queueFileName(chosen);
    if (answer >= 0)
        m_prompts->queueAnswer(PromptAnswer(answer));

    trigger("mnuNew");

    // value(0) gives an empty request when no dialog was shown, so the comparisons below fail
    // rather than crash.
    const FileDialogRequest request = m_prompts->fileRequests().value(0).request;
    QCOMPARE(request.title, QStringLiteral("Create new database"));
    QCOMPARE(request.filter, QStringLiteral("Stocklane database (*.mdb);;All files (*)"));
    QCOMPARE(request.directory, ProgramFolder());
    // The proposed name is "tallybok", then the month and the two-digit year, then ".mdb".
    QCOMPARE(request.fileName, "tallybok" + QDate::currentDate().toString("MMyy") + ".mdb");
    QCOMPARE(m_prompts->messages().size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(m_prompts->messages().first().text,
                 QStringLiteral("Are you sure you want to replace existing file?"));
        QCOMPARE(m_prompts->messages().first().title, QStringLiteral("Save"));
        // The replace question defaults to No.
        QCOMPARE(m_prompts->messages().first().defaultButton, PromptAnswer::No);
    }
    if (recorded) {
        // New writes the path in single quotes; compare the unquoted line that Open writes at
        // 1160.
        QCOMPARE(SettingLine("Database"), "Database='" + chosen.toUtf8() + "'");
        // The new database is a byte copy of the template and has no Location rows.
        QCOMPARE(ReadFile(chosen), ReadFile(templatePath));
        QCOMPARE(LocationRows(chosen), 0);
    } else {
        QCOMPARE(ReadFile(SettingsFilePath()), settingsBefore);
        QCOMPARE(ReadFile(chosen), before);
    }
}

void TestDatabaseCommands::backupDialogAndSettings()
{
    const QString archive = TestHome::path(QStringLiteral("saved/C_tallybok.zip"));
    QDir().mkpath(TestHome::path("saved"));
    m_prompts->queueFileName(archive);
    trigger("mnuBackup");

    QCOMPARE(m_prompts->fileRequests().size(), 1);
    const ScriptedPrompts::FileRequest request = m_prompts->fileRequests().first();
    // Backup asks through a save dialog.
    QVERIFY(request.save);
    QCOMPARE(request.request.title, QStringLiteral("Backup current database As"));
    QCOMPARE(request.request.filter, QStringLiteral("Zip Files (*.zip)"));
    QCOMPARE(request.request.defaultSuffix, QStringLiteral("zip"));
    // DatabaseC never written: the user's documents folder and C_tallybok.zip.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folders must differ, or the check on the next line would prove nothing.
    QVERIFY(documents != ProgramFolder());
    QCOMPARE(request.request.directory, documents);
    QCOMPARE(request.request.fileName, QStringLiteral("C_tallybok.zip"));
    QCOMPARE(m_prompts->messageTexts(), QStringList{});

    QCOMPARE(ZipArchive(archive, ZipArchive::Mode::Read).entryNames(), QStringList{"stock.mdb"});
    // DatabaseC records the chosen archive's full path in quotes.
    QCOMPARE(SettingLine("DatabaseC"), "DatabaseC='" + archive.toUtf8() + "'");

    // The next backup starts where the last one went.
    m_prompts->queueFileName(QString());
    trigger("mnuBackup");
    // The second dialog opens in the folder of the last archive and proposes its name again.
    QCOMPARE(m_prompts->fileRequests().at(1).request.directory, TestHome::path("saved"));
    QCOMPARE(m_prompts->fileRequests().at(1).request.fileName, QStringLiteral("C_tallybok.zip"));
}

void TestDatabaseCommands::backupEdgeCases_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("databaseC"); // the settings line afterwards
    // With no database file, no dialog opens and the message points to the Connect menu item.
    QTest::newRow("no database file")
        << "missing" << false << QStringList{" Can not find a current database!Use Menu item 'Connect'"}
        << QByteArray();
    // A database named in capitals must stop the command with no dialog and no message.
    QTest::newRow("capital letters in the name") << "STOCK.MDB" << false << QStringList{} << QByteArray();
    // Choosing the database itself as the archive shows no message and writes nothing, yet
    // DatabaseC takes the database path.
    QTest::newRow("onto the database itself")
        << "itself" << true << QStringList{} << QByteArray("DatabaseC='<database>'");
    QTest::newRow("replace answered No")
        << "replace-no" << true << QStringList{"Are you sure you want to replace existing file?"}
        << QByteArray();
    // After Yes, the existing file is not a ZIP, so an error follows that must name the archive.
    QTest::newRow("archive that is not a ZIP")
        << "not-zip" << true << QStringList{"Are you sure you want to replace existing file?", "<error>"}
        << QByteArray();
    // A DatabaseC value with no folder is refused before any dialog opens, and the setting stays
    // as it was written.
    QTest::newRow("last archive without a folder")
        << "no-folder" << false << QStringList{"Invalid path 'backup.zip': it names no folder."}
        << QByteArray("DatabaseC=backup.zip");
}

void TestDatabaseCommands::backupEdgeCases()
{
    QFETCH(QString, setup);
    QFETCH(bool, dialogShown);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, databaseC);
    const QString archive = TestHome::path(QStringLiteral("backup.zip"));
    if (setup == "missing") {
        SetMainSetting("Database", TestHome::path("gone.mdb"));
    } else if (setup == "STOCK.MDB") {
        SetMainSetting("Database", MakeDatabase("STOCK.MDB", 2));
    } else if (setup == "itself") {
        m_prompts->queueFileName(m_database);
    } else if (setup == "replace-no") {
        WriteFile(archive, "old archive");
        m_prompts->queueFileName(archive);
        m_prompts->queueAnswer(PromptAnswer::No);
    } else if (setup == "not-zip") {
        WriteFile(archive, "old archive");
        m_prompts->queueFileName(archive);
        m_prompts->queueAnswer(PromptAnswer::Yes);
    } else if (setup == "no-folder") {
        SetMainSetting("DatabaseC", "backup.zip");
    }
    const QByteArray databaseBefore = ReadFile(m_database);
    const QByteArray archiveBefore = ReadFile(archive);

    trigger("mnuBackup");

    QCOMPARE(!m_prompts->fileRequests().isEmpty(), dialogShown);
    QStringList shown = m_prompts->messageTexts();
    if (messages.contains("<error>") && shown.size() == messages.size()) {
        QVERIFY2(shown.last().contains(archive), qPrintable(shown.last()));
        shown.last() = "<error>";
    }
    QCOMPARE(shown, messages);
    // The expected line's placeholder becomes the real database path.
    QCOMPARE(SettingLine("DatabaseC"), QByteArray(databaseC).replace("<database>", m_database.toUtf8()));
    QCOMPARE(ReadFile(m_database), databaseBefore);
    QCOMPARE(ReadFile(archive), archiveBefore);
    // No busy cursor is left, on the failing paths too.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDatabaseCommands::backupNamesTheArchiveAndItsSize_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("German") << "de_DE";
}

void TestDatabaseCommands::backupNamesTheArchiveAndItsSize()
{
    QFETCH(QString, locale);
    // The default locale is saved and restored straight after the trigger, so it cannot reach the
    // checks or later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString archive = TestHome::path(QStringLiteral("weekly.zip"));
    m_prompts->queueFileName(archive);
    trigger("mnuBackup");
    QLocale::setDefault(before);

    const qint64 size = QFileInfo(archive).size();
    // The size must fall in the kilobyte range for the message format below to be tested.
    QVERIFY2(size >= 1000 && size < 1000 * 1000, qPrintable(QString::number(size)));
    // One decimal of kB in units of 1000 bytes: 23456 bytes gives "23.5" in C and "23,5" in
    // German.
    const QString kilobytes = QLocale(locale).toString(size / 1000.0, 'f', 1);
    QCOMPARE(m_main->statusBar()->currentMessage(),
             QStringLiteral("Backup saved to %1 (%2 kB)").arg(archive, kilobytes));
    // Only German writes a decimal comma, so the locale really reaches the message.
    QCOMPARE(kilobytes.contains(QLatin1Char(',')), locale == "de_DE");

    // A backup onto the database itself writes no archive and says nothing new.
    m_main->statusBar()->clearMessage();
    m_prompts->queueFileName(m_database);
    trigger("mnuBackup");
    QCOMPARE(m_main->statusBar()->currentMessage(), QString());
}

void TestDatabaseCommands::restoreRoundTripKeepsEveryRow()
{
    // A CR LF pair inside a value must survive both the backup and the restore.
    Execute(m_database,
            "update Location set Fullname = 'line1' || char(13, 10) || 'line2' where GroupID = 7");
    const QString original = Contents(m_database);
    const QString archive = TestHome::path(QStringLiteral("round.zip"));
    m_prompts->queueFileName(archive);
    trigger("mnuBackup");
    QCOMPARE(m_prompts->messageTexts(), QStringList{});

    // Deletes most rows and renames the rest, so the restore has to bring back both.
    Execute(m_database, "delete from Location where GroupID > 10");
    Execute(m_database, "update Location set GroupName = 'changed'");
    QVERIFY(Contents(m_database) != original);

    // Queued in the order they are asked for: the archive to open, the target to save as, then Yes
    // to the replace question.
    m_prompts->queueFileName(archive);
    m_prompts->queueFileName(m_database);
    m_prompts->queueAnswer(PromptAnswer::Yes);
    trigger("mnuRestore");

    // Three requests: the backup's save dialog plus the restore's open and save dialogs, so the
    // restore's dialogs are at 1 and 2.
    QCOMPARE(m_prompts->fileRequests().size(), 3);
    const ScriptedPrompts::FileRequest open = m_prompts->fileRequests().at(1);
    QVERIFY(!open.save);
    // The title keeps its double space exactly as the command writes it.
    QCOMPARE(open.request.title, QStringLiteral("Restore  database from backup file"));
    QCOMPARE(open.request.filter, QStringLiteral("Zip Files (*.zip)"));
    // The open dialog starts from the last archive's folder and name.
    QCOMPARE(open.request.directory, TestHome::folder());
    QCOMPARE(open.request.fileName, QStringLiteral("round.zip"));
    const ScriptedPrompts::FileRequest save = m_prompts->fileRequests().at(2);
    QVERIFY(save.save);
    QCOMPARE(save.request.title, QStringLiteral("Restore database As"));
    QCOMPARE(save.request.filter, QStringLiteral("Stocklane database (*.mdb);;All files (*)"));
    QCOMPARE(save.request.defaultSuffix, QStringLiteral("mdb"));
    QCOMPARE(save.request.directory, TestHome::folder());
    QCOMPARE(save.request.fileName, QStringLiteral("stock.mdb"));
    QCOMPARE(m_prompts->messageTexts(), (QStringList{"Are you sure you want to replace current database?",
                                                     archive + " Restored Successfully to " + m_database}));
    QCOMPARE(m_prompts->messages().first().title, QStringLiteral("Save"));
    QCOMPARE(Contents(m_database), original);
    // ProgramFile("TMP") is the work folder that the restore leaves without files.
    QCOMPARE(FilesUnder(ProgramFile("TMP")), QStringList{});
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDatabaseCommands::restoreEdgeCases_data()
{
    QTest::addColumn<QString>("archiveKind");
    QTest::addColumn<QStringList>("messages");
    // 1 means only the open dialog is shown; 2 means the save-as dialog follows.
    QTest::addColumn<int>("fileDialogs");
    QTest::newRow("first entry is not an .mdb") << "notes-first" << QStringList{"Backup file is empty!"} << 1;
    QTest::newRow("archive without entries") << "empty" << QStringList{"Backup file is empty!"} << 1;
    // The failure message keeps its trailing space exactly as shown.
    QTest::newRow("entry is not a database")
        << "text"
        << QStringList{"Are you sure you want to replace current database?",
                       "<archive> Restored Not Successfull "}
        << 2;
    QTest::newRow("not a ZIP") << "not-zip" << QStringList{"<error>"} << 1;
    QTest::newRow("replace answered No")
        << "answer-no" << QStringList{"Are you sure you want to replace current database?"} << 2;
}

void TestDatabaseCommands::restoreEdgeCases()
{
    QFETCH(QString, archiveKind);
    QFETCH(QStringList, messages);
    QFETCH(int, fileDialogs);
    const QString archive = TestHome::path(QStringLiteral("in.zip"));
    const QString other = MakeDatabase("other.mdb", 9);
    if (archiveKind == "notes-first") {
        WriteFile(TestHome::path("notes.txt"), "notes");
        MakeArchive(archive, {{"notes.txt", TestHome::path("notes.txt")}, {"stock.mdb", other}});
    } else if (archiveKind == "empty") {
        // Only the 22-byte ZIP end-of-central-directory record: its signature followed by 18 zero
        // bytes, which makes a valid archive with no entries.
        WriteFile(archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    } else if (archiveKind == "text") {
        WriteFile(TestHome::path("fake.mdb"), "not a database");
        MakeArchive(archive, {{"stock.mdb", TestHome::path("fake.mdb")}});
    } else if (archiveKind == "not-zip") {
        WriteFile(archive, "plain text");
    } else {
        // The remaining kind, answer-no, gets a valid archive holding a 9-row database.
        MakeArchive(archive, {{"stock.mdb", other}});
    }
    m_prompts->queueFileName(archive);
    // Only the rows that reach the save dialog get a target name and an answer to the replace
    // question.
    if (fileDialogs == 2) {
        m_prompts->queueFileName(m_database);
        m_prompts->queueAnswer(archiveKind == "answer-no" ? PromptAnswer::No : PromptAnswer::Yes);
    }
    const QByteArray before = ReadFile(m_database);

    trigger("mnuRestore");

    QStringList shown = m_prompts->messageTexts();
    // The ZIP error must name the archive before it is swapped for the placeholder.
    if (archiveKind == "not-zip" && shown.size() == 1) {
        QVERIFY2(shown.first().contains(archive), qPrintable(shown.first()));
        shown.first() = "<error>";
    }
    messages.replaceInStrings("<archive>", archive);
    QCOMPARE(shown, messages);
    QCOMPARE(m_prompts->fileRequests().size(), fileDialogs);
    // Every queued name and answer was used, so the command asked for exactly what was scripted.
    QVERIFY(m_prompts->allScriptsUsed());
    QCOMPARE(ReadFile(m_database), before);
    QCOMPARE(FilesUnder(ProgramFile("TMP")), QStringList{});
}

void TestDatabaseCommands::restoreTellsWhetherTheCurrentDatabaseWasReplaced()
{
    const QString archive = TestHome::path(QStringLiteral("in.zip"));
    MakeArchive(archive, {{"stock.mdb", MakeDatabase("other.mdb", 9)}});
    const QString copy = TestHome::path(QStringLiteral("copy.mdb"));
    // The connection is set to m_database, so the command can tell the current database from
    // another file; it is cleared at the end.
    SetConnectionString(BuildConnectionString("1", m_database, QString(), QString(), QString()));

    // Another file, a refused replacement, the database in use.
    m_prompts->queueFileName(archive);
    m_prompts->queueFileName(copy);
    // Restoring to another file writes that file but reports false, because the current database
    // was not replaced.
    QVERIFY(!RestoreDatabaseCommand());
    QVERIFY(QFile::exists(copy));
    m_prompts->queueFileName(archive);
    m_prompts->queueFileName(m_database);
    m_prompts->queueAnswer(PromptAnswer::No);
    // A No to the replace question also reports false.
    QVERIFY(!RestoreDatabaseCommand());
    m_prompts->queueFileName(archive);
    m_prompts->queueFileName(m_database);
    m_prompts->queueAnswer(PromptAnswer::Yes);
    // Only a Yes onto the current database reports true.
    QVERIFY(RestoreDatabaseCommand());
    QVERIFY(m_prompts->allScriptsUsed());
    // Both now hold the archive's 9 rows.
    QCOMPARE(Contents(m_database), Contents(copy));
    SetConnectionString(QString());
}

void TestDatabaseCommands::cancelInProgressDialog()
{
    // 2 MiB of ballast over kFileProgressThreshold, so the commands show their progress dialog.
    const QString big = MakeDatabase(QStringLiteral("big.mdb"), 20, kFileProgressThreshold + 2 * 1024 * 1024);
    SetMainSetting("Database", big);
    const QString archive = TestHome::path(QStringLiteral("big.zip"));
    // The archive holds the 250-row database under the name big.mdb, so a cancelled backup that
    // replaced it would change its bytes.
    MakeArchive(archive, {{QStringLiteral("big.mdb"), m_database}});
    const QByteArray archiveBefore = ReadFile(archive);
    {
        m_prompts->queueFileName(archive);
        // Yes, because the archive already exists and the replace question comes first.
        m_prompts->queueAnswer(PromptAnswer::Yes);
        // CancelProgress lives only inside this block, so its polling ends before the next step.
        CancelProgress cancel;
        trigger("mnuBackup");
        QVERIFY(cancel.pressed());
    }
    QCOMPARE(ReadFile(archive), archiveBefore);
    // A cancelled backup records no DatabaseC.
    QCOMPARE(SettingLine("DatabaseC"), QByteArray());
    QCOMPARE(m_prompts->messageTexts(), QStringList{"Are you sure you want to replace existing file?"});

    // A real archive of big, for the cancelled restore that follows.
    QVERIFY(BackupDatabase(big, archive) == BackupResult::Written);
    const QByteArray databaseBefore = ReadFile(m_database);
    {
        m_prompts->queueFileName(archive);
        m_prompts->queueFileName(m_database);
        m_prompts->queueAnswer(PromptAnswer::Yes);
        CancelProgress cancel;
        trigger("mnuRestore");
        QVERIFY(cancel.pressed());
    }
    QCOMPARE(ReadFile(m_database), databaseBefore);
    // The two questions are the backup's replace question and the restore's; a cancelled restore
    // adds no result message.
    QCOMPARE(m_prompts->messageTexts().size(), 2); // the two questions, no result message
    QCOMPARE(FilesUnder(ProgramFile("TMP")), QStringList{});
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDatabaseCommands::openSwitchesDatabaseAndClosesChildWindows()
{
    QStringList closed;
    for (const char *name : {"first", "second", "third"}) {
        QMdiSubWindow *window =
            m_main->mdiArea()->addSubWindow(new NotingWindow(QString::fromLatin1(name), closed));
        window->show();
    }
    // Closing is still expected from third to first, even with the first window focused.
    m_main->mdiArea()->subWindowList().first()->setFocus(); // activation order is not creation order
    // An administrator of the old database.
    CurrentUser.LoggedIn = true;
    CurrentUser.UserKey = 7;
    CurrentUser.Status = 0;
    CurrentUser.PersonKey = 3;

    // Cancelling the open dialog must change nothing.
    m_prompts->queueFileName(QString());
    trigger("mnuOpen");
    QCOMPARE(closed, QStringList{});
    QVERIFY(CurrentUser.LoggedIn); // cancelled: nothing changes
    QCOMPARE(m_prompts->fileRequests().first().request.title, QStringLiteral("Open"));
    QCOMPARE(m_prompts->fileRequests().first().request.filter,
             QStringLiteral("Stocklane database (*.mdb);;All files (*)"));
    // The open dialog proposes the current database's path.
    QCOMPARE(m_prompts->fileRequests().first().request.fileName, m_database);

    const QString chosen = MakeDatabase(QStringLiteral("chosen.mdb"), 1);
    // Web is set to 1 so the check can see Open reset it to 0.
    SetMainSetting("Web", "1");
    m_prompts->queueFileName(chosen);
    trigger("mnuOpen");

    // Open writes the path without quotes.
    QCOMPARE(SettingLine("Database"), "Database=" + chosen.toUtf8());
    QCOMPARE(MainSetting("Web"), QStringLiteral("0"));
    QCOMPARE(m_main->datafile, chosen);
    // The connection is rebuilt for a file database of type "1" with no user, password or folder.
    QCOMPARE(ConnectionString(),
             BuildConnectionString(QStringLiteral("1"), chosen, QString(), QString(), QString()));
    // After switching, the Open action is checked.
    QVERIFY(m_main->findChild<QAction *>("mnuOpen")->isChecked());
    QCOMPARE(closed, (QStringList{"third", "second", "first"}));
    QCOMPARE(m_prompts->messageTexts(), QStringList{});
    // The login was to the old database: nobody is logged in to the new one.
    QVERIFY(!CurrentUser.LoggedIn);
    QCOMPARE(CurrentUser.UserKey, 0);
    QCOMPARE(CurrentUser.PersonKey, 0);
}

void TestDatabaseCommands::settingsWriteFailureNamesTheFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("files"); // the file dialogs' answers
    QTest::newRow("New") << "mnuNew" << QStringList{"fresh.mdb"};
    QTest::newRow("Open") << "mnuOpen" << QStringList{"stock.mdb"};
    QTest::newRow("Backup") << "mnuBackup" << QStringList{"out.zip"};
}

void TestDatabaseCommands::settingsWriteFailureNamesTheFile()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, files);
    TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    // The settings file cannot be written (for root too, whom permissions do not
    // stop): it links into a folder that does not exist. Reading it gives the
    // defaults, so Backup takes the default database.
    QVERIFY(QFile::remove(SettingsFilePath()));
    QVERIFY(QFile::link(TestHome::path("gone/stocklan.ini"), SettingsFilePath()));
    // Backup falls back to the default database, so a copy of the test database is placed under
    // that default name.
    QVERIFY(QFile::copy(m_database, ProgramFile("tallybok.mdb")));
    for (const QString &file : files)
        m_prompts->queueFileName(TestHome::path(file));
    CurrentUser.LoggedIn = true;
    // The connection is saved so the test can show that Open did not switch.
    const QString connection = ConnectionString();

    trigger(qPrintable(entry));

    // Exactly one message, naming the settings file path.
    QCOMPARE(m_prompts->messageTexts(),
             QStringList{QStringLiteral("Cannot write the settings file '%1'.").arg(SettingsFilePath())});
    QVERIFY(m_prompts->allScriptsUsed());
    // QFileInfo::exists follows the link, whose target was never created.
    QVERIFY(!QFileInfo::exists(SettingsFilePath()));
    // Open stops before it switches: the program goes on with the old database.
    QCOMPARE(ConnectionString(), connection);
    QVERIFY(CurrentUser.LoggedIn);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDatabaseCommands::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("full path") << "/data/stock/C_tallybok.zip"
                               << "/data/stock"
                               << "C_tallybok.zip";
    // A file at the root has an empty folder.
    QTest::newRow("root") << "/x.zip"
                          << ""
                          << "x.zip";
    // A trailing separator gives an empty name and the folder without its separator.
    QTest::newRow("trailing separator") << "/data/"
                                        << "/data"
                                        << "";
    // On this platform the backslashes are part of the name, so the path has no folder and both
    // calls throw.
    QTest::newRow("backslash is no separator here") << "C:\\data\\x.zip"
                                                    << "<error>"
                                                    << "<error>";
    QTest::newRow("no folder") << "x.zip"
                               << "<error>"
                               << "<error>";
}

void TestDatabaseCommands::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // Turns a DataError into "<error>", so a refusal and a result compare as the same kind of
    // string.
    const auto attempt = [](auto function) {
        try {
            return function();
        } catch (const DataError &) {
            return QStringLiteral("<error>");
        }
    };
    QCOMPARE(attempt([&] { return FolderOf(path); }), folder);
    QCOMPARE(attempt([&] { return FileNameOf(path); }), name);
}

void TestDatabaseCommands::serverInUseRefusesFileCommands_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("New") << "mnuNew";
    QTest::newRow("Open") << "mnuOpen";
    QTest::newRow("Backup") << "mnuBackup";
    QTest::newRow("Restore") << "mnuRestore";
}

// On a database server the file commands say they work on files only and
// touch nothing: no dialog, no setting, the connection kept.
void TestDatabaseCommands::serverInUseRefusesFileCommands()
{
    QFETCH(QString, entry);
    // A server connection of type "2"; none of the four commands may touch a file or a setting
    // under it.
    const QString server =
        BuildConnectionString(QStringLiteral("2"), QStringLiteral("stock"), QStringLiteral("clerk"),
                              QString(), QStringLiteral("/run/db"));
    SetConnectionString(server);
    const QByteArray settingsBefore = ReadFile(SettingsFilePath());
    trigger(entry.toLatin1().constData());
    QCOMPARE(m_prompts->fileRequests().size(), 0);
    // Exactly one message, and no dialog before it.
    QCOMPARE(m_prompts->messageTexts().size(), 1);
    QVERIFY(m_prompts->messageTexts().first().contains(QLatin1String("database files only")));
    QCOMPARE(ReadFile(SettingsFilePath()), settingsBefore);
    QCOMPARE(ConnectionString(), server);
    // The connection is cleared so later tests do not start on the server.
    SetConnectionString(QString());
}

QTEST_MAIN(TestDatabaseCommands)
#include "tst_databasecommands.moc"
