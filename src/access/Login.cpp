#include "access/Login.h"

#include "access/PasswordHash.h"
#include "access/frmLogin.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/Prompts.h"

#include <QApplication>
#include <QCursor>

namespace {

// Shows the busy pointer while it lives; a no-op without a GUI application.
class BusyCursor
{
public:
    BusyCursor() : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void restore()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set;
};

// A key column copied into CurrentUser: null is an error, as it is for any
// integer variable.
qint32 KeyValue(const RecordSet &users, const QString &column)
{
    const QVariant value = users.value(column);
    if (value.isNull())
        throw DataError(QStringLiteral("Invalid use of Null"));
    return ToLong(value);
}

// A new database gets its administrator "admin" without a password; the
// schema's defaults give Status 0 and PersonKey 0.
void EnsureAdministrator()
{
    RecordSet users;
    OpenQueryDirect(users, QStringLiteral("select * from users"));
    if (users.recordCount() > 0)
        return;
    users.addNew();
    users.setValue(QStringLiteral("UserName"), QStringLiteral("admin"));
    users.setValue(QStringLiteral("UPassword"), QStringLiteral(""));
    SaveChanges(users);
}

void CheckUser(const QString &userName, const QString &password)
{
    EnsureAdministrator();

    RecordSet users;
    OpenQueryDirect(users, QStringLiteral("select * from users where ucase(UserName)='") +
                               QuoteSql(userName.toUpper()) + QLatin1Char('\''));
    if (users.eof())
        return;
    const int passwordColumn = users.fieldIndex(QStringLiteral("UPassword"));
    const QString stored =
        passwordColumn < 0 ? QString() : TextOrEmpty(users.value(passwordColumn)).toString();
    if (!PasswordHash::matches(stored, password))
        return;

    // Logged in before the keys are copied: a null key still leaves the user in.
    // What a failed copy leaves must not be an earlier user's, least of all an
    // administrator's status.
    CurrentUser.LoggedIn = true;
    CurrentUser.UserKey = 0;
    CurrentUser.Status = 1;
    CurrentUser.PersonKey = 0;
    CurrentUser.UserKey = KeyValue(users, QStringLiteral("PKey"));
    CurrentUser.Status = KeyValue(users, QStringLiteral("Status"));
    CurrentUser.PersonKey = KeyValue(users, QStringLiteral("PersonKey"));

    // A password still kept in plain text is replaced by its hash now that it
    // is known to be right. Best effort: on a database that cannot be written
    // (a write-protected file) the login stands and a later login hashes it.
    if (!PasswordHash::isHash(stored) && !stored.trimmed().isEmpty()) {
        users.setValue(passwordColumn, PasswordHash::hash(stored));
        try {
            SaveChanges(users);
        } catch (const DataError &) {
        }
    }
}

} // namespace

QString AccessMessageTitle()
{
    return QStringLiteral("Stocklane");
}

void TryLogin(const QString &userName, const QString &password)
{
    CurrentUser.LoggedIn = false;
    BusyCursor busy;
    if (IsRemoteMode() || ConnectionString().isEmpty())
        return;
    try {
        CheckUser(userName, password);
    } catch (const DataError &error) {
        busy.restore();
        ShowMessage(error.description(), AccessMessageTitle());
    }
}

bool ShowLoginDialog()
{
    frmLogin dialog;
    ShowModal(dialog);
    return dialog.LoginSucceeded;
}

bool RequireLogin()
{
    if (!CurrentUser.LoggedIn)
        ShowLoginDialog();
    return CurrentUser.LoggedIn;
}

bool SilentLogin(const QString &userName)
{
    TryLogin(userName, QString());
    return CurrentUser.LoggedIn;
}

bool StartupLogin()
{
    if (SilentLogin(StoredUserName()))
        return true;
    return ShowLoginDialog();
}

void InstallLoginFunction()
{
    DataHooks::setLoginFunction([] { ShowLoginDialog(); });
}
