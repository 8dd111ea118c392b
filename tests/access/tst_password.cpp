/*
 * Drives the set-password dialog through its widgets against a freshly seeded user table, then
 * checks what it stores, which messages it shows and where it leaves the focus. init rebuilds the
 * settings file, the user store and the database connection for every test function and data row,
 * seeds four users and logs the administrator in, so each row starts from the same CurrentUser;
 * cleanup resets that global again. Each test fills the four line edits with Fill and presses OK
 * with ClickOk. It then reads back the prompts recorded by ScriptedPrompts, the dialog's pbOk
 * flag, the USN setting and the user rows. LogsIn checks a stored password by a real login while
 * leaving the session untouched.
 */
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "TestWidgets.h"
#include "UserTable.h"

#include "access/Login.h"
#include "access/PasswordHash.h"
#include "access/frmPassword.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The length is 249 × 4 + 4 = 1,000. The string starts and ends with a non-blank, so trimming by
// the dialog cannot shorten it.
const QString kLongPassword =
    QStringLiteral("Zy9 ").repeated(249) + QStringLiteral("Zy9!"); // 1,000 characters

// Returns the value of ProjectMain/USN, or "<unset>" when the key is absent. Because init removes
// the settings file, refuses and cancel can use this default to show that the dialog wrote no
// name.
QString Usn()
{
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                       QStringLiteral("<unset>"));
}

// Holds the four texts typed into the dialog, in the order Fill writes them. It is an aggregate,
// so each test passes a braced list.
struct Typed
{
    QString name, oldPassword, password, confirmation;
};

// Sets each edit's text directly instead of typing it. Outer blanks, empty strings and the
// 1,000-character password therefore reach the dialog exactly as given.
void Fill(frmPassword &dialog, const Typed &typed)
{
    Control<QLineEdit>(dialog, "txtUserName")->setText(typed.name);
    Control<QLineEdit>(dialog, "txtPasswordOld")->setText(typed.oldPassword);
    Control<QLineEdit>(dialog, "txtPassword")->setText(typed.password);
    Control<QLineEdit>(dialog, "txtPasswordC")->setText(typed.confirmation);
}

// Sends a real mouse click, so the button's own clicked handling runs the dialog's OK path, just
// as a user's click would.
void ClickOk(frmPassword &dialog)
{
    QTest::mouseClick(Control<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
}

// Whether the password logs the user in, leaving CurrentUser as it was.
bool LogsIn(const QString &name, const QString &password)
{
    // TryLogin overwrites the global CurrentUser. Copying it first and restoring it afterwards
    // keeps init's admin session for later assertions and for later LogsIn calls in the same row.
    const CurrentUserRecord saved = CurrentUser;
    TryLogin(name, password);
    const bool loggedIn = CurrentUser.LoggedIn;
    CurrentUser = saved;
    return loggedIn;
}

} // namespace

class TestPassword : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup. Answers queued in one row therefore never reach
    // the next, and messages() only holds what the current row produced.
    std::unique_ptr<ScriptedPrompts> m_prompts;

private slots:
    // Each test: admin (Status 0, "Secret"), clerk (Status 1, "Clerk1"),
    // guest without a password and legacy with a plain-text one; admin is logged in.
    void init()
    {
        // Removing both files leaves USN and the stored user name unset in every row, which shows
        // and refuses rely on.
        QFile::remove(SettingsFilePath());
        QFile::remove(UserStorePath());
        // Each row points the connection at a template copy, so user rows added or changed by an
        // earlier row are not seen here.
        SetConnectionString(BuildConnectionString(
            QStringLiteral("1"), TestHome::copyTemplate(QStringLiteral("stocklan.mdb")), {}, {}, {}));
        UserTable::add(QStringLiteral("admin"), PasswordHash::hash(QStringLiteral("Secret")), 0);
        UserTable::add(QStringLiteral("clerk"), PasswordHash::hash(QStringLiteral("Clerk1")), 1);
        // guest has an empty stored password and legacy a plain string that is not a hash. These
        // two cover the no-old-password case and the plain-text comparison.
        UserTable::add(QStringLiteral("guest"), QStringLiteral(""), 1);
        UserTable::add(QStringLiteral("legacy"), QStringLiteral("Old Text"), 1);
        // Cleared before logging in, so a LoggedIn flag left over from elsewhere cannot make the
        // check below pass.
        CurrentUser = CurrentUserRecord{};
        TryLogin(QStringLiteral("admin"), QStringLiteral("Secret"));
        QVERIFY(CurrentUser.LoggedIn);
        m_prompts = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        m_prompts.reset();
        // Resetting the global stops init's admin login, or the clerk login made in refuses, from
        // leaking into the next row.
        CurrentUser = CurrentUserRecord{};
    }

    void shows()
    {
        // No user name is stored yet, so the name box proposes admin, the user init logged in.
        frmPassword first;
        QCOMPARE(first.windowTitle(), QStringLiteral("Set Password"));
        QCOMPARE(Control<QLineEdit>(first, "txtUserName")->text(), QStringLiteral("admin"));
        // Each entry gives a password box, the object name of its label and the caption that label
        // must show.
        const struct
        {
            const char *box, *label, *caption;
        } boxes[] = {{"txtPasswordOld", "lblPasswordOld", "Old password"},
                     {"txtPassword", "lblPassword", "Password"},
                     {"txtPasswordC", "lblPasswordC", "Confirm password"}};
        for (const auto &box : boxes) {
            QLineEdit *edit = Control<QLineEdit>(first, box.box);
            QCOMPARE(edit->text(), QString());
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // Typing two characters and reading displayText shows that each character is masked as
            // one asterisk. The box is then cleared so the dialog keeps its empty state.
            QTest::keyClicks(edit, QStringLiteral("ab"));
            QCOMPARE(edit->displayText(), QStringLiteral("**"));
            edit->clear();
            QCOMPARE(Control<QLabel>(first, box.label)->text(), QLatin1String(box.caption));
        }
        QCOMPARE(Control<QLabel>(first, "lblUserName")->text(), QStringLiteral("User Name"));
        QCOMPARE(Control<QPushButton>(first, "OKButton")->text(), QStringLiteral("OK"));
        QCOMPARE(Control<QPushButton>(first, "CancelButton")->text(), QStringLiteral("Cancel"));

        // The proposed name comes from the per-user store, not from USN.
        QVERIFY(WriteStoredUserName(QStringLiteral("o'neil")));
        // USN is set to a different name, so the assertion below can tell which of the two sources
        // the second dialog used.
        WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                     QStringLiteral("clerk"));
        // A second dialog is needed because the proposed name is read when a dialog is built;
        // first already shows admin.
        frmPassword second;
        QCOMPARE(Control<QLineEdit>(second, "txtUserName")->text(), QStringLiteral("o'neil"));
    }

    void saves_data()
    {
        // storedName is the key the row must end up under, which is the typed name trimmed and
        // lower-cased. For example " Admin " becomes admin and GUEST becomes guest.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("storedName");

        // The old password and the confirmation differ from Secret and New Pass only by outer
        // blanks. This row therefore passes only if both are trimmed before they are compared.
        QTest::newRow("own password, blanks around old and new") << " Admin "
                                                                 << "  Secret "
                                                                 << "New Pass"
                                                                 << " New Pass  "
                                                                 << "admin";
        // admin is logged in but changes clerk's password, giving clerk's own old password.
        QTest::newRow("another user's, with that user's password") << "clerk"
                                                                   << "Clerk1"
                                                                   << "c2"
                                                                   << "c2"
                                                                   << "clerk";
        // guest's stored password is empty, so an empty old box is accepted. The name typed in
        // capitals must still find the lower-case row.
        QTest::newRow("user without a password needs no old one") << "GUEST"
                                                                  << ""
                                                                  << "g"
                                                                  << "g"
                                                                  << "guest";
        // legacy stores Old Text as plain text. Typed exactly, it must count as the correct old
        // password, and the saved value must then become a hash.
        QTest::newRow("plain-text password as the old one") << "legacy"
                                                            << "Old Text"
                                                            << "n"
                                                            << "n"
                                                            << "legacy";
        QTest::newRow("new user, lower case, apostrophe and blank") << "  Mary O'Neil "
                                                                    << ""
                                                                    << "m1"
                                                                    << "m1"
                                                                    << "mary o'neil";
        // No old password is given because the user does not exist yet. The 1,000-character
        // password must survive hashing and logging in whole.
        QTest::newRow("new user, 1000 characters") << "long"
                                                   << "" << kLongPassword << kLongPassword << "long";
    }

    void saves()
    {
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, storedName);
        // isNew is true when no row exists under the stored name before OK, as in the last two
        // rows. In that case the user count must grow by exactly one.
        const int usersBefore = UserTable::count();
        const bool isNew = UserTable::named(storedName).eof();

        frmPassword dialog;
        dialog.show();
        Fill(dialog, {name, oldPassword, password, confirmation});
        ClickOk(dialog);

        // Any message at all fails the row, and the joined message texts appear in the failure
        // output.
        QVERIFY2(m_prompts->messages().isEmpty(), qPrintable(m_prompts->messageTexts().join('|')));
        // A set pbOk together with a hidden dialog shows that OK accepted the input and closed the
        // dialog.
        QVERIFY(dialog.pbOk);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Usn(), name.trimmed()); // as typed; the settings file drops outer blanks
        QCOMPARE(UserTable::count(), usersBefore + (isNew ? 1 : 0));

        RecordSet user = UserTable::named(storedName);
        QCOMPARE(user.value(QStringLiteral("UserName")).toString(), storedName);
        const QString stored = user.value(QStringLiteral("UPassword")).toString();
        // Every saved password must be a hash, including legacy's, whose plain text the save
        // replaces.
        QVERIFY(PasswordHash::isHash(stored));
        // Status and PersonKey of 0 are only checked for created rows, since the existing users
        // were given their Status by init.
        if (isNew) {
            QCOMPARE(ToLong(user.value(QStringLiteral("Status"))), 0);
            QCOMPARE(ToLong(user.value(QStringLiteral("PersonKey"))), 0);
        }
        // Logging in with the name in capitals shows that the login lookup ignores the case of the
        // name.
        QVERIFY(LogsIn(storedName.toUpper(), password));
        // One extra character must fail, so the whole new password is compared, not a prefix.
        QVERIFY(!LogsIn(storedName, password + QLatin1Char('x')));
        // When an old password was typed, it must stop working after the change. Rows without one
        // have nothing to check here.
        if (!oldPassword.trimmed().isEmpty())
            QVERIFY(!LogsIn(storedName, oldPassword));
    }

    void refuses_data()
    {
        QTest::addColumn<int>("status"); // of the logged-in user; -1 = nobody logged in
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        // Each row expects exactly one of these four messages, with the focus on the box that
        // caused it.
        const QString noName = QStringLiteral("You should enter User Name");
        const QString wrongOld = QStringLiteral("The old password is not correct.");
        const QString noAdmin = QStringLiteral("Only an administrator can create a new user.");
        const QString confirm = QStringLiteral("You should enter the correct confirm password");

        // A name made only of blanks counts as empty once trimmed.
        QTest::newRow("blank name") << 0 << "   "
                                    << ""
                                    << "a"
                                    << "a" << noName << "txtUserName";
        QTest::newRow("old password missing") << 0 << "admin"
                                              << ""
                                              << "a"
                                              << "a" << wrongOld << "txtPasswordOld";
        // secret against the hash of Secret must fail, so the old password is compared
        // case-sensitively.
        QTest::newRow("old password in another case") << 0 << "admin"
                                                      << "secret"
                                                      << "a"
                                                      << "a" << wrongOld << "txtPasswordOld";
        // Even an administrator must give the target user's own old password; admin's password
        // does not unlock clerk.
        QTest::newRow("administrator, another user's wrong password") << 0 << "clerk"
                                                                      << "Secret"
                                                                      << "a"
                                                                      << "a" << wrongOld << "txtPasswordOld";
        // The plain-text comparison is case-sensitive too: old text does not match Old Text.
        QTest::newRow("plain-text password, wrong") << 1 << "legacy"
                                                    << "old text"
                                                    << "a"
                                                    << "a" << wrongOld << "txtPasswordOld";
        // With clerk logged in, a name that has no row is refused as a new user.
        QTest::newRow("ordinary user creates a user") << 1 << "newbie"
                                                      << ""
                                                      << "a"
                                                      << "a" << noAdmin << "txtUserName";
        // A quote in the name must still lead to the same administrator message.
        QTest::newRow("ordinary user, apostrophe") << 1 << "d'arcy"
                                                   << ""
                                                   << "a"
                                                   << "a" << noAdmin << "txtUserName";
        QTest::newRow("confirmation differs") << 0 << "admin"
                                              << "Secret"
                                              << "abc"
                                              << "abd" << confirm << "txtPasswordC";
        // The confirmation must match in case as well: abc and ABC differ.
        QTest::newRow("confirmation in another case") << 0 << "newbie"
                                                      << ""
                                                      << "abc"
                                                      << "ABC" << confirm << "txtPasswordC";
    }

    void refuses()
    {
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Rows with status 1 switch the session to clerk before the dialog is built, replacing
        // init's admin login.
        if (status == 1) {
            TryLogin(QStringLiteral("clerk"), QStringLiteral("Clerk1"));
            QCOMPARE(CurrentUser.Status, 1);
        }
        // Snapshots taken before OK; the comparisons after it show that a refused save changed no
        // row.
        const QString adminBefore = UserTable::storedPassword(QStringLiteral("admin"));
        const QString clerkBefore = UserTable::storedPassword(QStringLiteral("clerk"));
        const int usersBefore = UserTable::count();

        frmPassword dialog;
        dialog.show();
        Fill(dialog, {name, oldPassword, password, confirmation});
        ClickOk(dialog);

        // Exactly one message, the expected one. A second message, or none, fails the row.
        QCOMPARE(m_prompts->messageTexts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.pbOk);
        // The name of the focused widget shows which box the dialog moved the focus to after
        // refusing.
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QCOMPARE(UserTable::count(), usersBefore);
        QCOMPARE(UserTable::storedPassword(QStringLiteral("admin")), adminBefore);
        QCOMPARE(UserTable::storedPassword(QStringLiteral("clerk")), clerkBefore);
        QCOMPARE(UserTable::storedPassword(QStringLiteral("legacy")), QStringLiteral("Old Text"));
        // USN still has its default value, so a refused save writes no setting.
        QCOMPARE(Usn(), QStringLiteral("<unset>"));
    }

    void noPasswordAsks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        // The answer is queued before OK and consumed by the single question the dialog asks.
        QTest::addColumn<PromptAnswer>("answer");
        QTest::newRow("own password removed") << "admin"
                                              << "Secret" << PromptAnswer::Yes;
        // With admin logged in, a new name is allowed, and the empty password still triggers the
        // question.
        QTest::newRow("new user without password") << "newbie"
                                                   << "" << PromptAnswer::Yes;
        QTest::newRow("declined") << "admin"
                                  << "Secret" << PromptAnswer::No;
    }

    void noPasswordAsks()
    {
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(PromptAnswer, answer);
        // before is only compared in the declined row, where it must be unchanged.
        const QString before = UserTable::storedPassword(name);
        m_prompts->queueAnswer(answer);

        frmPassword dialog;
        dialog.show();
        // The new password is two blanks and the confirmation is empty. Once trimmed both are
        // empty and so match, which leads to the no-password question instead of the confirmation
        // message.
        Fill(dialog, {name, oldPassword, QStringLiteral("  "), QString()});
        ClickOk(dialog);

        QCOMPARE(m_prompts->messages().size(), 1);
        const PromptMessage &question = m_prompts->messages().constFirst();
        QCOMPARE(question.text, QStringLiteral("You want to use Stocklane without password?"));
        QCOMPARE(question.title, QStringLiteral("Save or not "));
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QCOMPARE(question.icon, PromptIcon::Question);
        // The default answer of the question is No.
        QCOMPARE(question.defaultButton, PromptAnswer::No);

        // On No the dialog stays open with the focus on the new password box, and the stored value
        // is untouched.
        if (answer == PromptAnswer::No) {
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.pbOk);
            QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("txtPassword"));
            QCOMPARE(UserTable::storedPassword(name), before);
            return;
        }
        QVERIFY(dialog.pbOk);
        QCOMPARE(UserTable::storedPassword(name), QString()); // no password
        // An empty password then logs that user in.
        QVERIFY(LogsIn(name, QString()));
    }

    void cancel()
    {
        frmPassword dialog;
        dialog.show();
        // Valid input is typed and then cancelled. There must be no message, the old password must
        // still log in and USN must stay unset.
        Fill(dialog,
             {QStringLiteral("admin"), QStringLiteral("Secret"), QStringLiteral("x"), QStringLiteral("x")});
        QTest::mouseClick(Control<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.pbOk);
        QVERIFY(m_prompts->messages().isEmpty());
        QVERIFY(LogsIn(QStringLiteral("admin"), QStringLiteral("Secret")));
        QCOMPARE(Usn(), QStringLiteral("<unset>"));
    }

    void databaseErrorIsShown()
    {
        // The query fails: the data layer logs out (no login dialog installed
        // here), and the dialog reports the error and stays usable.
        const QString garbage = TestHome::path(QStringLiteral("garbage.mdb"));
        // A file of repeated x bytes is not a database, so the first query the dialog runs against
        // it fails.
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        // Only the connection changes. The admin session from init is still logged in until the
        // failure.
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), garbage, {}, {}, {}));

        frmPassword dialog;
        dialog.show();
        Fill(dialog,
             {QStringLiteral("admin"), QStringLiteral("Secret"), QStringLiteral("x"), QStringLiteral("x")});
        ClickOk(dialog);
        // Exactly one message, titled with the program's name rather than with one of the dialog's
        // own texts.
        QCOMPARE(m_prompts->messages().size(), 1);
        QCOMPARE(m_prompts->messages().constFirst().title, QStringLiteral("Stocklane"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.pbOk);
        QVERIFY(!CurrentUser.LoggedIn);
    }
};

// QTEST_MAIN provides a main() that creates the QApplication these widget tests need. The moc
// include supplies the meta-object code for this Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestPassword)
#include "tst_password.moc"
