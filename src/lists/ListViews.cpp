/*
 * Builds the view descriptions and SQL text that a list window's tree and grid run on. ListViewOf
 * maps a kind's view id to a tree source and captions. NodeQueryOf turns a selected node's key and
 * text into a base query, shown fields and a WHERE part. ListQueryText then joins that with any
 * filter, and RecordQueryText narrows the same base to one record. The tree-query functions give
 * the rows a tree is filled from, and the record helpers read, refile and search single records.
 * Every function is stateless and builds queries by joining strings, with free text passed through
 * QuoteSql.
 */
#include "ListViews.h"

#include "FiledLetters.h"
#include "ListKinds.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QDateTime>

namespace {

// Tree sources named by keyword rather than by a table prefix plus suffix; the query builders
// below compare against these to choose their branch.
const QString kLocation = QStringLiteral("Location");
const QString kRentGroup = QStringLiteral("RentGroup");
const QString kCompany = QStringLiteral("Company");
const QString kPerson = QStringLiteral("Person");
const QString kProject = QStringLiteral("Project");
const QString kZeroLevel = QStringLiteral("Zerolevel");

bool IsKind(const ListKind &kind, const char *regim)
{
    return kind.regim == QLatin1String(regim);
}

QString Id(qint32 id)
{
    return QString::number(id);
}

// "3,7,12" for an IN list.
QString IdList(const QList<qint32> &ids)
{
    QString list;
    list.reserve(ids.size() * 6);
    for (const qint32 id : ids) {
        // A comma goes before every id but the first, so an empty list gives an empty string and
        // NodeQueryOf only passes lists of at least one id.
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += Id(id);
    }
    return list;
}

// The field an alphabetical tree's letter compares with.
QString LetterField(const QString &treeSource)
{
    // Only these five letter tables have a field; any other "...ABC" source gets an empty one, and
    // NodeConditionOf then adds no condition for it.
    if (treeSource == QLatin1String("MaterialABC"))
        return QStringLiteral("MaterialName");
    if (treeSource == QLatin1String("CompanyABC"))
        return QStringLiteral("FullName");
    if (treeSource == QLatin1String("PersonABC"))
        return QStringLiteral("LastName");
    if (treeSource == QLatin1String("UsersABC"))
        return QStringLiteral("UserName");
    if (treeSource == QLatin1String("DocumentABC"))
        return QStringLiteral("trim(DocumentName)");
    return QString();
}

// "'A','a','À',..." for an IN list.
QString QuotedList(const QStringList &texts)
{
    QStringList quoted;
    quoted.reserve(texts.size());
    // Each text is escaped with QuoteSql and then wrapped in single quotes.
    for (const QString &text : texts)
        quoted << QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

// The first character of the field, as the database counts characters.
QString FirstCharacterOf(const QString &field)
{
    return QStringLiteral("substr(") + field + QStringLiteral(",1,1)");
}

// A node whose text is one letter A to Z lists every name filed under that
// letter; a renamed letter, the names that begin with its text.
QString LetterCondition(const QString &field, const QString &nodeText)
{
    // A one-character text is upper-cased, so " b " and "B" both give 'B'. Longer texts get code 0
    // and fall to the Like branch: for PersonABC, "Mc" gives " where LastName Like 'Mc%'".
    const QString letter = nodeText.trimmed();
    const char32_t code = letter.size() == 1 ? QChar::toUpper(char32_t(letter.front().unicode())) : 0;
    // A letter A to Z matches every initial InitialsFiledUnder files under it, not only the letter
    // itself.
    if (code >= U'A' && code <= U'Z')
        return QStringLiteral(" where ") + FirstCharacterOf(field) + QStringLiteral(" in (") +
               QuotedList(InitialsFiledUnder(static_cast<char>(code))) + QLatin1Char(')');
    return QStringLiteral(" where ") + field + QStringLiteral(" Like '") + QuoteSql(letter) +
           QStringLiteral("%'");
}

// The node after "Z": the names filed under no letter, none and empty ones too.
QString OtherInitialsCondition(const QString &field)
{
    // "is null" catches missing names, since substr of null is null and NOT IN never holds for it;
    // an empty name's first character is empty and so in no list.
    return QStringLiteral(" where (") + field + QStringLiteral(" is null or ") + FirstCharacterOf(field) +
           QStringLiteral(" not in (") + QuotedList(AllLetterInitials()) + QStringLiteral("))");
}

} // namespace

std::optional<ListView> ListViewOf(const ListKind &kind, int viewId)
{
    // Ids the kind does not offer give nothing, as do offered ids the switch has no case for.
    if (!kind.viewIds.contains(viewId))
        return std::nullopt;
    // Each case builds the whole ListView by aggregate assignment in field order: id, entry text,
    // tree source, root caption, group buttons. For example, ViewCategories of a kind with
    // TablePrefix "Material" gets the source "MaterialGroup".
    const QString word = RootWord(kind);
    ListView view;
    view.id = viewId;
    switch (viewId) {
    case ViewCategories:
        view = {viewId, QStringLiteral("Categories"), kind.TablePrefix + QStringLiteral("Group"),
                word + QStringLiteral(" Categories"), true};
        break;
    case ViewLetters:
        view = {viewId, QStringLiteral("ABC...Z"), kind.TablePrefix + QStringLiteral("ABC"),
                word + QStringLiteral(" in alphabetical"), true};
        break;
    case ViewTypes:
        view = {viewId, QStringLiteral("Types"), kind.TablePrefix + QStringLiteral("Type"),
                word + QStringLiteral(" Types"), true};
        break;
    case ViewCompanies:
        // The entry reads "Vendors" for the Material kind; the root caption depends on whether the
        // kind is a picker.
        view = {viewId, IsKind(kind, "Material") ? QStringLiteral("Vendors") : QStringLiteral("Companies"),
                kCompany,
                word + (kind.picker ? QStringLiteral("s by Companies") : QStringLiteral("s by Vendors")),
                false};
        break;
    case ViewProjects:
        view = {viewId, QStringLiteral("Projects"), kProject, kind.regim + QStringLiteral("s by Projects"),
                false};
        break;
    case ViewPersons:
        view = {viewId, QStringLiteral("Persons"), kPerson, kind.regim + QStringLiteral("s by Persons"),
                false};
        break;
    case ViewLocations:
        view = {viewId, QStringLiteral("Locations"), kLocation, word + QStringLiteral("s by Locations"),
                true};
        break;
    case ViewManufacturers:
        view = {viewId, QStringLiteral("Manufacturers"), QStringLiteral("Manufacturer"),
                word + QStringLiteral("s by Manufacturers"), true};
        break;
    case ViewRent:
        view = {viewId, QStringLiteral("Rent"), kRentGroup, QStringLiteral("Rented Items"), false};
        break;
    case ViewZeroLevel:
        view = {viewId, QStringLiteral("Zero level items"), kZeroLevel, QStringLiteral("Zero level items"),
                false};
        break;
    default:
        return std::nullopt;
    }
    return view;
}

QList<ListView> ListViewsOf(const ListKind &kind)
{
    QList<ListView> views;
    // Keeps the order of kind.viewIds and drops ids that ListViewOf rejects.
    for (int id : kind.viewIds) {
        if (const auto view = ListViewOf(kind, id))
            views << *view;
    }
    return views;
}

QString TreeQueryOf(const QString &treeSource)
{
    return QStringLiteral("select * from ") + treeSource;
}

qint32 NodeIdOfKey(const QString &nodeKey)
{
    // "grcat" keys give 0 even when digits follow the prefix.
    if (IsCategoryNodeKey(nodeKey))
        return 0;
    // Drops the "gr" prefix, so "gr12" gives 12, while "gr#", "grall" and "grmin" leave
    // non-numeric rests and give 0.
    const QString rest = nodeKey.mid(2);
    if (!IsNumeric(rest))
        return 0;
    // A numeric text that ToLong cannot convert throws; that also gives 0.
    try {
        return ToLong(rest);
    } catch (...) {
        return 0;
    }
}

bool IsCategoryNodeKey(const QString &nodeKey)
{
    return nodeKey.startsWith(kCategoryNodePrefix);
}

qint32 NodeQueryId(const QString &treeSource, qint32 nodeId)
{
    // Only the Company and Location roots get -99; every other root keeps 0.
    if (nodeId == 0 && (treeSource == kCompany || treeSource == kLocation))
        return -99;
    return nodeId;
}

QString NodeConditionOf(const QString &kind, const QString &treeSource, qint32 queryId,
                        const QString &nodeText)
{
    const QString id = Id(queryId);
    const bool documents = kind == QLatin1String("Document");
    // The order of tests matters: "RentGroup" also ends in "Group" and is kept out here, so it
    // gets an empty condition. A MaterialGroup node 5 gives " where Categories=5".
    if (treeSource.endsWith(QLatin1String("Group")) && treeSource != kRentGroup)
        return QStringLiteral(" where Categories=") + id;
    if (treeSource.endsWith(QLatin1String("Type")))
        return QStringLiteral(" where CType=") + id;
    if (treeSource == QLatin1String("Manufacturer"))
        return QStringLiteral(" where Manufacturer=") + id;
    if (treeSource == kZeroLevel)
        return QStringLiteral(" where SumQuantity=0 or SumQuantity is null");
    // Letter tables are matched by the node's text, not its id.
    if (IsLetterTable(treeSource)) {
        const QString field = LetterField(treeSource);
        return field.isEmpty() ? QString() : LetterCondition(field, nodeText);
    }
    // In the Company tree, items match by vendor, documents by either party, and other kinds by
    // CompanyKey.
    if (treeSource == kCompany) {
        if (kind == QLatin1String("Material"))
            return QStringLiteral(" where Vendor=") + id;
        if (documents)
            return QStringLiteral(" where CompanyFrom=") + id + QStringLiteral(" OR CompanyTo=") + id;
        return QStringLiteral(" where CompanyKey=") + id;
    }
    if (treeSource == kPerson) {
        if (documents)
            return QStringLiteral(" where PersonFrom=") + id + QStringLiteral(" OR PersonTo=") + id;
        // Under Person, kinds other than documents compare the id with CompanyKey.
        return QStringLiteral(" where CompanyKey=") + id;
    }
    if (treeSource == kProject)
        return (documents ? QStringLiteral(" where ProjectKey=") : QStringLiteral(" where Project=")) + id;
    // Location, RentGroup and unknown sources get no condition here; NodeQueryOf supplies their
    // base query.
    return QString();
}

bool HasAllItemsNode(const ListKind &kind, const QString &treeSource)
{
    return IsKind(kind, "Material") && treeSource == QLatin1String("MaterialGroup");
}

bool SubtreeApplies(const ListKind &kind, const QString &treeSource)
{
    return IsKind(kind, "Material") &&
           (treeSource == QLatin1String("MaterialGroup") || treeSource == kLocation);
}

NodeQuery NodeQueryOf(const ListKind &kind, const QString &treeSource, const QString &nodeKey,
                      const QString &nodeText, const ColumnTable &columns, const ListBaseQuery &kindBase,
                      const NodeSubtree &subtree)
{
    const qint32 nodeId = NodeIdOfKey(nodeKey);
    const qint32 queryId = NodeQueryId(treeSource, nodeId);
    const bool wholeSubtree = subtree.include && SubtreeApplies(kind, treeSource);
    // A node the tree knows no groups of stands for itself alone.
    const QList<qint32> groupIds = subtree.groupIds.isEmpty() ? QList<qint32>{nodeId} : subtree.groupIds;
    NodeQuery query;
    query.NodeCondition = NodeConditionOf(kind.regim, treeSource, queryId, nodeText);
    // Without this, the "#" node's text would give Like '#%'. It is replaced by the condition for
    // names filed under no letter.
    if (IsLetterTable(treeSource) && nodeKey == kOtherInitialsNodeKey && !LetterField(treeSource).isEmpty())
        query.NodeCondition = OtherInitialsCondition(LetterField(treeSource));
    // The item list rebuilds its base from the column table on every call; other kinds reuse
    // kindBase.
    ListBaseQuery base = IsKind(kind, "Material") ? QueryStringMaterial(columns) : kindBase;
    const bool allItems = nodeKey == kAllItemsNodeKey && HasAllItemsNode(kind, treeSource);
    const bool belowMinimum = nodeKey == kBelowMinimumNodeKey && HasAllItemsNode(kind, treeSource);
    // The order of branches sets precedence: "Below minimum", then "All items" or a subtree's
    // category root, then subtree categories, subtree locations, plain locations, then rent. Any
    // other node keeps the base and the condition from NodeConditionOf.
    if (belowMinimum) {
        base = QueryStringMaterialBelowMinimum(columns);
        query.NodeCondition.clear();
    } else if (allItems || (wholeSubtree && treeSource != kLocation && nodeId == 0)) {
        query.NodeCondition.clear();
        query.unconditioned = true;
    } else if (wholeSubtree && treeSource != kLocation) {
        // Group 4 with subgroups 9 and 11 gives " where Categories in (4,9,11)".
        query.NodeCondition = QStringLiteral(" where Categories in (") + IdList(groupIds) + QLatin1Char(')');
    } else if (wholeSubtree) {
        // The location root passes an empty id list (stock at any location); other nodes pass
        // their subtree's ids.
        base = QueryStringMaterialLocations(columns, nodeId == 0 ? QList<qint32>() : groupIds);
        query.NodeCondition.clear();
    } else if (treeSource == kLocation) {
        // Passes queryId, so the location root asks for location -99.
        base = QueryStringMaterialLocation(columns, queryId);
        query.NodeCondition.clear();
    } else if (treeSource == kRentGroup) {
        query.NodeCondition.clear();
        // The rent queries have no WHERE part of their own to narrow.
        query.filterApplies = false;
        // Nodes 0 and 1 list receipts and hide shipping; node 2 lists shipments and hides
        // receiving; other ids keep the base and both buttons.
        if (nodeId == 0 || nodeId == 1) {
            base = QueryStringMaterialActRecRent();
            query.showShip = false;
        } else if (nodeId == 2) {
            base = QueryStringMaterialActShipRent();
            query.showReceive = false;
        }
    }
    query.BaseQuery = base.query;
    query.ShownFields = base.ShownFields;
    return query;
}

QString ListQueryText(const NodeQuery &query, const QString &filterCondition)
{
    // Without a filter, or where it does not apply, the node's query is the base plus its
    // condition.
    if (filterCondition.isEmpty() || !query.filterApplies)
        return query.BaseQuery + query.NodeCondition;
    if (query.unconditioned)
        return query.BaseQuery + QStringLiteral(" where ") + filterCondition;
    QString condition = query.NodeCondition;
    // Alternatives of a node condition are grouped, so that the filter
    // narrows each of them.
    static const QString where = QStringLiteral(" where ");
    if (condition.startsWith(where) && condition.contains(QLatin1String(" or "), Qt::CaseInsensitive))
        condition = where + QLatin1Char('(') + condition.mid(where.size()) + QLatin1Char(')');
    // " where CompanyFrom=3 OR CompanyTo=3" with filter F gives " where (CompanyFrom=3 OR
    // CompanyTo=3) AND F". An empty node condition joins the filter to the base query's own WHERE
    // part.
    return query.BaseQuery + condition + QStringLiteral(" AND ") + filterCondition;
}

QString RecordQueryText(const QString &baseQuery, const QString &treeSource, qint32 key)
{
    // The location and "Below minimum" queries end in a WHERE part of their own.
    const bool conditioned =
        treeSource == kLocation || baseQuery.contains(QLatin1String(" where "), Qt::CaseInsensitive);
    // A base "select * from X" with key 7 gives "select * from X where PKey=7".
    return baseQuery + (conditioned ? QStringLiteral(" and PKey=") : QStringLiteral(" where PKey=")) +
           Id(key);
}

QString TreeRowsQuery(const QString &treeSource)
{
    // The columns of the tree's index on (Parent, GroupName) and the key: the
    // rows come from the index alone.
    return QStringLiteral("select GroupID, Parent, GroupName from ") + treeSource +
           QStringLiteral(" order by Parent, GroupName");
}

QString TreeTableQuery(const QString &treeSource)
{
    return QStringLiteral("select * from ") + treeSource + QStringLiteral(" order by Parent, GroupName");
}

bool IsRecordTree(const QString &treeSource)
{
    // The Company, Person and Project trees hold category nodes and record nodes, filled by the
    // three queries below.
    return treeSource == kCompany || treeSource == kPerson || treeSource == kProject;
}

QString TreeCategoriesQuery(const QString &treeSource)
{
    return QStringLiteral("select * from ") + treeSource + QStringLiteral("Group order by Parent, GroupName");
}

QString TreeRecordsQuery(const QString &treeSource)
{
    // Categories = 0 marks records with no category. Persons are ordered by last name only, others
    // by Parent and then name; the last branch covers Project and any other source.
    QString suffix;
    if (treeSource == kCompany)
        suffix = QStringLiteral(" where Categories = 0  order by Parent, CompanyName ");
    else if (treeSource == kPerson)
        suffix = QStringLiteral(" where Categories = 0  order by LastName ");
    else
        suffix = QStringLiteral(" where Categories = 0  order by Parent, ProjectName ");
    return QStringLiteral("select * from ") + treeSource + suffix;
}

QString RecordTreeTable(const QString &treeSource)
{
    // The record table has the tree source's own name.
    return treeSource;
}

QString RecordTreeNameColumn(const QString &treeSource)
{
    if (treeSource == kPerson)
        return QStringLiteral("LastName");
    if (treeSource == kProject)
        return QStringLiteral("ProjectName");
    return QStringLiteral("CompanyName");
}

QString CategoryRecordsQuery(const QString &treeSource, qint32 categoryId)
{
    return QStringLiteral("select * from ") + RecordTreeTable(treeSource) +
           QStringLiteral(" where Categories=") + Id(categoryId) + QStringLiteral(" order by Parent, ") +
           RecordTreeNameColumn(treeSource);
}

QString RecordTreeNodeText(const QString &treeSource, const RecordSet &records)
{
    // Throws DataError naming the field when the result lacks it, instead of reading column -1.
    const auto text = [&records](const QString &name) {
        const int column = records.fieldIndex(name);
        if (column < 0)
            throw DataError(QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(name));
        return records.text(column);
    };
    // A person "Smith", "Ann" gives "Smith Ann".
    if (treeSource == kPerson)
        return text(QStringLiteral("LastName")) + QLatin1Char(' ') + text(QStringLiteral("FirstName"));
    return text(RecordTreeNameColumn(treeSource));
}

bool IsLetterTable(const QString &treeSource)
{
    // Any source ending in "ABC" counts, including ones without a LetterField.
    return treeSource.endsWith(QLatin1String("ABC"));
}

void CreateLetterRows(RecordSet &letters, qint32 userKey)
{
    // All 26 rows share one timestamp.
    const QDateTime now = QDateTime::currentDateTime();
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        letters.addNew();
        letters.setValue(QStringLiteral("GroupName"), QString(QChar(letter)));
        // "code" holds the letter's UTF-16 code: 65 for A to 90 for Z.
        letters.setValue(QStringLiteral("code"), static_cast<int>(letter));
        letters.setValue(QStringLiteral("TimeRecord"), now);
        letters.setValue(QStringLiteral("UserRecord"), userKey);
    }
    // The rows are saved together once all are added; moveFirst leaves the set on "A" for the
    // caller.
    SaveChanges(letters);
    letters.moveFirst();
}

QString RecordByKeyQuery(const QString &table, qint32 key)
{
    return QStringLiteral("select * from ") + table + QStringLiteral(" where PKey=") + Id(key);
}

bool RefileRecord(const QString &table, qint32 key, const QString &linkField, qint32 value)
{
    RecordSet record;
    OpenQuery(record, RecordByKeyQuery(table, key));
    // A closed set or no row with that key returns false before any value is set.
    if (!record.isOpen() || record.eof())
        return false;
    record.setValue(linkField, value);
    SaveChanges(record);
    return true;
}

QString SearchCondition(const RecordSet &shown, const QString &text)
{
    const QString pattern = QStringLiteral(" Like '%") + QuoteSql(text) + QStringLiteral("%' ");
    QString condition;
    // Column 0, the key, is skipped; a result with one field or none gives an empty condition.
    for (int column = 1; column < shown.fieldCount(); ++column) {
        const int type = static_cast<int>(shown.fieldType(column));
        // Small integer, integer, single, double, currency and date.
        const bool numeric = type >= 2 && type <= 7;
        const QString name = shown.fieldName(column);
        if (!condition.isEmpty())
            condition += numeric ? QStringLiteral("  OR ") : QStringLiteral(" OR ");
        // For fields PKey, Name (text) and Qty (integer) and text "ab", this gives "Name Like
        // '%ab%'  OR str(Qty) Like '%ab%' ".
        condition += numeric ? QStringLiteral("str(") + name + QLatin1Char(')') + pattern : name + pattern;
    }
    return condition;
}

QString RecordCategoryQuery(const QString &table, qint32 key)
{
    return QStringLiteral("select categories from ") + table + QStringLiteral(" where PKey=") + Id(key);
}
