#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class RecordSet;

// The three data operations. Each opens its own connection with
// ConnectionString() for one piece of work.

// Opens the record set on the program's SQL text. On any failure the user is
// logged out and the login function runs; the record set stays unopened and the
// error list stays available through CurrentConnectionErrors(). Returns at once
// while another OpenQuery runs.
void OpenQuery(RecordSet &recordSet, const QString &sql);

// Writes every pending change of the record set in one transaction. Throws
// DataError on failure (a conflict, a constraint, a closed record set), with
// nothing written. Does nothing in remote mode or without a database.
void SaveChanges(RecordSet &recordSet);

// What a save checks inside its own transaction, before it writes: the row of
// lockTable whose lockKeyColumn is lockKey is held until the save ends (the
// server locks that row; a database file is locked whole), then the program's
// SQL statement runs and check reads its rows. check throws DataError to stop
// the save with nothing written. Two workstations saving against the same row
// take turns, each seeing what the other committed.
struct SaveCheck
{
    QString lockTable;
    QString lockKeyColumn;
    qint64 lockKey = 0;
    QString sql;
    std::function<void(RecordSet &rows)> check;
};

// SaveChanges with a check inside the same transaction.
void SaveChanges(RecordSet &recordSet, const SaveCheck &check);

// Statements of the program's SQL that a save runs in its own transaction
// after its writes, made from the key of the record set's first row (the new
// key of an added row): rows of the program's own tables that belong to it.
// A statement that fails undoes the whole save.
using SaveFollowUp = std::function<QStringList(qint64 firstRowKey)>;

// SaveChanges with the follow-up statements inside the same transaction.
void SaveChanges(RecordSet &recordSet, const SaveFollowUp &followUp);

// Runs one action statement; true when it ran. Texts of 3 characters or fewer
// give false without opening anything.
bool ExecuteStatement(const QString &sql);

// Opens the record set through a new connection without the login step or the
// busy flag; throws DataError on failure. For the login check itself, which
// must not call the login dialog.
void OpenQueryDirect(RecordSet &recordSet, const QString &sql);

// Closes every connection the data layer keeps to the file (all files when the
// path is empty; the server connections too then). Call before the file is
// copied, replaced or restored.
void CloseDatabaseConnections(const QString &path = QString());

// True when the settings put the program in remote mode (ProjectMain/Web = 1):
// the data operations then reach no database.
bool IsRemoteMode();

// True while OpenQuery runs.
bool IsQueryBusy();

// The errors of the current connection: the one of the last OpenQuery or
// ExecuteStatement, kept after a failure. Empty after a success.
QStringList CurrentConnectionErrors();

// Seams installed by the shell (and by tests).
namespace DataHooks {
// Shows the login dialog modally; OpenQuery and ExecuteStatement call it when no
// user is logged in, and OpenQuery after a failure.
void setLoginFunction(std::function<void()> login);
// Shows (true) or restores (false) the busy mouse pointer.
void setBusyPointerFunction(std::function<void(bool busy)> busyPointer);
// Performs the remote mode's HTTP GET and returns the body, or the empty text.
void setRemoteRequestFunction(std::function<QString(const QString &url)> request);
// Runs pending window events; the default runs the Qt event loop once.
void setProcessEventsFunction(std::function<void()> processEvents);
} // namespace DataHooks
