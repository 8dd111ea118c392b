#pragma once

#include "ListQueries.h"

#include <QString>
#include <QStringList>

#include <optional>

class RecordSet;
struct ListKind;

// The views of a list: what its tree shows. Each view has a fixed id, the
// number its combo entry carries and the settings keep.
enum ListViewId : int {
    ViewCategories = 1,
    ViewLetters = 2,
    ViewTypes = 3,
    ViewCompanies = 4,
    ViewProjects = 5,
    ViewPersons = 7,
    ViewLocations = 8,
    ViewManufacturers = 9,
    ViewRent = 10,
    ViewZeroLevel = 11,
};

struct ListView
{
    int id = 0;
    QString entryText;         // of the combo entry
    QString TreeSource;        // a tree table or a keyword ("Company", "Location", "Zerolevel", ...)
    QString TreeCaption;       // text of the root node
    bool groupButtons = false; // the group buttons below the tree are shown
};

// The view with that id as the kind offers it; nothing when it does not.
std::optional<ListView> ListViewOf(const ListKind &kind, int viewId);

// The views of the kind in the order of its combo entries.
QList<ListView> ListViewsOf(const ListKind &kind);

// "select * from " + TreeSource.
QString TreeQueryOf(const QString &treeSource);

// --- Nodes ---------------------------------------------------------------------

inline const QString kRootNodeKey = QStringLiteral("gr");
inline const QString kCategoryNodePrefix = QStringLiteral("grcat");
inline const QString kZeroLevelNodeKey = QStringLiteral("gr1");
// The node after "Z" of an alphabetical tree: the names that begin with no
// letter A to Z (FiledLetters.h). It names no row, so its id is 0.
inline const QString kOtherInitialsNodeKey = QStringLiteral("gr#");
inline const QString kOtherInitialsNodeText = QStringLiteral("#");

// The item list's node above the category tree: every item.
inline const QString kAllItemsNodeKey = QStringLiteral("grall");
inline const QString kAllItemsNodeText = QStringLiteral("All items");

// The item list's node of the items below their minimum, under "All items".
inline const QString kBelowMinimumNodeKey = QStringLiteral("grmin");
inline const QString kBelowMinimumNodeText = QStringLiteral("Below minimum");

// Whether the list of the kind shows "All items" (and "Below minimum") above
// the tree of the source.
bool HasAllItemsNode(const ListKind &kind, const QString &treeSource);

// The number after the first two characters of a node key: 0 for the root
// and for "grcat" nodes.
qint32 NodeIdOfKey(const QString &nodeKey);

bool IsCategoryNodeKey(const QString &nodeKey);

// The id the node query uses: the roots of the vendor and location trees
// list nothing (-99).
qint32 NodeQueryId(const QString &treeSource, qint32 nodeId);

// The WHERE part for a node of a tree source, in the list of a kind. The
// letter of an alphabetical node is its text without surrounding blanks:
// a letter A to Z lists the names filed under it (FiledLetters.h), any other
// text (a renamed letter) the names that begin with it, quoted for SQL.
QString NodeConditionOf(const QString &kind, const QString &treeSource, qint32 queryId,
                        const QString &nodeText);

// What the list query of a node is made of.
struct NodeQuery
{
    QString BaseQuery;
    QStringList ShownFields;
    QString NodeCondition;
    // False where a filter in force is not applied (the rent view).
    bool filterApplies = true;
    // The rent view's movement buttons for this node.
    bool showReceive = true;
    bool showShip = true;
    // The base query has no WHERE part and the node adds none: a filter
    // starts one.
    bool unconditioned = false;
};

// Under "Include subgroups" the item list's category and location nodes show
// their whole subtree.
struct NodeSubtree
{
    bool include = false;
    // The node's group id and those of every group below it; empty for the
    // root, whose subtree is every group.
    QList<qint32> groupIds;
};

// The base query, shown fields and condition of a node. `kindBase` is the
// kind's base query as the window holds it; the item list reads its column
// file again, the location and rent views replace the base query.
// "All items" lists the kind's base query unconditioned. With a subtree to
// include, a category node lists the items of every category in it (the
// root every item) and a location node the items with stock at its
// locations, summed (the root: at any location).
NodeQuery NodeQueryOf(const ListKind &kind, const QString &treeSource, const QString &nodeKey,
                      const QString &nodeText, const ColumnTable &columns, const ListBaseQuery &kindBase,
                      const NodeSubtree &subtree = {});

// Whether "Include subgroups" changes what the node of the source lists.
bool SubtreeApplies(const ListKind &kind, const QString &treeSource);

// BaseQuery + NodeCondition, and " AND " + the filter condition when one is
// given.
QString ListQueryText(const NodeQuery &query, const QString &filterCondition);

// The query of one record of the list, for showing it again after an edit.
QString RecordQueryText(const QString &baseQuery, const QString &treeSource, qint32 key);

// --- Tree queries ----------------------------------------------------------------

// The key, parent and name of the rows of a tree table, in the order the
// tree takes them.
QString TreeRowsQuery(const QString &treeSource);
// The same rows with every column, for adding rows.
QString TreeTableQuery(const QString &treeSource);
// The tree sources whose trees hold categories and records ("Company",
// "Person", "Project").
bool IsRecordTree(const QString &treeSource);
// The category rows of a record tree.
QString TreeCategoriesQuery(const QString &treeSource);
// The records of a record tree that have no category.
QString TreeRecordsQuery(const QString &treeSource);
// The record table and name column a category of a record tree lists, and
// the query of one category's records.
QString RecordTreeTable(const QString &treeSource);
QString RecordTreeNameColumn(const QString &treeSource);
QString CategoryRecordsQuery(const QString &treeSource, qint32 categoryId);
// The text of a record node of a record tree: the name, for persons
// LastName + " " + FirstName.
QString RecordTreeNodeText(const QString &treeSource, const RecordSet &records);
// An alphabetical tree table ("...ABC").
bool IsLetterTable(const QString &treeSource);
// Adds the letters A to Z to an open, empty letter table and saves them;
// throws DataError when the save fails.
void CreateLetterRows(RecordSet &letters, qint32 userKey);

// --- Records of a list ---------------------------------------------------------

// "select * from " + table + " where PKey=" + key.
QString RecordByKeyQuery(const QString &table, qint32 key);

// Sets one link column of a record (its category or type) and saves it;
// false when the record is not there. Throws DataError when the save fails.
bool RefileRecord(const QString &table, qint32 key, const QString &linkField, qint32 value);

// The picker's search over the shown fields of a result set: every field but
// the key, numbers and dates through "str(", the text quoted for SQL. Empty
// when the result has no field to search.
QString SearchCondition(const RecordSet &shown, const QString &text);

// "select categories from " + table + " where PKey=" + key.
QString RecordCategoryQuery(const QString &table, qint32 key);
