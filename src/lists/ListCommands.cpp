/*
 * Builds the SQL behind list commands and runs it: guarded deletes of records and groups, adding,
 * renaming and moving groups, refiling a dropped record, and searching the grid and the database.
 * RecordDeletion and GroupDeletion only build a GuardedDelete, which holds guard queries with
 * their refusal messages, a delete statement and a query that finds the record. RunGuardedDelete
 * then carries it out. Keys and ids go into the SQL as numbers, and typed text goes in through
 * QuoteSql or LikeAnywhere. Every query is opened through Open, so a failed open reads as nothing
 * found or as a failure, depending on the caller.
 */
#include "ListCommands.h"

#include "FiledLetters.h"
#include "ListKinds.h"
#include "ListViews.h"

#include "data/DataOperations.h"
#include "data/OnHandQueries.h"
#include "data/RecordFunctions.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QAbstractItemModel>
#include <QHash>

namespace {

// The message of every Failed outcome of RunGuardedDelete.
const QString kRemovingUnsuccessful = QStringLiteral("Removing unsuccessful");

// Opens the query; false when it failed (OpenQuery has shown the login).
bool Open(RecordSet &records, const QString &sql)
{
    OpenQuery(records, sql);
    return records.isOpen();
}

QString Number(qint32 value)
{
    return QString::number(value);
}

// The message of the first guard that finds a row; nothing when none does.
// `failed` is set when a guard query could not run.
std::optional<QString> FirstGuardMessage(const QList<DeleteGuard> &guards, bool &failed)
{
    // Guards run in list order and the first that returns a row decides, so the order of the
    // guards fixes which refusal the user sees.
    failed = false;
    for (const DeleteGuard &guard : guards) {
        RecordSet found;
        if (!Open(found, guard.query)) {
            failed = true;
            return std::nullopt;
        }
        if (!found.eof())
            return guard.message;
    }
    return std::nullopt;
}

bool EndsWith(const QString &text, const char *ending)
{
    return text.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

// True when `ancestor` is `group` or lies above it in the tree table; loops
// in the stored links end the walk.
bool IsAtOrBelow(const QString &treeSource, qint32 group, qint32 ancestor)
{
    RecordSet rows;
    if (!Open(rows, QStringLiteral("select GroupID, Parent from ") + treeSource))
        return false;
    // The whole tree table is read once into a child-to-parent map; a null parent counts as 0, the
    // root. An open failure answers false.
    QHash<qint32, qint32> parents;
    for (; !rows.eof(); rows.moveNext())
        parents.insert(ToLong(rows.value(0)), ToLong(ValueOrZero(rows.value(1))));
    qint32 current = group;
    // The walk stops at the root (0 or below) or after at most size+1 steps, which bounds it when
    // links loop. Example: with 3 under 2 and 2 under 1, asking about group 3 and ancestor 1
    // visits 3, 2, 1 and returns true.
    for (int step = 0; step <= parents.size() && current > 0; ++step) {
        if (current == ancestor)
            return true;
        current = parents.value(current, 0);
    }
    return false;
}

// "Like" text matching the literal text anywhere: quoted, and its wildcards
// and the escape character escaped with "\".
QString LikeAnywhere(const QString &text)
{
    QString escaped = QuoteSql(text);
    // Backslashes are doubled first so that the ones added for % and _ are not doubled in turn.
    // For text QuoteSql leaves unchanged, 50%_off becomes '%50\%\_off%' escape '\'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QStringLiteral("'%") + escaped + QStringLiteral("%' escape '\\'");
}

// A field of the record `key` of the table; nothing when the record is gone.
std::optional<QVariant> RecordField(const QString &table, qint32 key, const QString &field)
{
    RecordSet record;
    // A failed open and a missing record both give nullopt, while a null field comes back as a
    // value.
    if (!Open(record,
              QStringLiteral("select * from ") + table + QStringLiteral(" where PKey=") + Number(key)) ||
        record.eof())
        return std::nullopt;
    return record.value(field);
}

std::optional<RecordNode> NodeByGroup(const QString &table, qint32 key, const QString &field)
{
    const std::optional<QVariant> value = RecordField(table, key, field);
    if (!value)
        return std::nullopt;
    const qint32 id = ToLong(ValueOrZero(*value));
    // Group nodes are keyed "gr" plus the group id, e.g. Categories 12 gives "gr12"; a null or
    // zero field gives the bare "gr" key.
    return RecordNode{id == 0 ? QStringLiteral("gr") : QStringLiteral("gr") + Number(id), QString(), false};
}

std::optional<RecordNode> NodeByFirstLetter(const QString &table, qint32 key, const QString &field)
{
    const std::optional<QVariant> value = RecordField(table, key, field);
    if (!value)
        return std::nullopt;
    // The node the name is filed under: its letter's, or the one after "Z".
    const char letter = FiledLetter(TextOrEmpty(*value).toString());
    // A name with no filing letter goes to the other-initials node; any other name gives a node
    // with an empty key, its letter as the second field and the flag set.
    if (letter == '\0')
        return RecordNode{kOtherInitialsNodeKey, QString(), false};
    return RecordNode{QString(), QString(QLatin1Char(letter)), true};
}

std::optional<RecordNode> NodeOfItemLocation(qint32 key)
{
    RecordSet locations;
    // Takes the first row the location query returns, a location where the item's figure is not
    // zero; an item with no such row gives nullopt.
    if (!Open(locations, ItemLocationsQuery(key)) || locations.eof())
        return std::nullopt;
    const qint32 id = ToLong(ValueOrZero(locations.value(0)));
    return RecordNode{id == 0 ? QStringLiteral("gr") : QStringLiteral("gr") + Number(id), QString(), false};
}

// The record table of a list kind; empty for an unknown kind.
QString RecordTable(const QString &kind)
{
    const ListKind *listKind = ListKindOf(kind);
    return listKind ? RecordTableOf(*listKind) : QString();
}

} // namespace

// --- Guarded deletes --------------------------------------------------------------

DeleteOutcome RunGuardedDelete(const GuardedDelete &deletion)
{
    // The guards are checked first; a guard that cannot run gives NotRun, and nothing is deleted.
    bool failed = false;
    if (const std::optional<QString> refusal = FirstGuardMessage(deletion.guards, failed))
        return {DeleteStatus::Refused, *refusal};
    if (failed)
        return {DeleteStatus::NotRun, QString()};

    QString statement = deletion.statement;
    // Each guard is also folded into the statement, so a row added between the check and the
    // delete still stops it, e.g. "Delete PKey from Material where PKey=5 and not exists (select
    // top 1 PKey from MaterialAction where MaterialKey=5)". The statement must therefore end in a
    // where condition.
    for (const DeleteGuard &guard : deletion.guards)
        statement += QStringLiteral(" and not exists (") + guard.query + QLatin1Char(')');
    if (!ExecuteStatement(statement))
        return {DeleteStatus::Failed, kRemovingUnsuccessful};

    RecordSet stillThere;
    // The record counts as deleted when the exists query finds no row or cannot be opened.
    if (!Open(stillThere, deletion.existsQuery) || stillThere.eof())
        return {DeleteStatus::Deleted, QString()};
    // A guard that found nothing a moment ago finds something now.
    if (const std::optional<QString> refusal = FirstGuardMessage(deletion.guards, failed))
        return {DeleteStatus::Refused, *refusal};
    // A record still present with no guard finding a row, or with a guard that fails to run on
    // this second pass, ends as Failed.
    return {DeleteStatus::Failed, kRemovingUnsuccessful};
}

// --- Records ----------------------------------------------------------------------------

std::optional<GuardedDelete> RecordDeletion(const QString &kind, qint32 key)
{
    // Each kind has a fixed list of guards and one delete statement. The key is appended as a
    // number to every guard query and to the statement, so each text must end where the key
    // belongs.
    struct Guard
    {
        const char *query;
        const char *message;
    };
    struct KindRule
    {
        const char *kind;
        QList<Guard> guards;
        const char *statement;
    };
    // Built once, on the first call.
    static const QList<KindRule> rules = {
        {"Material",
         {{"select top 1 PKey from MaterialAction where MaterialKey=",
           "You can't delete. You have actions for this Material"}},
         "Delete PKey from Material where PKey="},
        {"Company",
         {{"select top 1 PKey from MaterialAction where Company=",
           "You can't delete. Company use in material action"},
          {"select top 1 PKey from MaterialList where Vendor=",
           "You can't delete. Company use in prefer vendor for material "}},
         "delete PKey from Company where PKey="},
        {"Person",
         {{"select top 1 PKey from PersonJob where PersonKey=", "You can't delete. Person in work"},
          {"select top 1 PKey from Project where Manager=", "You can't delete. Manager use in project"}},
         "delete PKey from Person where PKey="},
        {"Document",
         {{"select top 1 PKey from DocumentAssign where DocumentKey=", "You can't delete. Document in use"},
          {"select top 1 PKey from Document where ParentD=", "You can't delete. Document in use"},
          {"select top 1 PKey from DocumentFiles where DocumentKey=", "You can't delete. Document in use"}},
         "Delete PKey from Document where PKey="},
    };

    for (const KindRule &rule : rules) {
        // Kinds match exactly, case included; a kind with no rule gives nullopt.
        if (kind != QLatin1String(rule.kind))
            continue;
        GuardedDelete deletion;
        for (const Guard &guard : rule.guards)
            deletion.guards.append({QLatin1String(guard.query) + Number(key), QLatin1String(guard.message)});
        deletion.statement = QLatin1String(rule.statement) + Number(key);
        // RunGuardedDelete uses this lookup by PKey in the kind's record table to tell whether the
        // delete took effect.
        deletion.existsQuery = QStringLiteral("select PKey from ") + RecordTable(kind) +
                               QStringLiteral(" where PKey=") + Number(key);
        return deletion;
    }
    return std::nullopt;
}

// --- Groups -------------------------------------------------------------------------------

namespace {

bool IsLocationTree(const GroupTree &tree)
{
    return tree.treeSource.compare(QLatin1String("Location"), Qt::CaseInsensitive) == 0;
}

// Location names are kept without surrounding blanks; other groups keep
// their name as typed.
QString StoredGroupName(const GroupTree &tree, const QString &typed)
{
    return IsLocationTree(tree) ? typed.trimmed() : typed;
}

} // namespace

qint32 AddGroup(const GroupTree &tree, const QString &name, qint32 parent)
{
    // The fresh tag lets the new row be found again after saving, since its GroupID is not set
    // here.
    const qint32 tag = MakeRecordTag();
    RecordSet group;
    // A row of another workstation that carries the same tag is never taken
    // over: the new group is always a row of its own.
    if (!Open(group, tree.treeQuery + QStringLiteral(" where GroupID=0")))
        return 0;
    // The query on GroupID 0 only provides a record set to add the row to.
    group.addNew();
    group.setValue(QStringLiteral("GroupName"), StoredGroupName(tree, name));
    group.setValue(QStringLiteral("Parent"), parent);
    group.setValue(QStringLiteral("code"), tag);
    SaveChanges(group);

    RecordSet found;
    // Among rows with this tag, the highest GroupID is taken; a failed open or no row found
    // returns 0.
    if (!Open(found, tree.treeQuery + QStringLiteral(" where Code=") + Number(tag) +
                         QStringLiteral(" order by GroupID desc")) ||
        found.eof())
        return 0;
    const qint32 id = ToLong(found.value(QStringLiteral("GroupID")));
    // Once the id is known, the tag is replaced by 1, the code RenameGroup also stores for trees
    // other than locations.
    found.setValue(QStringLiteral("code"), 1);
    SaveChanges(found);
    return id;
}

RenameStatus RenameGroup(const GroupTree &tree, qint32 id, const QString &name, qint32 parent)
{
    // A group made its own parent is put under the root instead.
    if (parent == id)
        parent = 0;
    // Refuses a parent lying below the group, which would cut the branch off from the root; e.g.
    // group 1 cannot go under its grandchild 3.
    if (parent > 0 && IsAtOrBelow(tree.treeSource, parent, id))
        return RenameStatus::BelowItself;
    RecordSet group;
    // A failed open and a missing group both give Missing.
    if (!Open(group, tree.treeQuery + QStringLiteral(" where GroupID=") + Number(id)) || group.eof())
        return RenameStatus::Missing;
    group.setValue(QStringLiteral("GroupName"), StoredGroupName(tree, name));
    group.setValue(QStringLiteral("Parent"), parent);
    if (!IsLocationTree(tree))
        group.setValue(QStringLiteral("code"), 1);
    SaveChanges(group);
    return RenameStatus::Renamed;
}

std::optional<GuardedDelete> GroupDeletion(const GroupTree &tree, qint32 id, const QString &nodeText)
{
    // The tree is recognised by how its trimmed query ends, with case ignored. That ending sets
    // the child guard, the query for the records filed under the group and the word used in the
    // messages.
    const QString ending = tree.treeQuery.trimmed().toLower();
    const QString idText = Number(id);
    const auto childGuard = [&](const QString &table, const char *message) {
        return DeleteGuard{QStringLiteral("select Parent from ") + table + QStringLiteral(" where Parent=") +
                               idText,
                           QLatin1String(message)};
    };

    GuardedDelete deletion;
    QString recordsQuery;
    QString word;
    if (EndsWith(ending, "group")) {
        deletion.guards << childGuard(tree.treeSource,
                                      "You cannot delete this category. It has child categories.");
        recordsQuery = tree.baseQuery + QStringLiteral(" where Categories=") + idText;
        word = QStringLiteral("Category");
    } else if (EndsWith(ending, "type")) {
        deletion.guards << childGuard(tree.treeSource, "You cannot delete this type. It has child types.");
        recordsQuery = tree.baseQuery + QStringLiteral(" where CType=") + idText;
        word = QStringLiteral("Type");
    } else if (EndsWith(ending, "location")) {
        deletion.guards << childGuard(QStringLiteral("Location"),
                                      "You cannot delete this location. It has child locations.");
        // For locations the base query is used as it stands, with no condition added.
        recordsQuery = tree.baseQuery;
        word = QStringLiteral("Location");
    } else if (EndsWith(ending, "abc")) {
        // A letter node has no child guard; its records are found by the condition NodeConditionOf
        // builds for the node.
        recordsQuery = tree.baseQuery + NodeConditionOf(tree.kind, tree.treeSource, id, nodeText);
        word = QStringLiteral("Letter");
    } else if (EndsWith(ending, "manufacturer")) {
        deletion.guards << DeleteGuard{
            QStringLiteral("select Manufacturer from Material where Manufacturer=") + idText,
            QStringLiteral("You cannot delete this Manufacturer. It is in use.")};
        recordsQuery = tree.baseQuery + QStringLiteral(" where Manufacturer=") + idText;
        word = QStringLiteral("manufacturer");
    } else {
        return std::nullopt;
    }
    // Gives e.g. "You cannot delete this Category. Category has items"; this guard follows any
    // child guard, so child groups are reported first.
    const QString hasItems = QStringLiteral("You cannot delete this ") + word + QStringLiteral(". ") + word +
                             QStringLiteral(" has items");
    deletion.guards << DeleteGuard{recordsQuery, hasItems};
    if (word == QLatin1String("Location")) {
        // Nothing on hand is not enough: a movement must never name a deleted location.
        deletion.guards << DeleteGuard{
            QStringLiteral("select top 1 PKey from MaterialAction where FromLocation=") + idText +
                QStringLiteral(" or ToLocation=") + idText,
            hasItems};
    }

    const QString byId = QStringLiteral(" where GroupID=") + idText;
    // Every lower-case "select" in the tree query becomes "delete", so the statement removes what
    // the tree query would select for this id; the exists query reuses the query unchanged.
    deletion.statement =
        QString(tree.treeQuery + byId).replace(QLatin1String("select"), QLatin1String("delete"));
    deletion.existsQuery = tree.treeQuery + byId;
    return deletion;
}

// --- Drag and drop ---------------------------------------------------------------------

DropAction DropActionOf(const QString &tablePrefix, const QString &treeSource)
{
    // Names are compared exactly, case included: with prefix "Material", "MaterialGroup" gives
    // Category and "MaterialType" gives Type, while "Manufacturer" and "Location" take no prefix.
    if (treeSource == tablePrefix + QStringLiteral("Group"))
        return DropAction::Category;
    if (treeSource == tablePrefix + QStringLiteral("Type"))
        return DropAction::Type;
    if (treeSource == QLatin1String("Manufacturer"))
        return DropAction::Manufacturer;
    if (treeSource == QLatin1String("Location"))
        return DropAction::Transfer;
    return DropAction::None;
}

bool RefileRecord(const QString &kind, qint32 key, DropAction action, qint32 targetId)
{
    QString field;
    // Only category, type and manufacturer drops change a field of the record; Transfer and None
    // return false without touching the database.
    switch (action) {
    case DropAction::Category:
        field = QStringLiteral("Categories");
        break;
    case DropAction::Type:
        field = QStringLiteral("cType");
        break;
    case DropAction::Manufacturer:
        field = QStringLiteral("Manufacturer");
        break;
    case DropAction::None:
    case DropAction::Transfer:
        return false;
    }
    const QString table = RecordTable(kind);
    if (table.isEmpty())
        return false;
    RecordSet record;
    // False when the kind has no record table, the record is gone or the table lacks the field;
    // otherwise the field takes the target id and the record is saved.
    if (!Open(record,
              QStringLiteral("select * from ") + table + QStringLiteral(" where PKey=") + Number(key)) ||
        record.eof() || record.fieldIndex(field) < 0)
        return false;
    record.setValue(field, targetId);
    SaveChanges(record);
    return true;
}

// --- Find ---------------------------------------------------------------------------------

int FindInGrid(const QAbstractItemModel &model, int currentRow, const QString &text)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    const QString wanted = text.toLower();
    // Matching is a case-insensitive substring test over every column but the first; no rows or
    // empty text give -1.
    if (rows == 0 || wanted.isEmpty())
        return -1;
    const auto search = [&](int from) {
        for (int row = from; row < rows; ++row) {
            for (int column = 1; column < columns; ++column) {
                if (model.index(row, column).data().toString().toLower().contains(wanted))
                    return row;
            }
        }
        return -1;
    };
    // The search starts below the current row and wraps to the top; from the last row or from no
    // row it starts at 0 and makes one pass. With 5 rows and current row 2, rows 3 and 4 are
    // tried, then rows 0 to 4.
    const int start = currentRow >= rows - 1 || currentRow < 0 ? 0 : currentRow + 1;
    const int found = search(start);
    if (found >= 0 || start == 0)
        return found;
    return search(0);
}

QString DatabaseSearchQuery(const QString &kind, const QString &treeSource, const QString &text)
{
    // Items match by name anywhere or by exact bar code, except in the rent-group tree, which gets
    // no query; companies match by name; any other kind gives an empty query.
    if (kind == QLatin1String("Material") && treeSource != QLatin1String("RentGroup"))
        return QStringLiteral("select * from Material where MaterialName like ") + LikeAnywhere(text) +
               QStringLiteral(" OR BarCode='") + QuoteSql(text) + QLatin1Char('\'');
    if (kind == QLatin1String("Company"))
        return QStringLiteral("select * from Company where CompanyName like ") + LikeAnywhere(text);
    return QString();
}

QList<FoundRecord> SearchDatabase(const QString &kind, const QString &treeSource, const QString &text)
{
    const QString query = DatabaseSearchQuery(kind, treeSource, text);
    RecordSet records;
    // An empty query or a failed open gives an empty list.
    if (query.isEmpty() || !Open(records, query))
        return {};
    // Only items and companies get a query, so the name field follows the kind.
    const QString nameField =
        kind == QLatin1String("Material") ? QStringLiteral("MaterialName") : QStringLiteral("CompanyName");
    QList<FoundRecord> found;
    for (; !records.eof(); records.moveNext())
        found.append({ToLong(records.value(QStringLiteral("PKey"))),
                      TextOrEmpty(records.value(nameField)).toString()});
    return found;
}

// KeptOnLocation() appears in both the select list and the where clause, so only locations with a
// non-zero figure are listed, each with that figure as On_Location.
QString ItemLocationsQuery(qint32 itemKey)
{
    // The figures the database keeps per item and location, as the location
    // view shows them; the item's rows are found by the key of that table.
    return QStringLiteral("select Location.GroupID,") + KeptOnLocation() +
           QStringLiteral(" As On_Location from Location INNER JOIN StockOnLocation ON Location.GroupID = "
                          "StockOnLocation.Location where StockOnLocation.MaterialKey = ") +
           QString::number(itemKey) + QStringLiteral(" and ") + KeptOnLocation() + QStringLiteral(" <> 0");
}

std::optional<RecordNode> NodeOfRecord(const QString &kind, const QString &treeSource, qint32 key)
{
    // Dispatches on list kind and tree source, both matched exactly, and any pair not listed gives
    // nullopt. In the item lists the "Company" tree files items by their Vendor field, and the
    // location tree by the first location the location query returns.
    if (kind == QLatin1String("Material")) {
        const QString table = QStringLiteral("Material");
        if (treeSource == QLatin1String("Location"))
            return NodeOfItemLocation(key);
        if (treeSource == QLatin1String("MaterialGroup"))
            return NodeByGroup(table, key, QStringLiteral("Categories"));
        if (treeSource == QLatin1String("MaterialType"))
            return NodeByGroup(table, key, QStringLiteral("cType"));
        if (treeSource == QLatin1String("Manufacturer"))
            return NodeByGroup(table, key, QStringLiteral("Manufacturer"));
        if (treeSource == QLatin1String("Company"))
            return NodeByGroup(table, key, QStringLiteral("Vendor"));
        if (treeSource == QLatin1String("MaterialABC"))
            return NodeByFirstLetter(table, key, QStringLiteral("MaterialName"));
    } else if (kind == QLatin1String("Company")) {
        const QString table = QStringLiteral("Company");
        if (treeSource == QLatin1String("CompanyGroup"))
            return NodeByGroup(table, key, QStringLiteral("Categories"));
        if (treeSource == QLatin1String("CompanyType"))
            return NodeByGroup(table, key, QStringLiteral("cType"));
        if (treeSource == QLatin1String("CompanyABC"))
            return NodeByFirstLetter(table, key, QStringLiteral("CompanyName"));
    }
    return std::nullopt;
}
