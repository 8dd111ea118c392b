#include "ScriptedPrompts.h"
#include "StartUp.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "shell/AboutBox.h"
#include "shell/MainForm1.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsFile.h"
#include "shell/StartupFiles.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString MainSetting(const QString &key)
{
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, QStringLiteral("<missing>"));
}

void ClearProgramFolder()
{
    for (const char *name : {"stocklan.mdb", "stocklan.ddb", "basestk.ddb", "stocklan.ini", "new.mdb"})
        QFile::remove(TestHome::path(QString::fromLatin1(name)));
}

MainFormServices LoggedInServices()
{
    MainFormServices services;
    services.silentLogin = [](const QString &) {
        CurrentUser.LoggedIn = true;
        return true;
    };
    return services;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void templateSteps_data();
    void templateSteps();
    void newDatabaseLogsInSilently();
    void missingDatabaseRunsNew_data();
    void missingDatabaseRunsNew();
    void closingRules_data();
    void closingRules();
    void placementWithGarbageValues();
    void listWindowsOpenOncePerKind();
    void activeButtonMarksOneButton();
    void aboutBox();
};

void TestStartup::init()
{
    ClearProgramFolder();
    CloseDatabaseConnections();
    CurrentUser = CurrentUserRecord();
}

void TestStartup::templateSteps_data()
{
    QTest::addColumn<bool>("base");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("working");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("both templates: from basestk") << true << true << false << QByteArray("base");
    QTest::newRow("only stocklan.ddb") << false << true << false << QByteArray("full");
    QTest::newRow("working file kept") << true << true << true << QByteArray("working");
    QTest::newRow("no template") << false << false << false << QByteArray();
}

void TestStartup::templateSteps()
{
    QFETCH(bool, base);
    QFETCH(bool, full);
    QFETCH(bool, working);
    QFETCH(QByteArray, expected);
    if (base)
        WriteFile(TestHome::path(QStringLiteral("basestk.ddb")), "base");
    if (full)
        WriteFile(TestHome::path(QStringLiteral("stocklan.ddb")), "full");
    if (working)
        WriteFile(TestHome::path(QStringLiteral("stocklan.mdb")), "working");
    PrepareWorkingDatabase(TestHome::folder());
    QCOMPARE(ReadFile(TestHome::path(QStringLiteral("stocklan.mdb"))), expected);
    QVERIFY(!QFile::exists(TestHome::path(QStringLiteral("stocklan.mdb.partial"))));
}

void TestStartup::newDatabaseLogsInSilently()
{
    TestHome::copyTemplate(QStringLiteral("basestk.ddb"), QStringLiteral("basestk.ddb"));
    TestHome::copyTemplate(QStringLiteral("stocklan.ddb"), QStringLiteral("stocklan.ddb"));
    ScriptedPrompts prompts;
    std::unique_ptr<MainForm1> main(StartStocklane());
    QVERIFY(main);
    QVERIFY(prompts.modalDialogs().isEmpty()); // no login dialog
    QVERIFY(CurrentUser.LoggedIn);
    QCOMPARE(main->datafile, TestHome::path(QStringLiteral("stocklan.mdb")));
    QCOMPARE(main->windowTitle(), QStringLiteral("Stocklane"));

    RecordSet users;
    OpenQuery(users, QStringLiteral("select * from users"));
    QCOMPARE(users.recordCount(), 1);
    QCOMPARE(users.value(QStringLiteral("UserName")).toString(), QStringLiteral("admin"));
    QCOMPARE(users.value(QStringLiteral("Status")).toInt(), 0);
    QCOMPARE(CurrentUser.UserKey, users.value(QStringLiteral("PKey")).toInt());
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
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("Database"), missing));
    ScriptedPrompts prompts;
    const QString chosen = TestHome::path(QStringLiteral("new.mdb"));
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
    MainForm1 main(LoggedInServices());
    QVERIFY(main.load());
    main.show();
    main.setGeometry(30, 40, 480, 320);
    if (state == 1)
        main.setWindowState(Qt::WindowMinimized);
    else if (state == 2)
        main.setWindowState(Qt::WindowMaximized);
    QFile::remove(SettingsFilePath());
    CurrentUser.LoggedIn = false;

    if (state == 3)
        main.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    else
        main.close();

    QCOMPARE(MainSetting(QStringLiteral("WindowState")), windowState);
    if (placementWritten) {
        QCOMPARE(MainSetting(QStringLiteral("MainLeft")).toDouble(), 30 * 1440.0 / main.logicalDpiX());
        QCOMPARE(MainSetting(QStringLiteral("MainWidth")).toDouble(), 480 * 1440.0 / main.logicalDpiX());
        QVERIFY(CurrentUser.LoggedIn); // the closing work may still reach the database
        QCOMPARE(CurrentUser.UserKey, 0);
    } else {
        QCOMPARE(MainSetting(QStringLiteral("MainTop")), QStringLiteral("<missing>"));
        QCOMPARE(MainSetting(QStringLiteral("MainWidth")), QStringLiteral("<missing>"));
    }
    if (state == 3)
        QVERIFY(!QFile::exists(SettingsFilePath()));
}

void TestStartup::placementWithGarbageValues()
{
    TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    const QString file = SettingsFilePath();
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainTop"), QString());
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainLeft"), QStringLiteral("abc"));
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainWidth"), QStringLiteral("1e999"));
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("MainHeight"), QStringLiteral("1440"));
    WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("WindowState"), QStringLiteral("x"));
    MainForm1 main(LoggedInServices());
    QVERIFY(main.load());
    QCOMPARE(main.pos(), QPoint(0, 0));
    QCOMPARE(main.width(), qRound(10000 * main.logicalDpiX() / 1440.0)); // the default width
    QCOMPARE(main.height(), main.logicalDpiY());                          // one inch
    QVERIFY(!main.isMaximized());
}

void TestStartup::listWindowsOpenOncePerKind()
{
    TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    QStringList created;
    MainFormServices services = LoggedInServices();
    bool withWindows = false;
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
    main.findChild<QAction *>(QStringLiteral("mnuCompany"))->trigger();
    main.findChild<QAction *>(QStringLiteral("mnuCompany"))->trigger();
    QCOMPARE(created, QStringList{QStringLiteral("Company")});
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

    CurrentUser.LoggedIn = false; // the login guard refuses
    main.findChild<QAction *>(QStringLiteral("mnuMaterials"))->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
}

void TestStartup::activeButtonMarksOneButton()
{
    MainForm1 main(LoggedInServices());
    auto *company = main.findChild<QToolButton *>(QStringLiteral("cmdCompany"));
    auto *items = main.findChild<QToolButton *>(QStringLiteral("cmdMaterial"));
    QVERIFY(company && items);
    QCOMPARE(items->text(), QStringLiteral("Materials"));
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
    main.findChild<QAction *>(QStringLiteral("mnuAbout"))->trigger();
    auto *about = main.findChild<frmAbout *>(QStringLiteral("frmAbout"));
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Stocklane"));
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Version ") + QStringLiteral(STOCKLANE_TEST_VERSION));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
