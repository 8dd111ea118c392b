/*
 * Exercises login through Qt Test: password hashing, TryLogin, the login dialog, RequireLogin,
 * StartupLogin and the data layer's login hook. initTestCase seeds a copied users database once
 * with four users. Before each test, init resets the current user, deletes the settings file,
 * points back at that database and installs a fresh ScriptedPrompts, which records messages and
 * modal dialogs and answers them from scripts instead of showing them. Tests that call
 * freshDatabase switch to an empty copy for that test only, because the next init switches back.
 * Table-driven tests take their rows from the matching _data slot.
 */
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "TestWidgets.h"
#include "UserTable.h"

#include "access/Login.h"
#include "access/PasswordHash.h"
#include "access/frmLogin.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// "Ab1-" is 4 characters, so 250 repeats make exactly 1,000.
const QString kLongPassword = QStringLiteral("Ab1-").repeated(250); // 1,000 characters

void UseDatabase(const QString &path)
{
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), path, {}, {}, {}));
}

// Returns "<unset>" when no name has been saved; init deletes the settings file, so each test
// starts unset and can tell whether the dialog saved a name.
QString Usn()
{
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                       QStringLiteral("<unset>"));
}

// Fills the shown login dialog and clicks OK.
ScriptedPrompts::ModalHandler LogInWith(const QString &name, const QString &password)
{
    // The handler fills both boxes, clicks OK and returns the dialog's result, which is Accepted
    // only if the login closed it.
    return [name, password](QDialog &dialog) {
        Control<QLineEdit>(dialog, "txtUserName")->setText(name);
        Control<QLineEdit>(dialog, "txtPassword")->setText(password);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        return dialog.result();
    };
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private:
    QString m_usersDatabase; // admin, o'brien and mary ann with hashed passwords, guest without
    // A new instance for each test, so message and dialog lists hold only that test's prompts.
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // The copied template has an empty users table, which newDatabaseGetsAdministrator checks.
    void freshDatabase() { UseDatabase(TestHome::copyTemplate(QStringLiteral("stocklan.mdb"))); }

private slots:
    void initTestCase()
    {
        // The users are added once for the whole run; tryLogin confirms that no attempt changes
        // their number.
        m_usersDatabase = TestHome::copyTemplate(QStringLiteral("users.mdb"));
        UseDatabase(m_usersDatabase);
        UserTable::add(QStringLiteral("admin"), PasswordHash::hash(QStringLiteral("Secret")), 0, 0);
        UserTable::add(QStringLiteral("o'brien"), PasswordHash::hash(QStringLiteral("x y")), 1, 7);
        UserTable::add(QStringLiteral("mary ann"), PasswordHash::hash(kLongPassword), 1, 0);
        // An empty stored value means no password; the rows for guest show that only blank input
        // matches it.
        UserTable::add(QStringLiteral("guest"), QStringLiteral(""), 1, 0);
    }

    void init()
    {
        // Login state must not carry over from one test to the next.
        CurrentUser = CurrentUserRecord{};
        QFile::remove(SettingsFilePath());
        UseDatabase(m_usersDatabase);
        m_prompts = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        m_prompts.reset();
        CurrentUser = CurrentUserRecord{};
    }

    // The first three checks show that hashing trims surrounding blanks (the hash of " Secret "
    // verifies "Secret"), salts each hash, and keeps the case of the password. A password of only
    // blanks is stored as nothing, and nothing matches only blank input.
    void passwordHash()
    {
        const QString first = PasswordHash::hash(QStringLiteral("Secret"));
        const QString second = PasswordHash::hash(QStringLiteral(" Secret "));
        QVERIFY(PasswordHash::isHash(first));
        QVERIFY(first.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(first != second); // salted
        QVERIFY(!first.contains(QLatin1String("Secret")));
        QVERIFY(PasswordHash::verify(second, QStringLiteral("Secret")));
        QVERIFY(!PasswordHash::verify(first, QStringLiteral("secret")));
        QVERIFY(!PasswordHash::isHash(QStringLiteral("Secret")));
        QCOMPARE(PasswordHash::storedForm(QStringLiteral("   ")), QString());
        QVERIFY(PasswordHash::matches(QString(), QStringLiteral("  ")));
        QVERIFY(!PasswordHash::matches(QString(), QStringLiteral("x")));
    }

    // The rules these rows pin down: the name ignores case but not a leading blank, and the
    // password keeps its case and inner blanks but loses surrounding blanks. Status and personKey
    // are checked only on rows that log in, so failing rows carry zeros.
    void tryLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("personKey");

        QTest::newRow("exact") << "admin"
                               << "Secret" << true << 0 << 0;
        QTest::newRow("name in capitals") << "ADMIN"
                                          << "Secret" << true << 0 << 0;
        QTest::newRow("password with blanks around") << "Admin"
                                                     << "  Secret\t " << true << 0 << 0;
        QTest::newRow("password in another case") << "admin"
                                                  << "secret" << false << 0 << 0;
        QTest::newRow("wrong password") << "admin"
                                        << "Secret!" << false << 0 << 0;
        QTest::newRow("empty password") << "admin"
                                        << "" << false << 0 << 0;
        QTest::newRow("blank before the name") << " admin"
                                               << "Secret" << false << 0 << 0;
        QTest::newRow("unknown user") << "nobody"
                                      << "Secret" << false << 0 << 0;
        QTest::newRow("apostrophe in the name") << "O'Brien"
                                                << "x y" << true << 1 << 7;
        QTest::newRow("apostrophe, blank inside the password matters") << "o'brien"
                                                                       << "xy" << false << 0 << 0;
        QTest::newRow("no password, blanks typed") << "guest"
                                                   << "  " << true << 1 << 0;
        QTest::newRow("no password, one typed") << "guest"
                                                << "x" << false << 0 << 0;
        // A name made of quote characters that would change the meaning of an unquoted query must
        // not log anyone in.
        QTest::newRow("injection attempt") << "x' or '1'='1"
                                           << "" << false << 0 << 0;
        QTest::newRow("blank in the name, 1000 characters") << "Mary Ann" << kLongPassword << true << 1 << 0;
        // One character short of the stored 1,000 must fail, so the full length is compared.
        QTest::newRow("999 of the 1000 characters")
            << "mary ann" << kLongPassword.left(999) << false << 0 << 0;
    }

    void tryLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, loggedIn);

        // Starting logged in with an impossible key proves that a failed attempt clears the login
        // rather than leaving it as it was.
        CurrentUser.LoggedIn = true; // a failed check logs out whoever was in
        CurrentUser.UserKey = -5;
        TryLogin(name, password);

        QCOMPARE(CurrentUser.LoggedIn, loggedIn);
        // TryLogin itself shows nothing, even for a wrong password; that message belongs to the
        // dialog.
        QVERIFY(m_prompts->messages().isEmpty());
        if (loggedIn) {
            QFETCH(int, status);
            QFETCH(int, personKey);
            // The lookup uses the name as typed (for example "ADMIN" or "O'Brien"), relying on the
            // column ignoring case.
            RecordSet user = UserTable::named(name);
            QCOMPARE(CurrentUser.UserKey, ToLong(user.value(QStringLiteral("PKey"))));
            QCOMPARE(CurrentUser.Status, status);
            QCOMPARE(CurrentUser.PersonKey, personKey);
        }
        // Four rows means no attempt added or removed a user.
        QCOMPARE(UserTable::count(), 4);
    }

    // On an empty users table, a login as the administrator with a blank password creates "admin"
    // in lower case, with no password, Status 0 and PersonKey 0, and logs in as that row.
    void newDatabaseGetsAdministrator()
    {
        freshDatabase();
        QCOMPARE(UserTable::count(), 0);

        TryLogin(QStringLiteral("ADMIN"), QStringLiteral("  "));
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(UserTable::count(), 1);
        RecordSet admin = UserTable::named(QStringLiteral("admin"));
        QCOMPARE(admin.value(QStringLiteral("UserName")).toString(), QStringLiteral("admin"));
        QCOMPARE(TextOrEmpty(admin.value(QStringLiteral("UPassword"))).toString(), QString());
        QCOMPARE(ToLong(admin.value(QStringLiteral("Status"))), 0);
        QCOMPARE(ToLong(admin.value(QStringLiteral("PersonKey"))), 0);
        QCOMPARE(CurrentUser.UserKey, ToLong(admin.value(QStringLiteral("PKey"))));

        // Only an empty table gets one.
        TryLogin(QStringLiteral("admin"), QStringLiteral("x"));
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(UserTable::count(), 1);
    }

    // A plain-text stored password is compared with surrounding blanks trimmed on both sides, but
    // case still matters. A failed attempt leaves it exactly as stored, and the first success
    // replaces it with a hash of the trimmed text.
    void plainTextPasswordIsReplacedByItsHash()
    {
        freshDatabase();
        UserTable::add(QStringLiteral("clerk"), QStringLiteral("  Plain "));

        TryLogin(QStringLiteral("clerk"), QStringLiteral("plain"));
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(UserTable::storedPassword(QStringLiteral("clerk")), QStringLiteral("  Plain "));

        TryLogin(QStringLiteral("CLERK"), QStringLiteral("Plain"));
        QVERIFY(CurrentUser.LoggedIn);
        const QString stored = UserTable::storedPassword(QStringLiteral("clerk"));
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("Plain")));

        // From now on the hash is checked, and kept.
        TryLogin(QStringLiteral("clerk"), QStringLiteral(" Plain"));
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(UserTable::storedPassword(QStringLiteral("clerk")), stored);
        TryLogin(QStringLiteral("clerk"), QStringLiteral("  Plain "));
        QVERIFY(CurrentUser.LoggedIn);
        TryLogin(QStringLiteral("clerk"), QStringLiteral("plain"));
        QVERIFY(!CurrentUser.LoggedIn);
    }

    // Storing the hash must not block the login: when the update fails, the user still gets in, no
    // message is shown, and the plain text stays until a later login can write.
    void hashIsBestEffortOnUnwritableDatabase()
    {
        freshDatabase();
        UserTable::add(QStringLiteral("clerk"), QStringLiteral("Plain"));
        // Every write to the users table fails, as on a write-protected file
        // (which root could still write).
        QVERIFY(ExecuteStatement(
            QStringLiteral("create trigger refuse before update on users begin "
                           "select raise(abort, 'attempt to write a readonly database'); end")));

        TryLogin(QStringLiteral("clerk"), QStringLiteral("Plain"));
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(m_prompts->messageTexts(), QStringList{});
        QCOMPARE(UserTable::storedPassword(QStringLiteral("clerk")), QStringLiteral("Plain"));

        // Writable again: the next login stores the hash.
        QVERIFY(ExecuteStatement(QStringLiteral("drop trigger refuse")));
        TryLogin(QStringLiteral("clerk"), QStringLiteral("Plain"));
        QVERIFY(CurrentUser.LoggedIn);
        QVERIFY(PasswordHash::isHash(UserTable::storedPassword(QStringLiteral("clerk"))));
    }

    void noCheckWithoutDatabase_data()
    {
        QTest::addColumn<bool>("webMode");
        QTest::newRow("remote mode") << true;
        QTest::newRow("no connection string") << false;
    }

    // In both cases (the Web setting in the settings file, or no connection string), TryLogin logs
    // out silently without running any query.
    void noCheckWithoutDatabase()
    {
        QFETCH(bool, webMode);
        freshDatabase();
        const QString connection = ConnectionString();
        if (webMode)
            WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("Web"),
                         QStringLiteral("1"));
        else
            SetConnectionString(QString());

        CurrentUser.LoggedIn = true;
        TryLogin(QStringLiteral("admin"), QString());
        QVERIFY(!CurrentUser.LoggedIn);
        QVERIFY(m_prompts->messages().isEmpty());

        // Not even the administrator was created: no query ran.
        QFile::remove(SettingsFilePath());
        SetConnectionString(connection);
        QCOMPARE(UserTable::count(), 0);
    }

    void errorsAreShown()
    {
        // A null key after the right password: the user stays logged in.
        freshDatabase();
        // This first login leaves Status at 0, so the later check for 1 proves it was replaced
        // rather than kept.
        TryLogin(QStringLiteral("admin"), QString()); // creates the administrator
        QCOMPARE(CurrentUser.Status, 0);
        UserTable::add(QStringLiteral("odd"), QString());
        QVERIFY(ExecuteStatement(QStringLiteral("update users set Status=null where UserName='odd'")));
        TryLogin(QStringLiteral("odd"), QString());
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(CurrentUser.Status, 1); // not the administrator's status left from before
        // The user stays logged in, but the null read is reported once, titled with the program's
        // name.
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("Invalid use of Null")});
        QCOMPARE(m_prompts->messages().constFirst().title, QStringLiteral("Stocklane"));

        // A file that is no database: the engine's error, and nobody logged in.
        const QString garbage = TestHome::path(QStringLiteral("garbage.mdb"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4,096 bytes of 'x' give a file the engine cannot open as a database; the test expects a
        // second, non-empty message and nobody logged in.
        file.write(QByteArray(4096, 'x'));
        file.close();
        UseDatabase(garbage);
        TryLogin(QStringLiteral("admin"), QString());
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(m_prompts->messages().size(), 2);
        QVERIFY(!m_prompts->messages().at(1).text.isEmpty());
        QCOMPARE(m_prompts->messages().at(1).title, QStringLiteral("Stocklane"));
    }

    void loginDialogShows()
    {
        // With no name saved, the dialog offers "admin"; after a name is saved, the next dialog
        // offers that name. The password box echoes asterisks, and the window has no minimize or
        // maximize button.
        frmLogin first;
        QCOMPARE(first.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(Control<QLineEdit>(first, "txtUserName")->text(), QStringLiteral("admin"));
        QLineEdit *password = Control<QLineEdit>(first, "txtPassword");
        QCOMPARE(password->text(), QString());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, QStringLiteral("abc"));
        QCOMPARE(password->displayText(), QStringLiteral("***"));
        password->clear();
        QCOMPARE(Control<QLabel>(first, "lblUserName")->text(), QStringLiteral("&User Name:"));
        QCOMPARE(Control<QLabel>(first, "lblPassword")->text(), QStringLiteral("&Password:"));
        QPushButton *ok = Control<QPushButton>(first, "cmdOK");
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(Control<QPushButton>(first, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QVERIFY(!(first.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                     QStringLiteral("o'brien"));
        frmLogin second;
        QCOMPARE(Control<QLineEdit>(second, "txtUserName")->text(), QStringLiteral("o'brien"));
    }

    void loginDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("succeeds");

        QTest::newRow("right") << "ADMIN"
                               << " Secret " << true;
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "x y" << true;
        QTest::newRow("wrong password") << "admin"
                                        << "secret" << false;
        QTest::newRow("unknown user") << "nobody"
                                      << "Secret" << false;
    }

    // On success the dialog closes accepted and saves the name exactly as typed. On failure it
    // stays open with a single message, the same for both wrong cases, and puts focus back on the
    // password with its text selected. No name is saved.
    void loginDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, succeeds);

        frmLogin dialog;
        dialog.show();
        QLineEdit *passwordBox = Control<QLineEdit>(dialog, "txtPassword");
        Control<QLineEdit>(dialog, "txtUserName")->setText(name);
        passwordBox->setText(password);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);

        QCOMPARE(dialog.LoginSucceeded, succeeds);
        QCOMPARE(CurrentUser.LoggedIn, succeeds);
        if (succeeds) {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(Usn(), name); // as typed
            QVERIFY(m_prompts->messages().isEmpty());
            return;
        }
        // The same message for an unknown user and a wrong password.
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_prompts->messages().size(), 1);
        const PromptMessage &shown = m_prompts->messages().constFirst();
        QCOMPARE(shown.text, QStringLiteral("Invalid Password, try again!"));
        QCOMPARE(shown.title, QStringLiteral("Login"));
        QCOMPARE(shown.buttons, PromptButtons::Ok);
        QCOMPARE(dialog.focusWidget(), passwordBox);
        QCOMPARE(passwordBox->selectedText(), password);
        QCOMPARE(Usn(), QStringLiteral("<unset>"));
    }

    // Enter in the password box presses OK, the default button, with the offered name "admin".
    void loginDialogEnterPressesOk()
    {
        frmLogin dialog;
        dialog.show();
        QLineEdit *password = Control<QLineEdit>(dialog, "txtPassword");
        password->setText(QStringLiteral("Secret"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(dialog.LoginSucceeded);
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(Usn(), QStringLiteral("admin"));
    }

    void loginDialogCancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }

    // Cancel and Esc both reject without logging in or saving a name.
    void loginDialogCancel()
    {
        QFETCH(bool, escape);
        frmLogin dialog;
        dialog.show();
        Control<QLineEdit>(dialog, "txtPassword")->setText(QStringLiteral("Secret"));
        if (escape)
            QTest::keyClick(Control<QLineEdit>(dialog, "txtPassword"), Qt::Key_Escape);
        else
            QTest::mouseClick(Control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.LoginSucceeded);
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(Usn(), QStringLiteral("<unset>"));
    }

    // RequireLogin shows no dialog when somebody is already in. Otherwise the dialog's outcome is
    // its result: a queued Rejected fails, and the scripted admin login succeeds.
    void requireLogin()
    {
        // Somebody logged in: no dialog.
        CurrentUser.LoggedIn = true;
        QVERIFY(RequireLogin());
        QVERIFY(m_prompts->modalDialogs().isEmpty());

        // Nobody: the dialog, and its outcome counts.
        CurrentUser.LoggedIn = false;
        m_prompts->queueModalResult(QDialog::Rejected);
        QVERIFY(!RequireLogin());
        m_prompts->queueModal(LogInWith(QStringLiteral("admin"), QStringLiteral("Secret")));
        QVERIFY(RequireLogin());
        QCOMPARE(m_prompts->modalDialogs(),
                 (QStringList{QStringLiteral("frmLogin"), QStringLiteral("frmLogin")}));
        QVERIFY(m_prompts->allScriptsUsed());
    }

    // On a database with no users, StartupLogin logs in without a dialog by creating the
    // administrator.
    void startupLoginIsSilentForNewDatabase()
    {
        freshDatabase();
        QVERIFY(StartupLogin());
        QVERIFY(CurrentUser.LoggedIn);
        QVERIFY(m_prompts->modalDialogs().isEmpty());
        QCOMPARE(UserTable::count(), 1);
    }

    void startupLogin_data()
    {
        QTest::addColumn<QString>("storedName"); // per-user store; empty = none, "admin"
        QTest::addColumn<int>("dialog");         // 0 not expected, 1 logs in, 2 cancelled
        QTest::addColumn<bool>("result");
        QTest::newRow("stored user without password") << "Guest" << 0 << true;
        QTest::newRow("admin has a password, logs in") << "" << 1 << true;
        QTest::newRow("admin has a password, cancelled") << "" << 2 << false;
        QTest::newRow("stored user with a password, cancelled") << "o'brien" << 2 << false;
    }

    // A saved user without a password (matched as "Guest" against "guest") is logged in silently.
    // Any other case shows the dialog exactly once, and the result follows what the dialog did.
    // allScriptsUsed confirms that every queued script ran.
    void startupLogin()
    {
        QFETCH(QString, storedName);
        QFETCH(int, dialog);
        QFETCH(bool, result);
        if (!storedName.isEmpty())
            QVERIFY(WriteStoredUserName(storedName));

        if (dialog == 1)
            m_prompts->queueModal(LogInWith(QStringLiteral("admin"), QStringLiteral("Secret")));
        else if (dialog == 2)
            m_prompts->queueModal([](QDialog &shown) {
                QTest::mouseClick(Control<QPushButton>(shown, "cmdCancel"), Qt::LeftButton);
                return shown.result();
            });
        QCOMPARE(StartupLogin(), result);
        QCOMPARE(CurrentUser.LoggedIn, result);
        QCOMPARE(m_prompts->modalDialogs(), dialog ? QStringList{QStringLiteral("frmLogin")} : QStringList());
        QVERIFY(m_prompts->allScriptsUsed());
        // The per-user store is removed after each row, because init does not delete it.
        QFile::remove(UserStorePath());
    }

    void dataLayerAsksForLogin()
    {
        // With the hook installed, a query run while nobody is logged in first shows the login
        // dialog.
        InstallLoginFunction();
        m_prompts->queueModal(LogInWith(QStringLiteral("admin"), QStringLiteral("Secret")));
        RecordSet users;
        OpenQuery(users, QStringLiteral("select * from users"));
        QCOMPARE(m_prompts->modalDialogs(), QStringList{QStringLiteral("frmLogin")});
        QVERIFY(CurrentUser.LoggedIn);
        QVERIFY(users.isOpen());

        // A failing query logs out and asks again.
        m_prompts->queueModalResult(QDialog::Rejected);
        // A failing query logs out and asks again; the second dialog is rejected.
        OpenQuery(users, QStringLiteral("select * from no_such_table"));
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(m_prompts->modalDialogs().size(), 2);
        // The hook is cleared so that it does not outlive this test.
        DataHooks::setLoginFunction({});
    }
};

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
