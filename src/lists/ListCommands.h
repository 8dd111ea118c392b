#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class QAbstractItemModel;

// The rules behind the list window's commands: deleting records and groups
// behind their guards, adding and renaming groups, re-filing a dropped record,
// and searching the grid and the database. Nothing here shows a window;
// failed queries go through OpenQuery (the login dialog), failed writes throw
// DataError to the command.

// --- Guarded deletes --------------------------------------------------------------

// A query that finds a record standing in the way of a delete, and what the
// user is told when it does.
struct DeleteGuard
{
    QString query;
    QString message;
};

struct GuardedDelete
{
    QList<DeleteGuard> guards; // run in order; the first that finds a row refuses
    QString statement;         // the delete, with a WHERE part
    QString existsQuery;       // finds the row while it is still there
};

enum class DeleteStatus {
    Deleted,
    Refused, // a guard found a row; message is the guard's
    Failed,  // the statement failed or removed nothing; message is "Removing unsuccessful"
    NotRun,  // a guard query failed (the login dialog was shown); nothing was done
};

struct DeleteOutcome
{
    DeleteStatus status = DeleteStatus::NotRun;
    QString message; // what to show; empty for Deleted and NotRun
};

// Runs the guards, then the delete with every guard repeated inside it as a
// NOT EXISTS condition, so that a row added by another workstation between the
// guard and the delete still stops it; a row that is still there afterwards
// is reported with the guard that now finds something.
DeleteOutcome RunGuardedDelete(const GuardedDelete &deletion);

// --- Records ----------------------------------------------------------------------------

// The guards and the delete of one record of the kind; nothing for the user
// list (which deletes nothing) and unknown kinds.
std::optional<GuardedDelete> RecordDeletion(const QString &kind, qint32 key);

// --- Groups -------------------------------------------------------------------------------

// What the group commands need of the list window.
struct GroupTree
{
    QString kind;       // pbRegim
    QString treeSource; // the tree table, e.g. "MaterialGroup", "Location"
    QString treeQuery;  // "select * from " + treeSource
    QString baseQuery;  // the list's base query (in the view "Locations": the items at the node)
};

// Adds the group and finds it again by its creation tag; the new GroupID, or
// 0 when it could not be found again. A location's name is stored trimmed,
// any other group's as given (also by RenameGroup). Throws DataError.
qint32 AddGroup(const GroupTree &tree, const QString &name, qint32 parent);

enum class RenameStatus { Renamed, Missing, BelowItself };

// Renames the group and moves it below parent (0 when parent is the group
// itself). A parent below the group itself is refused. Throws DataError.
RenameStatus RenameGroup(const GroupTree &tree, qint32 id, const QString &name, qint32 parent);

// The checks and the delete of the group `id` (nodeText: the node's text, the
// letter of an alphabetical tree); nothing when the tree has no group delete.
std::optional<GuardedDelete> GroupDeletion(const GroupTree &tree, qint32 id, const QString &nodeText);

// --- Drag and drop ---------------------------------------------------------------------

enum class DropAction { None, Category, Type, Manufacturer, Transfer };

// What dropping a record on a node of the tree does, by the tree the list shows.
DropAction DropActionOf(const QString &tablePrefix, const QString &treeSource);

// Files the record of the kind under the target group (category, type or
// manufacturer) and saves it; false when the record no longer exists or the
// action changes no field. Throws DataError.
bool RefileRecord(const QString &kind, qint32 key, DropAction action, qint32 targetId);

// --- Find ---------------------------------------------------------------------------------

// The model row of the first cell (columns 1 and up) that contains the text,
// compared in lower case: from the row below currentRow (row 0 after the
// last) to the end, then once more from row 0 when the search began below it.
// -1 when nothing matches.
int FindInGrid(const QAbstractItemModel &model, int currentRow, const QString &text);

struct FoundRecord
{
    qint32 key = 0;
    QString name;
};

// The database search of a list: items by name or bar code, companies by
// name; the wildcards of the text match only themselves. Empty text for the
// lists and views without one.
QString DatabaseSearchQuery(const QString &kind, const QString &treeSource, const QString &text);

// The records the search finds, in query order.
QList<FoundRecord> SearchDatabase(const QString &kind, const QString &treeSource, const QString &text);

// The locations where the item is on hand: GroupID and On_Location.
QString ItemLocationsQuery(qint32 itemKey);

// The tree node that holds a record: by key ("gr" + id, "gr" for 0), or in an
// alphabetical tree by its text (the first letter of the record's name).
struct RecordNode
{
    QString key;
    QString text;
    bool byText = false;
};

// Nothing when the tree the list shows does not place the record.
std::optional<RecordNode> NodeOfRecord(const QString &kind, const QString &treeSource, qint32 key);
