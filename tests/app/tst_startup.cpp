/*
 * Starts the whole program, or a bare main window, against files placed in the test home folder.
 * It checks start-up, the menus and their keys, the saving and restoring of window placement, and
 * the dialogs the main window opens. Most tests copy templates into the folder and call
 * StartStocklane, which makes stocklan.mdb, logs in and opens the item list. ScriptedPrompts
 * answers the file choices, questions and modal dialogs from its queues and records what was
 * shown. Other tests build MainForm1 from MainFormServices, whose callbacks stand in for login and
 * list creation; init empties the folder, closes connections and clears CurrentUser so each row
 * starts bare.
 */
#include "ScriptedPrompts.h"
#include "StartUp.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/DatabaseBackup.h"
#include "data/RecordSet.h"
#include "inventory/MaterialEdit.h"
#include "inventory/frmLocation.h"
#include "inventory/frmMatAction.h"
#include "inventory/frmNew.h"
#include "lists/ListGrid.h"
#include "lists/PersonListF.h"
#include "lists/PersonListM.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/AboutBox.h"
#include "shell/DialogServices.h"
#include "shell/EditorServices.h"
#include "shell/HelpViewer.h"
#include "shell/MainForm1.h"
#include "shell/ReminderTimer.h"
#include "shell/StartupFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// QVERIFY inside a void helper only returns from this helper, so a failed open is reported and the
// calling test goes on. The file is closed when it goes out of scope.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, which is what the no-template row of
    // templateSteps expects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString MainSetting(const QString &key)
{
    // "<missing>" marks a key the settings file does not have, so the tests can tell an unwritten
    // value from any written one.
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, QStringLiteral("<missing>"));
}

void ClearProgramFolder()
{
    // These are the files start-up may copy or create in the folder. Removing them keeps one
    // test's database and settings out of the next.
    for (const char *name : {"stocklan.mdb", "stocklan.ddb", "basestk.ddb", "stocklan.ini", "new.mdb"})
        QFile::remove(TestHome::path(QString::fromLatin1(name)));
}

MainFormServices LoggedInServices()
{
    MainFormServices services;
    // The login always succeeds and only sets the flag, so a MainForm1 built with these services
    // loads without a login dialog and with UserKey left at its default, which closingRules
    // expects to be 0.
    services.silentLogin = [](const QString &) {
        CurrentUser.LoggedIn = true;
        return true;
    };
    return services;
}

} // namespace

// Each slot is a test function. Those with a _data partner run once for each row of that table,
// with init run before every row.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void templateSteps_data();
    void templateSteps();
    void newDatabaseLogsInSilently();
    void itemEditorsOpenInTheMainWindow();
    void vendorButtonPicksACompany();
    void listDialogsAreInstalled();
    void restoreOntoTheCurrentDatabaseReloadsTheLists();
    void openSwitchesInPlaceAndAsksForTheLogin_data();
    void openSwitchesInPlaceAndAsksForTheLogin();
    void setPasswordSaysWhatHappened();
    void menuKeys_data();
    void menuKeys();
    void closeKeyClosesTheListWindow();
    void missingDatabaseRunsNew_data();
    void missingDatabaseRunsNew();
    void closingRules_data();
    void closingRules();
    void placementWithGarbageValues_data();
    void placementWithGarbageValues();
    void placementRoundTripDoesNotCreep();
    void programKeepsThePlacementOfANormalWindow_data();
    void programKeepsThePlacementOfANormalWindow();
    void startupPlacesBeforeFirstShow();
    void listWindowsOpenOncePerKind();
    void activeButtonMarksOneButton();
    void aboutBox();
    void helpOpensTopicOfActiveWindow();
    void reminderTimerNeverFires();
    void listWindowPlacement_data();
    void listWindowPlacement();
};

void TestStartup::init()
{
    // The previous test's connections are closed before this test copies new files and opens them
    // again.
    ClearProgramFolder();
    CloseDatabaseConnections();
    // Each test then starts with nobody logged in.
    CurrentUser = CurrentUserRecord();
}

void TestStartup::templateSteps_data()
{
    // baseAt and fullAt say where basestk.ddb and stocklan.ddb are written: in the program folder,
    // in the installed share folder, or nowhere when the string is empty. expected is what
    // stocklan.mdb must contain afterwards.
    QTest::addColumn<QString>("baseAt");
    QTest::addColumn<QString>("fullAt");
    QTest::addColumn<bool>("working");
    QTest::addColumn<QByteArray>("expected");
    const QString program = QStringLiteral("program folder");
    const QString installed = QStringLiteral("installed");
    const QString none;
    // When both templates are present, basestk.ddb wins.
    QTest::newRow("both templates: from basestk") << program << program << false << QByteArray("base");
    QTest::newRow("only stocklan.ddb") << none << program << false << QByteArray("full");
    // An existing stocklan.mdb is kept as it is, whatever templates are present.
    QTest::newRow("working file kept") << program << program << true << QByteArray("working");
    QTest::newRow("no template") << none << none << false << QByteArray();
    QTest::newRow("installed templates") << installed << installed << false << QByteArray("base");
    QTest::newRow("installed stocklan.ddb only") << none << installed << false << QByteArray("full");
    // An installed basestk.ddb is still preferred over a stocklan.ddb in the program folder, so
    // the choice goes by file first and by location second.
    QTest::newRow("installed basestk before own stocklan.ddb")
        << installed << program << false << QByteArray("base");
}

void TestStartup::templateSteps()
{
    QFETCH(QString, baseAt);
    QFETCH(QString, fullAt);
    QFETCH(bool, working);
    QFETCH(QByteArray, expected);
    // An installed layout: the executable in usr/bin, the shipped files in
    // usr/share/stocklane.
    const QString executableFolder = TestHome::path(QStringLiteral("usr/bin"));
    const QString shared = TestHome::path(QStringLiteral("usr/share/stocklane"));
    // Removing usr first keeps the templates written by an earlier row out of this one.
    QDir(TestHome::path(QStringLiteral("usr"))).removeRecursively();
    QVERIFY(QDir().mkpath(executableFolder) && QDir().mkpath(shared));
    // For the empty location string place writes nothing, which leaves that template absent.
    const auto place = [&](const QString &where, const QString &name, const QByteArray &content) {
        if (where == QLatin1String("program folder"))
            WriteFile(TestHome::path(name), content);
        else if (where == QLatin1String("installed"))
            WriteFile(shared + QLatin1Char('/') + name, content);
    };
    place(baseAt, QStringLiteral("basestk.ddb"), "base");
    place(fullAt, QStringLiteral("stocklan.ddb"), "full");
    if (working)
        WriteFile(TestHome::path(QStringLiteral("stocklan.mdb")), "working");
    // Only the program folder and the executable folder are passed, so the installed rows show
    // that the share folder is reached from the executable folder.
    PrepareWorkingDatabase(TestHome::folder(), executableFolder);
    QCOMPARE(ReadFile(TestHome::path(QStringLiteral("stocklan.mdb"))), expected);
    // No stocklan.mdb.partial may remain in any row, including the no-template row.
    QVERIFY(!QFile::exists(TestHome::path(QStringLiteral("stocklan.mdb.partial"))));
}

void TestStartup::newDatabaseLogsInSilently()
{
    // Both templates are copied under their own names, so start-up makes stocklan.mdb from
    // basestk.ddb, as in templateSteps.
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    QVERIFY(prompts.modalDialogs().isEmpty()); // no login dialog
    QVERIFY(CurrentUser.LoggedIn);
    // datafile holds the path of the database that start-up opened.
    QCOMPARE(main->datafile, TestHome::path(QStringLiteral("stocklan.mdb")));
    // The item list opens maximised, so the frame shows its caption beside the title.
    QMdiSubWindow *items = main->mdiArea()->activeSubWindow();
    QVERIFY(items);
    QVERIFY(items->isMaximized());
    QCOMPARE(main->windowTitle(), QStringLiteral("Stocklane - [Items]"));

    // The new database holds exactly one user, admin with Status 0, and the session's UserKey is
    // that row's PKey.
    RecordSet users;
    OpenQuery(users, QStringLiteral("select * from users"));
    QCOMPARE(users.recordCount(), 1);
    QCOMPARE(users.value(QStringLiteral("UserName")).toString(), QStringLiteral("admin"));
    QCOMPARE(users.value(QStringLiteral("Status")).toInt(), 0);
    QCOMPARE(CurrentUser.UserKey, users.value(QStringLiteral("PKey")).toInt());
}

void TestStartup::itemEditorsOpenInTheMainWindow()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    // An empty request opens a new Material editor as a subwindow of the main window's MDI area,
    // found below by its widget type.
    EditorRequest request;
    OpenEditor(QStringLiteral("Material"), request);
    // openEditors scans the subwindows anew on every call, so it also sees editors that have
    // closed since the last call.
    const auto openEditors = [&main] {
        QList<MaterialEdit *> editors;
        for (QMdiSubWindow *window : main->mdiArea()->subWindowList()) {
            if (auto *editor = qobject_cast<MaterialEdit *>(window->widget()))
                editors << editor;
        }
        return editors;
    };
    QCOMPARE(openEditors().size(), 1);

    // Saved, it closes and hands the new item to the open item list.
    MaterialEdit *editor = openEditors().first();
    QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("txtMaterialName")),
                     QStringLiteral("Saw"));
    prompts.queueAnswer(PromptAnswer::No); // no initial receiving
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // QTRY_VERIFY keeps running the event loop until its timeout, so a close that completes after
    // the click returns is still seen.
    QTRY_VERIFY(openEditors().isEmpty());
    QVERIFY(prompts.allScriptsUsed());
    // The single recorded message is the question that the queued No answered.
    QCOMPARE(prompts.messages().size(), 1);
    RecordSet items;
    OpenQuery(items, QStringLiteral("select MaterialName from Material"));
    // One item row shows that the save reached the database.
    QCOMPARE(items.recordCount(), 1);
}

void TestStartup::vendorButtonPicksACompany()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    // The company is inserted after start-up, so its PKey is read back rather than assumed.
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Company (CompanyName) values ('Acme')")));
    RecordSet companies;
    OpenQuery(companies, QStringLiteral("select PKey from Company where CompanyName='Acme'"));
    const qint32 acme = companies.value(0).toInt();

    OpenEditor(QStringLiteral("Material"), EditorRequest());
    MaterialEdit *editor = nullptr;
    for (QMdiSubWindow *window : main->mdiArea()->subWindowList()) {
        if (auto *found = qobject_cast<MaterialEdit *>(window->widget()))
            editor = found;
    }
    QVERIFY(editor);
    auto *vendorButton = editor->findChild<QAbstractButton *>(QStringLiteral("cmdVendor"));
    QVERIFY(vendorButton);
    QVERIFY(vendorButton->isEnabled());

    // The picker opens on the companies with no vendor chosen; its choice
    // becomes the item's vendor.
    QString pickedKind;
    qint32 offeredKey = -1;
    // The callback receives the picker before it runs. It records the picker's pbRegim and
    // pbTekKey, sets pbTekKey to the new company and reports Accepted, as if a user had chosen
    // that company.
    prompts.queueModal([&](QDialog &dialog) {
        auto *picker = qobject_cast<PersonListM *>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        pickedKind = picker->pbRegim;
        offeredKey = picker->pbTekKey;
        picker->pbTekKey = acme;
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(vendorButton, Qt::LeftButton);
    QVERIFY(prompts.allScriptsUsed());
    QCOMPARE(pickedKind, QStringLiteral("Company"));
    QCOMPARE(offeredKey, 0);
    // The editor shows the chosen company's name for the key the picker returned.
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("txtVendor"))->text(), QStringLiteral("Acme"));
}

void TestStartup::listDialogsAreInstalled()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);

    QStringList movementInputs;
    // The callback copies the movement dialog's inputs and rejects it, so the test sees what
    // RunMovementDialog passed on without changing any data.
    prompts.queueModal([&](QDialog &dialog) {
        auto *movement = qobject_cast<frmMatAction *>(&dialog);
        if (movement)
            movementInputs << movement->pbRegim
                           << QStringLiteral("%1 %2 %3 %4 %5")
                                  .arg(movement->pbActKey)
                                  .arg(movement->pbMatKey)
                                  .arg(movement->pbLocation)
                                  .arg(movement->pbLocationTo)
                                  .arg(movement->pbVendor);
        return int(QDialog::Rejected);
    });
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (PKey,MaterialName) values (7,'Drill')")));
    // The expected string lists the values in the order the callback prints them: pbActKey 0,
    // pbMatKey 7, pbLocation 3, pbLocationTo 5 and pbVendor 0.
    MovementDialogRequest movement{QStringLiteral("Transfer"), 0, 7, 3, 5, 0};
    // A rejected dialog makes RunMovementDialog return false.
    QVERIFY(!RunMovementDialog(movement));
    QCOMPARE(movementInputs, (QStringList{QStringLiteral("Transfer"), QStringLiteral("0 7 3 5 0")}));

    qint32 locationKey = -1;
    prompts.queueModal([&](QDialog &dialog) {
        if (auto *location = qobject_cast<frmLocation *>(&dialog))
            locationKey = location->tekKey;
        return int(QDialog::Rejected);
    });
    // A Location request with key 4 and no search must reach the dialog with 4 as tekKey, and the
    // rejection gives a false pbOk.
    QVERIFY(!RunCatalogueDialog({QStringLiteral("Location"), 4, false, QString()}).pbOk);
    QCOMPARE(locationKey, 4);

    QString shownText;
    prompts.queueModal([&](QDialog &dialog) {
        auto *search = qobject_cast<frmNew *>(&dialog);
        if (!search || !search->pbSearch)
            return int(QDialog::Rejected);
        auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("txtName"));
        shownText = text->text();
        // Blanks typed around the name must be trimmed away in the outcome's pbName.
        text->setText(QStringLiteral("  drill "));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
        // dialog.result() passes on what clicking OK set, so the outcome's pbOk comes from the
        // dialog itself.
        return dialog.result();
    });
    const CatalogueDialogOutcome found =
        RunCatalogueDialog({QStringLiteral("Location"), 0, true, QStringLiteral("saw")});
    QCOMPARE(shownText, QStringLiteral("saw"));
    QVERIFY(found.pbOk);
    QCOMPARE(found.pbName, QStringLiteral("drill"));
}

namespace {

// The names in column 1 of an open list window's records.
QStringList ListedNames(const QString &kind)
{
    QStringList names;
    PersonListF *list = PersonListF::openWindowOfKind(kind);
    // "<no list>" is returned when no window of that kind is open, so callers can tell that apart
    // from an empty list.
    if (!list)
        return {QStringLiteral("<no list>")};
    for (int row = 1; row <= list->grid()->dataRowCount(); ++row) {
        if (list->grid()->rowKey(row) != 0) // not the blank row of an empty node
            names << list->grid()->cellText(row, 1);
    }
    return names;
}

} // namespace

void TestStartup::restoreOntoTheCurrentDatabaseReloadsTheLists()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    // Rows are inserted before the backup and then deleted and replaced, so the current lists
    // differ from the archive.
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (MaterialName) values ('Backed up')")));
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Company (CompanyName,FullName,Categories,Parent) "
                                            "values ('Old Vendor','Old Vendor',0,0)")));
    const QString archive = TestHome::path(QStringLiteral("backup.zip"));
    QVERIFY(BackupDatabase(main->datafile, archive) == BackupResult::Written);
    QVERIFY(ExecuteStatement(QStringLiteral("delete from Material")));
    QVERIFY(ExecuteStatement(QStringLiteral("delete from Company")));
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (MaterialName) values ('Since then')")));
    // A company list is opened and the item list refreshed, so both show the changed database
    // before the restore.
    main->openListWindow(QStringLiteral("Company"));
    PersonListF::openWindowOfKind(QStringLiteral("Material"))->RefereshGrid();
    QCOMPARE(ListedNames(QStringLiteral("Material")), QStringList{QStringLiteral("Since then")});
    QCOMPARE(ListedNames(QStringLiteral("Company")), QStringList{});

    // Restored onto the database in use, every open list shows its records.
    prompts.queueFileName(archive);
    prompts.queueFileName(main->datafile);
    prompts.queueAnswer(PromptAnswer::Yes);
    main->findChild<QAction *>(QStringLiteral("mnuRestore"))->trigger();
    QVERIFY(prompts.allScriptsUsed());
    QCOMPARE(prompts.messageTexts().last(), archive + " Restored Successfully to " + main->datafile);
    // The lists show the archive's records without the test refreshing them, so the restore
    // reloaded every open list.
    QCOMPARE(ListedNames(QStringLiteral("Material")), QStringList{QStringLiteral("Backed up")});
    QCOMPARE(ListedNames(QStringLiteral("Company")), QStringList{QStringLiteral("Old Vendor")});
}

void TestStartup::openSwitchesInPlaceAndAsksForTheLogin_data()
{
    QTest::addColumn<bool>("logIn"); // false: the login dialog is cancelled
    QTest::newRow("logged in") << true;
    QTest::newRow("login cancelled") << false;
}

void TestStartup::openSwitchesInPlaceAndAsksForTheLogin()
{
    QFETCH(bool, logIn);
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (MaterialName) values ('Old stock')")));
    PersonListF::openWindowOfKind(QStringLiteral("Material"))->RefereshGrid();
    QCOMPARE(ListedNames(QStringLiteral("Material")), QStringList{QStringLiteral("Old stock")});

    // Another database whose administrator has a password.
    const QString other = TestHome::copyTemplate(QStringLiteral("other.mdb"), QStringLiteral("stocklan.ddb"));
    const QString started = ConnectionString();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), other, QString(), QString(), QString()));
    QVERIFY(ExecuteStatement(
        QStringLiteral("insert into users (UserName,UPassword,Status) values ('admin','Secret',0)")));
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (MaterialName) values ('New stock')")));
    SetConnectionString(started);

    prompts.queueFileName(other);
    prompts.queueModal([logIn](QDialog &dialog) {
        if (!logIn)
            return int(QDialog::Rejected);
        dialog.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(QStringLiteral("admin"));
        dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("Secret"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return dialog.result();
    });
    // The file queue answers Open's file choice. The modal callback then either fills in and
    // accepts the login dialog or rejects it.
    main->findChild<QAction *>(QStringLiteral("mnuOpen"))->trigger();

    QVERIFY(prompts.allScriptsUsed());
    // Only the login dialog ran, and no message appeared.
    QCOMPARE(prompts.modalDialogs(), QStringList{QStringLiteral("frmLogin")});
    QCOMPARE(prompts.messageTexts(), QStringList{});
    // The program goes on, on the chosen database.
    QVERIFY(main->isVisible());
    QCOMPARE(main->datafile, other);
    QCOMPARE(CurrentUser.LoggedIn, logIn);
    // The login dialog had the focus: the workspace's current window counts.
    QMdiSubWindow *items = main->mdiArea()->currentSubWindow();
    if (logIn) {
        QVERIFY(items);
        QCOMPARE(items->widget()->objectName(), QStringLiteral("PersonListF"));
        QVERIFY(items->isVisible());
        QVERIFY(items->isMaximized());
        // The item list shows the other database's record, so it was reloaded after the switch.
        QCOMPARE(ListedNames(QStringLiteral("Material")), QStringList{QStringLiteral("New stock")});
    } else {
        // Nobody logged in: no list shows the old database's records.
        QVERIFY(!items || !items->isVisible());
        QCOMPARE(ListedNames(QStringLiteral("Material")), QStringList{QStringLiteral("<no list>")});
    }
}

void TestStartup::setPasswordSaysWhatHappened()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    QAction *setPassword = main->findChild<QAction *>(QStringLiteral("mnuSetPassword"));

    // A cancelled dialog leaves the status bar empty.
    prompts.queueModalResult(QDialog::Rejected);
    setPassword->trigger();
    QCOMPARE(main->statusBar()->currentMessage(), QString());

    // Only the two new-password boxes are filled. The silently created admin has no password, so
    // no old one is needed.
    prompts.queueModal([](QDialog &dialog) {
        for (const char *box : {"txtPassword", "txtPasswordC"})
            dialog.findChild<QLineEdit *>(QString::fromLatin1(box))->setText(QStringLiteral("Secret"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
        return dialog.result();
    });
    setPassword->trigger();
    QVERIFY(prompts.allScriptsUsed());
    QCOMPARE(prompts.messageTexts(), QStringList{});
    QCOMPARE(main->statusBar()->currentMessage(), QStringLiteral("Password changed."));
}

void TestStartup::menuKeys_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Open") << "mnuOpen" << QKeySequence(QKeySequence::Open);
    QTest::newRow("Exit") << "mnuExit" << QKeySequence(QKeySequence::Quit);
    QTest::newRow("Contents") << "mnuContents" << QKeySequence(QKeySequence::HelpContents);
}

void TestStartup::menuKeys()
{
    QFETCH(QString, entry);
    QFETCH(QKeySequence, key);
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    // A list window is opened so that its own actions take part in the check below.
    main->openListWindow(QStringLiteral("Company"));
    // The menu shows the key beside the entry.
    QCOMPARE(main->findChild<QAction *>(entry)->shortcut(), key);

    // No two entries or commands that one key can reach share it: a key of
    // the menus reaches every window, a list window's key its own window.
    QList<std::pair<const QObject *, const QAction *>> reachable; // nullptr: the whole main window
    for (const QAction *menu : main->menuBar()->actions()) {
        for (const QAction *action : menu->menu()->actions()) {
            if (action->shortcutContext() != Qt::WidgetShortcut) // a key shown, answered elsewhere
                reachable.append({nullptr, action});
        }
    }
    for (const QAction *action : main->actions())
        reachable.append({nullptr, action});
    for (const PersonListF *list : main->findChildren<PersonListF *>()) {
        for (const QAction *action : list->actions())
            reachable.append({list, action});
    }
    // More than eight entries guards against loops that found no actions, which would let the
    // check pass without testing anything.
    QVERIFY(reachable.size() > 8);
    for (qsizetype first = 0; first < reachable.size(); ++first) {
        for (qsizetype second = first + 1; second < reachable.size(); ++second) {
            const auto [firstWindow, firstAction] = reachable[first];
            const auto [secondWindow, secondAction] = reachable[second];
            // Two actions of different list windows may share a key. Every pair involving the main
            // window (nullptr), or two actions of the same window, must not.
            if (firstWindow && secondWindow && firstWindow != secondWindow)
                continue;
            for (const QKeySequence &shortcut : firstAction->shortcuts()) {
                QVERIFY2(!secondAction->shortcuts().contains(shortcut),
                         qPrintable(shortcut.toString() + ": " + firstAction->objectName() + ", " +
                                    secondAction->objectName()));
            }
        }
    }
}

void TestStartup::closeKeyClosesTheListWindow()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    main->openListWindow(QStringLiteral("Company"));
    PersonListF *companies = PersonListF::openWindowOfKind(QStringLiteral("Company"));
    QVERIFY(companies);
    // The main window has to be active for the key to reach the grid. qWaitForWindowActive waits
    // for that, and the focus check confirms the grid has the focus.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    companies->grid()->setFocus();
    QCOMPARE(QApplication::focusWidget(), companies->grid());
    // The standard Close key must close only the list window; the main window and the item list
    // stay visible.
    QTest::keySequence(companies->grid(), QKeySequence(QKeySequence::Close));
    QVERIFY(!companies->isVisible());
    QVERIFY(main->isVisible());
    QVERIFY(PersonListF::openWindowOfKind(QStringLiteral("Material"))->isVisible());
}

void TestStartup::missingDatabaseRunsNew_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("New accepted") << true;
    QTest::newRow("New cancelled") << false;
}

void TestStartup::missingDatabaseRunsNew()
{
    QFETCH(bool, accept);
    TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    const QString missing = TestHome::path(QStringLiteral("gone/missing.mdb"));
    // The settings name a database in a folder that does not exist, so start-up cannot open it and
    // asks for a new database instead.
    QVERIFY(
        WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("Database"), missing));
    ScriptedPrompts prompts;
    const QString chosen = TestHome::path(QStringLiteral("new.mdb"));
    // An empty name stands for cancelling the file dialog.
    prompts.queueFileName(accept ? chosen : QString());
    // Start-up makes stocklan.mdb from the template, but the settings name another file.
    std::unique_ptr<MainForm1> main(StartStocklane());
    QCOMPARE(prompts.fileRequests().size(), 1);
    QCOMPARE(prompts.fileRequests().first().request.title, QStringLiteral("Create new database"));
    if (accept) {
        QVERIFY(main);
        QCOMPARE(main->datafile, chosen);
        QCOMPARE(MainSetting(QStringLiteral("Database")), chosen); // stored quoted, read without quotes
        QVERIFY(ReadFile(SettingsFilePath()).contains("Database='" + chosen.toUtf8() + "'"));
        QVERIFY(CurrentUser.LoggedIn);
        QVERIFY(prompts.modalDialogs().isEmpty());
    } else {
        QVERIFY(!main); // the login fails, and the login dialog is cancelled
        QCOMPARE(prompts.modalDialogs(), QStringList{QStringLiteral("frmLogin")});
        // A cancelled request creates no file at the missing path.
        QVERIFY(!QFile::exists(missing));
    }
}

void TestStartup::closingRules_data()
{
    QTest::addColumn<int>("state"); // 0 normal, 1 minimised, 2 maximised, 3 File > Exit
    QTest::addColumn<QString>("windowState");
    QTest::addColumn<bool>("placementWritten");
    QTest::newRow("normal") << 0 << "0" << true;
    QTest::newRow("maximised") << 2 << "2" << false;
    QTest::newRow("minimised") << 1 << "<missing>" << false;
    QTest::newRow("File > Exit") << 3 << "<missing>" << false;
}

void TestStartup::closingRules()
{
    QFETCH(int, state);
    QFETCH(QString, windowState);
    QFETCH(bool, placementWritten);
    TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    // Built from LoggedInServices and loaded directly, without going through StartStocklane.
    MainForm1 main(LoggedInServices());
    QVERIFY(main.load());
    main.show();
    main.move(30, 40);
    main.resize(480, 320);
    if (state == 1)
        main.setWindowState(Qt::WindowMinimized);
    else if (state == 2)
        main.setWindowState(Qt::WindowMaximized);
    // The settings file is removed after load, so only what closing writes is read back.
    QFile::remove(SettingsFilePath());
    // LoggedIn is cleared before closing. The normal row expects it set again afterwards, with
    // UserKey still 0.
    CurrentUser.LoggedIn = false;

    if (state == 3)
        main.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    else
        main.close();

    QCOMPARE(MainSetting(QStringLiteral("WindowState")), windowState);
    if (placementWritten) {
        // Placement is stored in twips, 1,440 per inch. At 96 DPI a left edge of 30 px gives 30 ×
        // 1440 / 96 = 450.
        QCOMPARE(MainSetting(QStringLiteral("MainLeft")).toDouble(), 30 * 1440.0 / main.logicalDpiX());
        QCOMPARE(MainSetting(QStringLiteral("MainWidth")).toDouble(), 480 * 1440.0 / main.logicalDpiX());
        QVERIFY(CurrentUser.LoggedIn); // the closing work may still reach the database
        QCOMPARE(CurrentUser.UserKey, 0);
    } else {
        QCOMPARE(MainSetting(QStringLiteral("MainTop")), QStringLiteral("<missing>"));
        QCOMPARE(MainSetting(QStringLiteral("MainWidth")), QStringLiteral("<missing>"));
    }
    // File > Exit leaves no settings file at all, so nothing was written.
    if (state == 3)
        QVERIFY(!QFile::exists(SettingsFilePath()));
}

void TestStartup::placementWithGarbageValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("beyond single precision") << "1e999";
    QTest::newRow("not a number") << "nan";
    QTest::newRow("infinite") << "inf";
    QTest::newRow("minus infinite") << "-inf";
    QTest::newRow("beyond any screen") << "1e30";
}

void TestStartup::placementWithGarbageValues()
{
    QFETCH(QString, value);
    TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    const QString file = SettingsFilePath();
    // Each row puts one unusable value into three of the four placement keys, and only MainHeight
    // gets a valid value.
    for (const char *key : {"MainTop", "MainLeft", "MainWidth"})
        WriteSetting(file, QStringLiteral("ProjectMain"), QString::fromLatin1(key), value);
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainHeight"), QStringLiteral("1440"));
    // x is not a valid window state, so the window must not come up maximised.
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("WindowState"), QStringLiteral("x"));
    MainForm1 main(LoggedInServices());
    QVERIFY(main.load());
    QCOMPARE(main.pos(), QPoint(0, 0));
    // The unusable values fall back to position 0,0 and a width of 10,000 twips. At 96 DPI that is
    // 10000 × 96 / 1440 ≈ 666.7, rounded to 667 px.
    QCOMPARE(main.width(), qRound(10000 * main.logicalDpiX() / 1440.0)); // the default width
    QCOMPARE(main.height(), main.logicalDpiY());                         // one inch
    QVERIFY(!main.isMaximized());
}

void TestStartup::placementRoundTripDoesNotCreep()
{
    // The platform draws a frame around the window, so its outer and inner
    // positions differ; closing must store what the next load restores. The
    // values are whole pixels at the headless screen's 96 DPI.
    TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    const QStringList keys = {"MainTop", "MainLeft", "MainHeight", "MainWidth"};
    // At 96 DPI these are 40, 60, 300 and 500 px, all whole pixels.
    const QStringList stored = {"600", "900", "4500", "7500"};
    for (int i = 0; i < keys.size(); ++i)
        WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), keys[i], stored[i]);
    // Two rounds: the second starts from what the first closing wrote, so any creep caused by the
    // frame would show up there.
    for (int start = 1; start <= 2; ++start) {
        MainForm1 main(LoggedInServices());
        QVERIFY(main.load());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.geometry().topLeft() != main.pos()); // a frame is there
        main.close();
        QStringList now;
        for (const QString &key : keys)
            now << MainSetting(key);
        // Each round must write back exactly the four strings it started from.
        QCOMPARE(now, stored);
    }
}

void TestStartup::programKeepsThePlacementOfANormalWindow_data()
{
    QTest::addColumn<int>("state"); // 0 normal, 1 minimised, 2 maximised
    QTest::addColumn<QString>("windowState");
    QTest::newRow("normal") << 0 << "0";
    QTest::newRow("maximised") << 2 << "2";
    QTest::newRow("minimised") << 1 << "<missing>";
}

void TestStartup::programKeepsThePlacementOfANormalWindow()
{
    // The whole program: closing the main window closes the item list, which
    // ends the program before the main window's own unload step. Under a
    // window manager (tools/run-under-wm.sh) the frame, the placement and the
    // state changes are the window manager's.
    QFETCH(int, state);
    QFETCH(QString, windowState);
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    const QStringList keys = {"MainTop", "MainLeft", "MainHeight", "MainWidth"};
    // At 96 DPI these are a top of 100, a left of 120, a height of 400 and a width of 600 px.
    const QStringList stored = {"1500", "1800", "6000", "9000"};
    for (int i = 0; i < keys.size(); ++i)
        WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), keys[i], stored[i]);
    const auto storedPlacement = [&keys] {
        QStringList values;
        for (const QString &key : keys)
            values << MainSetting(key);
        return values;
    };
    // placement pairs pos(), the outer corner including the frame, with the inner size, which is
    // the combination the stored values must match.
    const auto placement = [](const MainForm1 &main) { return QRect(main.pos(), main.size()); };
    ScriptedPrompts prompts;
    QRect moved;
    // The inner block destroys the first main window before the settings are read, so everything
    // its closing writes is in the file.
    int dpi = 0;
    {
        std::unique_ptr<MainForm1> main(StartStocklane());
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        dpi = main->logicalDpiX();
        // The user moves the window and makes it larger.
        moved = QRect(placement(*main).topLeft() + QPoint(40, 30), main->size() + QSize(120, 80));
        main->move(moved.topLeft());
        main->resize(moved.size());
        // QTRY_COMPARE waits because a window manager may apply the move and resize later.
        QTRY_COMPARE(placement(*main), moved);
        if (state == 2) {
            main->showMaximized();
            QTRY_VERIFY(main->isMaximized());
        } else if (state == 1) {
            main->showMinimized();
            QTRY_VERIFY(main->isMinimized());
        }
        main->close();
        QVERIFY(!main->isVisible());
    }
    QCOMPARE(MainSetting(QStringLiteral("WindowState")), windowState);
    // Closing while minimised or maximised leaves the stored placement as it was.
    if (state != 0) {
        QCOMPARE(storedPlacement(), stored);
        return;
    }
    // For example, 140 px at 96 DPI is 140 × 1440 / 96 = 2100 twips.
    const auto twips = [dpi](int pixels) { return pixels * 1440.0 / dpi; };
    QCOMPARE(MainSetting(QStringLiteral("MainLeft")).toDouble(), twips(moved.x()));
    QCOMPARE(MainSetting(QStringLiteral("MainTop")).toDouble(), twips(moved.y()));
    QCOMPARE(MainSetting(QStringLiteral("MainWidth")).toDouble(), twips(moved.width()));
    QCOMPARE(MainSetting(QStringLiteral("MainHeight")).toDouble(), twips(moved.height()));

    // The next start comes back where the user left it.
    std::unique_ptr<MainForm1> again(StartStocklane());
    QVERIFY(again);
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    QTRY_COMPARE(placement(*again), moved);
}

void TestStartup::startupPlacesBeforeFirstShow()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    const QString file = SettingsFilePath();
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainTop"), QStringLiteral("600"));
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainLeft"), QStringLiteral("900"));
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainWidth"), QStringLiteral("7500"));
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainHeight"), QStringLiteral("4500"));

    // Where the main window stands when it is shown for the first time.
    struct FirstShow : QObject
    {
        // Set only on the first Show event; later Show events keep the first placement.
        std::optional<QRect> placement;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *main = qobject_cast<MainForm1 *>(watched);
            if (main && event->type() == QEvent::Show && !placement)
                placement = QRect(main->pos(), main->size());
            // Returning false passes every event on unchanged.
            return false;
        }
    } firstShow;
    // The filter is installed on the application so it catches the main window's Show event before
    // StartStocklane returns. It is removed right after.
    qApp->installEventFilter(&firstShow);
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    qApp->removeEventFilter(&firstShow);
    QVERIFY(main);
    QVERIFY(firstShow.placement);
    const auto pixels = [&main](double twips) { return qRound(twips * main->logicalDpiX() / 1440.0); };
    // The rectangle is built as left, top, width and height from MainLeft, MainTop, MainWidth and
    // MainHeight. For example, 900 twips at 96 DPI is 60 px.
    QCOMPARE(*firstShow.placement, QRect(pixels(900), pixels(600), pixels(7500), pixels(4500)));
}

void TestStartup::listWindowsOpenOncePerKind()
{
    TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    QStringList created;
    MainFormServices services = LoggedInServices();
    bool withWindows = false;
    // Records every kind that is requested and returns nullptr until withWindows is set, so load()
    // can open no list window.
    services.createListWindow = [&](const QString &kind) -> QWidget * {
        created << kind;
        return withWindows ? new QWidget : nullptr;
    };
    services.requireLogin = [] { return CurrentUser.LoggedIn; };
    MainForm1 main(std::move(services));
    QVERIFY(main.load());
    QVERIFY(main.mdiArea()->subWindowList().isEmpty()); // no list window to open yet

    withWindows = true;
    created.clear();
    // Choosing Company twice asks for only one window: the second choice reuses the open one
    // instead of calling createListWindow again.
    main.findChild<QAction *>(QStringLiteral("mnuCompany"))->trigger();
    main.findChild<QAction *>(QStringLiteral("mnuCompany"))->trigger();
    QCOMPARE(created, QStringList{QStringLiteral("Company")});
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

    CurrentUser.LoggedIn = false; // the login guard refuses
    main.findChild<QAction *>(QStringLiteral("mnuMaterials"))->trigger();
    // While requireLogin returns false, mnuMaterials adds no window.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
}

void TestStartup::activeButtonMarksOneButton()
{
    MainForm1 main(LoggedInServices());
    auto *company = main.findChild<QToolButton *>(QStringLiteral("cmdCompany"));
    auto *items = main.findChild<QToolButton *>(QStringLiteral("cmdMaterial"));
    QVERIFY(company && items);
    QCOMPARE(items->text(), QStringLiteral("Materials"));
    // ActiveButton colours the given button and takes the colour back from the one marked before
    // it.
    main.ActiveButton(company);
    // 14810821, the program's "green".
    QCOMPARE(company->palette().color(QPalette::Button), QColor(197, 254, 225));
    main.ActiveButton(items);
    QCOMPARE(items->palette().color(QPalette::Button), QColor(197, 254, 225));
    QVERIFY(company->palette().color(QPalette::Button) != QColor(197, 254, 225));
}

void TestStartup::aboutBox()
{
    MainForm1 main(LoggedInServices());
    ScriptedPrompts prompts;
    QStringList shownWhileOpen;
    QString title;
    QString version;
    // All checks run inside the callback while the box is open. OK then closes the box, and its
    // result is returned.
    prompts.queueModal([&](QDialog &dialog) {
        auto *about = qobject_cast<frmAbout *>(&dialog);
        if (!about)
            return int(QDialog::Rejected);
        title = about->windowTitle();
        version = about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
        // Chosen again while the box is open: still one box.
        main.findChild<QAction *>(QStringLiteral("mnuAbout"))->trigger();
        for (frmAbout *box : main.findChildren<frmAbout *>())
            shownWhileOpen << box->objectName();

        // With no system information program on the path, the box says so.
        const QByteArray path = qgetenv("PATH");
        // PATH points at the test folder only for the click and is restored right after it.
        qputenv("PATH", TestHome::folder().toUtf8());
        QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
        qputenv("PATH", path);
        QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return about->result();
    });
    main.findChild<QAction *>(QStringLiteral("mnuAbout"))->trigger();

    QCOMPARE(prompts.modalDialogs(), QStringList{QStringLiteral("frmAbout")});
    QCOMPARE(title, QStringLiteral("About Stocklane"));
    QCOMPARE(version, QStringLiteral("Version ") + QStringLiteral(STOCKLANE_TEST_VERSION));
    QCOMPARE(shownWhileOpen, QStringList{QStringLiteral("frmAbout")});
    QCOMPARE(prompts.messageTexts(),
             QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    // No frmAbout remains as a child after OK, so the box is not kept for reuse.
    QVERIFY(main.findChildren<frmAbout *>().isEmpty()); // closed with OK
}

void TestStartup::helpOpensTopicOfActiveWindow()
{
    QList<QUrl> opened;
    // The URL opener is replaced so that any attempt to open a browser is recorded instead of run.
    // It is reset to nullptr at the end.
    SetUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    MainFormServices services = LoggedInServices();
    services.createListWindow = [](const QString &) {
        auto *list = new QWidget;
        // Every list window made here carries help topic 1017, which the help viewer must show
        // once a list is active.
        list->setProperty("helpTopic", 1017);
        return list;
    };
    MainForm1 main(std::move(services));
    QDir().mkpath(TestHome::path(QStringLiteral("help")));
    // An empty index page gives the viewer a local file to load.
    WriteFile(TestHome::path(QStringLiteral("help/index.html")), "<html></html>");
    // F1, pressed before any list is open, opens the page at fragment 1000.
    QTest::keyClick(&main, Qt::Key_F1);
    HelpViewer *help = HelpViewer::existing();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->browser()->source().fragment(), QStringLiteral("1000"));
    QCOMPARE(help->browser()->source().toLocalFile(), TestHome::path(QStringLiteral("help/index.html")));

    main.openListWindow(QStringLiteral("Material"));
    main.findChild<QAction *>(QStringLiteral("mnuContents"))->trigger();
    // The same viewer is reused rather than a second one being opened.
    QCOMPARE(HelpViewer::existing(), help);
    QCOMPARE(help->browser()->source().fragment(), QStringLiteral("1017"));
    QVERIFY(opened.isEmpty()); // the help needs no web browser
    help->close();
    SetUrlOpener(nullptr);
    QFile::remove(TestHome::path(QStringLiteral("help/index.html")));
}

void TestStartup::reminderTimerNeverFires()
{
    MainForm1 main(LoggedInServices());
    ReminderTimer *timer = main.reminderTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("LongTimer1"));
    // With a period of 0, ticking through each minute of a day, 0 to 1439, must emit no reminder.
    QCOMPARE(timer->period(), 0);
    int reminders = 0;
    connect(timer, &ReminderTimer::reminder, this, [&reminders] { ++reminders; });
    for (int minute = 0; minute < 24 * 60; ++minute)
        timer->tick(minute);
    QCOMPARE(reminders, 0);
}

void TestStartup::listWindowPlacement_data()
{
    QTest::addColumn<int>("areaWidthPixels"); // 0: as wide as the main window makes it
    QTest::addColumn<bool>("listTakesInnerWidth");
    QTest::newRow("wide main window") << 0 << true;
    // An area 8 px wide has at most 8 × 1440 / 96 = 120 twips inside it at 96 DPI, within the
    // 150-twip limit.
    QTest::newRow("inner width of 150 twips or less") << 8 << false;
}

void TestStartup::listWindowPlacement()
{
    QFETCH(int, areaWidthPixels);
    QFETCH(bool, listTakesInnerWidth);
    MainFormServices services = LoggedInServices();
    services.createListWindow = [](const QString &) { return new QWidget; };
    MainForm1 main(std::move(services));
    main.resize(600, 400);
    if (areaWidthPixels > 0)
        main.mdiArea()->setFixedWidth(areaWidthPixels);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    main.openListWindow(QStringLiteral("Company"));
    QMdiSubWindow *list = main.mdiArea()->subWindowList().value(0);
    QVERIFY(list);
    // The viewport width is the space inside the MDI area's frame, and the list is fitted to that
    // width.
    const int inner = main.mdiArea()->viewport()->width();
    const double innerTwips = inner * 1440.0 / main.logicalDpiX();
    if (listTakesInnerWidth) {
        QVERIFY(innerTwips > 150);
        // The list is the inner width less 100 twips, converted back to pixels. For example, 580
        // px at 96 DPI is 8700 twips; less 100 gives 8600, and back in pixels 573.3 rounds to 573.
        QCOMPARE(list->width(), qRound((innerTwips - 100) * main.logicalDpiX() / 1440.0));
        // Its corner stands 10 twips from the left and from the top, converted with each axis's
        // own DPI.
        QCOMPARE(list->pos(),
                 QPoint(qRound(10 * main.logicalDpiX() / 1440.0), qRound(10 * main.logicalDpiY() / 1440.0)));
    } else {
        QVERIFY(innerTwips <= 150);
        // At 150 twips or less the inner-width rule is not applied, so the list width differs from
        // it.
        QVERIFY(list->width() != qRound((innerTwips - 100) * main.logicalDpiX() / 1440.0));
    }
}

// Creates the QApplication that the main windows and dialogs need, then runs every slot of
// TestStartup.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
