/*
 * Runs the program's data operations on either a database file or the server, chosen from the
 * connection string at each call. Each piece of work opens its own connection and hands it back
 * through the engine's release only after the work succeeds; if anything throws, the unique_ptr
 * destroys the connection during unwinding instead. OpenQuery, ExecuteStatement and the
 * SaveChanges overloads share the busy flag, the current error list and the hooks that the shell
 * installs through DataHooks. Every save goes through Save, which turns an optional check and
 * follow-up into callbacks that RecordSet::writeChanges runs around its writes.
 */
#include "DataOperations.h"

#include "ConnectionString.h"
#include "CurrentUser.h"
#include "DataError.h"
#include "PgConnection.h"
#include "RecordSet.h"
#include "RemoteRequest.h"
#include "SqlDialect.h"
#include "SqliteConnection.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <sys/stat.h>

namespace {

// Set while OpenQuery runs, and read by IsQueryBusy. Any OpenQuery that starts while it is set
// returns without doing anything.
bool g_busy = false;
// Holds the error texts of the last OpenQuery or ExecuteStatement. Each of them clears it on entry
// and fills it with the DataError description when it fails.
QStringList g_currentErrors;

// Hooks installed through DataHooks. When the login or busy-pointer hook is empty, its step is
// skipped. When the remote-request or event hook is empty, the built-in behaviour runs instead.
std::function<void()> g_login;
std::function<void(bool)> g_busyPointer;
std::function<QString(const QString &)> g_remoteRequest;
std::function<void()> g_processEvents;

struct RemoteSettings
{
    bool remote = false;
    QString service;
};

// The remote flag and address of the settings file, read again only when the
// file changed: every data operation asks for them.
RemoteSettings CurrentRemoteSettings()
{
    // Identifies one version of the settings file. A different path, existence, modification time
    // (to the nanosecond), size or inode makes the stamp unequal, so an edit or a swapped-in file
    // triggers a fresh read.
    struct FileStamp
    {
        QString path;
        bool exists = false;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp cachedStamp;
    static RemoteSettings cached;
    // Forces a read on the first call, whatever the stamp holds.
    static bool valid = false;

    FileStamp stamp;
    stamp.path = SettingsFilePath();
    struct stat info = {};
    // When stat fails, exists stays false and the other fields stay zero. That state is cached
    // like any other, so a file that appears later changes the stamp.
    if (::stat(QFile::encodeName(stamp.path).constData(), &info) == 0) {
        stamp.exists = true;
        stamp.seconds = info.st_mtim.tv_sec;
        stamp.nanoseconds = info.st_mtim.tv_nsec;
        stamp.size = info.st_size;
        stamp.inode = info.st_ino;
    }
    if (!valid || !(stamp == cachedStamp)) {
        // Remote mode is on only when the trimmed text is exactly 1. A value such as true or 2
        // leaves it off.
        cached.remote =
            ReadSetting(stamp.path, QStringLiteral("ProjectMain"), QStringLiteral("Web"), QStringLiteral("0"))
                .trimmed() == QLatin1String("1");
        cached.service =
            ReadSetting(stamp.path, QStringLiteral("ProjectMain"), QStringLiteral("WebService"), QString());
        cachedStamp = stamp;
        valid = true;
    }
    return cached;
}

void ShowLogin()
{
    if (g_login)
        g_login();
}

// Handed to RemoteGet so that windows keep working while a request waits. With WaitForMoreEvents,
// the default blocks until an event arrives when none is pending.
void ProcessEvents()
{
    if (g_processEvents)
        g_processEvents();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Shows the busy pointer for its lifetime.
class BusyPointer
{
public:
    BusyPointer() { set(true); }
    ~BusyPointer() { restore(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
    // set(false) clears m_shown, so an explicit restore followed by the destructor calls the hook
    // only once.
    void restore()
    {
        if (m_shown)
            set(false);
    }

private:
    void set(bool busy)
    {
        m_shown = busy;
        if (g_busyPointer)
            g_busyPointer(busy);
    }
    bool m_shown = false;
};

QString RemoteExecute(const QString &sql)
{
    // The statement URL is built from the WebService setting. An installed request hook replaces
    // the built-in GET.
    const QString url = RemoteStatementUrl(CurrentRemoteSettings().service, sql);
    if (g_remoteRequest)
        return g_remoteRequest(url);
    return RemoteGet(url, ProcessEvents);
}

// The database server's side of the data operations: the same steps through
// a libpq connection and the server's dialect.
void ServerLoad(RecordSet &recordSet, const QString &sql)
{
    std::unique_ptr<PgConnection> connection = ServerEngine::connect(ConnectionString());
    recordSet.load(*connection, TranslateSql(sql, SqlTarget::PostgreSql), sql);
    ServerEngine::release(std::move(connection));
}

void ServerSave(RecordSet &recordSet, const SaveCheck *check, const SaveFollowUp *followUp)
{
    std::unique_ptr<PgConnection> connection = ServerEngine::connect(ConnectionString());
    std::function<void()> beforeWrites;
    if (check) {
        // Runs inside writeChanges' transaction before the first write. FOR UPDATE holds the lock
        // row with lockKey bound as $1, so a second checked save on the same key waits for this
        // commit; the check query then reads committed rows, and check may throw to abandon the
        // save.
        beforeWrites = [&connection, check] {
            connection->execute(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1 FOR UPDATE")
                                    .arg(check->lockTable, check->lockKeyColumn),
                                {QVariant(check->lockKey)});
            RecordSet rows;
            rows.load(*connection, TranslateSql(check->sql, SqlTarget::PostgreSql), check->sql);
            check->check(rows);
        };
    }
    RecordSet::AfterWrites afterWrites;
    if (followUp) {
        // Receives the first row's key from writeChanges. It runs each follow-up on the same
        // connection, so a failing statement throws inside the save's transaction.
        afterWrites = [&connection, followUp](qint64 key) {
            for (const QString &sql : (*followUp)(key))
                connection->execute(TranslateSql(sql, SqlTarget::PostgreSql));
        };
    }
    recordSet.writeChanges(*connection, beforeWrites, afterWrites);
    ServerEngine::release(std::move(connection));
}

void ServerExecute(const QString &sql)
{
    std::unique_ptr<PgConnection> connection = ServerEngine::connect(ConnectionString());
    connection->execute(TranslateSql(sql, SqlTarget::PostgreSql));
    ServerEngine::release(std::move(connection));
}

} // namespace

void OpenQuery(RecordSet &recordSet, const QString &sql)
{
    if (g_busy)
        return;
    // The flag is set before the login step, so an OpenQuery started while the login dialog runs
    // returns at once.
    g_busy = true;
    if (!CurrentUser.LoggedIn)
        ShowLogin();
    // Created after the first login step. Its destructor restores the pointer on every return path
    // below.
    BusyPointer pointer;
    if (IsRemoteMode()) {
        g_busy = false;
        return;
    }
    g_currentErrors.clear();
    // Reached only outside remote mode: in remote mode the record set keeps whatever it held
    // before.
    recordSet.close();
    // With no database set, nothing is opened and no error is recorded.
    if (ConnectionString().isEmpty()) {
        g_busy = false;
        return;
    }
    try {
        if (IsServerConnectionString(ConnectionString())) {
            ServerLoad(recordSet, sql);
        } else {
            std::unique_ptr<SqliteConnection> connection = Engine::connect(ConnectionString());
            recordSet.load(*connection, connection->translated(sql));
            Engine::release(std::move(connection));
        }
        g_busy = false;
    } catch (const DataError &error) {
        // No message of its own: the user is logged out and asked to log in.
        g_currentErrors = {error.description()};
        // Only LoggedIn is cleared. The keys and rights fields keep their values, unlike with
        // LogOutCurrentUser.
        CurrentUser.LoggedIn = false;
        // Cleared before ShowLogin, so an OpenQuery run from the login dialog can go ahead.
        g_busy = false;
        ShowLogin();
    }
}

namespace {

// Unlike OpenQuery, Save neither checks the busy flag nor shows the login. Its failures reach the
// caller as DataError.
void Save(RecordSet &recordSet, const SaveCheck *check, const SaveFollowUp *followUp = nullptr)
{
    // The pointer is restored on failure too, before the caller shows the error.
    BusyPointer pointer;
    // These two cases return before the closed-record-set test, so a closed record set raises
    // nothing then.
    if (IsRemoteMode() || ConnectionString().isEmpty())
        return;
    if (!recordSet.isOpen())
        throw DataError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (IsServerConnectionString(ConnectionString())) {
        ServerSave(recordSet, check, followUp);
        return;
    }
    std::unique_ptr<SqliteConnection> connection = Engine::connect(ConnectionString());
    std::function<void()> beforeWrites;
    if (check) {
        // BEGIN IMMEDIATE holds the file's write lock for the whole save: the
        // check and the writes see no other writer in between.
        beforeWrites = [&connection, check] {
            RecordSet rows;
            rows.load(*connection, connection->translated(check->sql));
            check->check(rows);
        };
    }
    RecordSet::AfterWrites afterWrites;
    if (followUp) {
        afterWrites = [&connection, followUp](qint64 key) {
            for (const QString &sql : (*followUp)(key))
                connection->execute(connection->translated(sql));
        };
    }
    // writeChanges calls beforeWrites before its first write and afterWrites with the first row's
    // key. The lambdas capture connection by reference, so they are used only within this call.
    recordSet.writeChanges(*connection, beforeWrites, afterWrites);
    Engine::release(std::move(connection));
}

} // namespace

// The three overloads differ only in the pointer that Save receives, so one save carries either a
// check or a follow-up, never both.
void SaveChanges(RecordSet &recordSet)
{
    Save(recordSet, nullptr);
}

void SaveChanges(RecordSet &recordSet, const SaveCheck &check)
{
    Save(recordSet, &check);
}

void SaveChanges(RecordSet &recordSet, const SaveFollowUp &followUp)
{
    Save(recordSet, nullptr, &followUp);
}

// There is no busy flag or busy pointer here. A failure returns false and keeps the error, and the
// user stays logged in.
bool ExecuteStatement(const QString &sql)
{
    // This test comes before the login step as well.
    if (sql.size() <= 3)
        return false;
    if (!CurrentUser.LoggedIn)
        ShowLogin();
    // Success here depends only on the response body, which must end with Updated after trimming;
    // an empty response gives false. The error list is left as it was.
    if (IsRemoteMode())
        return RemoteExecute(sql).trimmed().endsWith(QLatin1String("Updated"));
    g_currentErrors.clear();
    if (ConnectionString().isEmpty())
        return false;
    try {
        if (IsServerConnectionString(ConnectionString())) {
            ServerExecute(sql);
            return true;
        }
        std::unique_ptr<SqliteConnection> connection = Engine::connect(ConnectionString());
        connection->execute(TranslateSql(sql));
        Engine::release(std::move(connection));
        return true;
    } catch (const DataError &error) {
        g_currentErrors = {error.description()};
        return false;
    }
}

// The record set is closed first, so any failure leaves it closed. Errors are thrown, not stored
// in the error list, and the remote setting is not consulted.
void OpenQueryDirect(RecordSet &recordSet, const QString &sql)
{
    recordSet.close();
    if (ConnectionString().isEmpty())
        throw DataError(QStringLiteral("No database is set."));
    if (IsServerConnectionString(ConnectionString())) {
        ServerLoad(recordSet, sql);
        return;
    }
    std::unique_ptr<SqliteConnection> connection = Engine::connect(ConnectionString());
    recordSet.load(*connection, connection->translated(sql));
    Engine::release(std::move(connection));
}

bool IsRemoteMode()
{
    return CurrentRemoteSettings().remote;
}

bool IsQueryBusy()
{
    return g_busy;
}

QStringList CurrentConnectionErrors()
{
    return g_currentErrors;
}

void CloseDatabaseConnections(const QString &path)
{
    Engine::closeIdleConnections(path);
    if (path.isEmpty())
        ServerEngine::closeIdleConnections();
}

namespace DataHooks {

// Each setter replaces its hook. An empty function brings back the fallback described at the
// globals.
void setLoginFunction(std::function<void()> login)
{
    g_login = std::move(login);
}

void setBusyPointerFunction(std::function<void(bool busy)> busyPointer)
{
    g_busyPointer = std::move(busyPointer);
}

void setRemoteRequestFunction(std::function<QString(const QString &url)> request)
{
    g_remoteRequest = std::move(request);
}

void setProcessEventsFunction(std::function<void()> processEvents)
{
    g_processEvents = std::move(processEvents);
}

} // namespace DataHooks
