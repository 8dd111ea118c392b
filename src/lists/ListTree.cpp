/*
 * A QTreeWidget whose nodes are each found by a string key kept in m_nodes. It builds three kinds
 * of tree from queries. For group tables the rows go into the GroupOutline m_outline, and items
 * are made lazily: m_outlineItems holds one item pointer per outline node, null until that item is
 * made. Children are made when a node expands, or when node, findNode or selectNode reach a group.
 * Record trees get category nodes plus records placed under them, and ExpandCategory loads a
 * category's records on demand. startTree resets all of this, and dropped list rows are reported
 * by the target node's key.
 */
#include "ListTree.h"

#include "ListSidePanel.h"
#include "ListViews.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QTreeWidgetItemIterator>

#include <limits>

namespace {

// Each item keeps its key in the column 0 data under this role.
constexpr int kKeyRole = Qt::UserRole;
// Ceiling on how many nodes EnclosingCategoryKey checks.
constexpr int kMaxAncestorSteps = 101;

// A link column of a row: 0 for a null, a missing column (-1) or a text that
// is no number.
qint32 LinkValue(const RecordSet &records, int column)
{
    if (column < 0)
        return 0;
    // Numbers outside the 32-bit range become 0 instead of wrapping; for example, 3000000000 gives
    // 0.
    const auto inRange = [](qint64 number) {
        return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()
                   ? static_cast<qint32>(number)
                   : 0;
    };
    // Whole numbers, as link columns hold them, are read from the column's
    // storage: a tree reads one or two per row of a large table.
    if (const std::optional<qint64> number = records.wholeNumber(column))
        return inRange(*number);
    const QVariant value = records.value(column);
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return inRange(value.toLongLong());
    // Any other value goes through ToLong; if that throws, the link counts as 0.
    try {
        return ToLong(value);
    } catch (const std::exception &) {
        return 0;
    }
}

// The text of a column of a row; empty for a null or a missing column.
QString TextValue(const RecordSet &records, int column)
{
    return column < 0 ? QString() : records.text(column);
}

QString KeyText(qint32 key)
{
    // Keys use plain decimal text, the same text outlineNodeOf compares against.
    return QString::number(key);
}

} // namespace

ListTree::ListTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setFont(UnshapedFont());
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    // Expanding an outline node makes its children on demand. Nodes outside the outline come back
    // as kNone and are left alone.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *expanded) {
        const int outlineNode = outlineNodeOf(keyOf(expanded));
        if (outlineNode != GroupOutline::kNone)
            makeOutlineChildren(outlineNode);
    });
}

void ListTree::clearTree(const QString &rootCaption)
{
    // Leaves only the bold root, added to the shown tree at once.
    addTopLevelItem(startTree(rootCaption));
}

QTreeWidgetItem *ListTree::startTree(const QString &rootCaption)
{
    // clear() deletes the items, so m_nodes and m_outlineItems must be emptied as well, or they
    // would keep pointers to deleted items.
    clear();
    m_nodes.clear();
    m_outline.reset(rootCaption);
    m_outlineItems.clear();
    auto *rootNode = new QTreeWidgetItem(QStringList{rootCaption});
    // The outline's root shares the root's key, since outline keys are kRootNodeKey followed by a
    // group id.
    rootNode->setData(0, kKeyRole, kRootNodeKey);
    QFont bold = rootNode->font(0);
    bold.setBold(true);
    rootNode->setFont(0, bold);
    m_nodes.insert(kRootNodeKey, rootNode);
    // The root is returned without being added to the tree; the caller decides when to show it.
    return rootNode;
}

QTreeWidgetItem *ListTree::addNodeUnder(QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    // A null parent or a key already present gives null and leaves the existing node as it is, so
    // the first node with a key wins.
    if (!parent || m_nodes.contains(key))
        return nullptr;
    auto *child = new QTreeWidgetItem(parent, QStringList{text});
    child->setData(0, kKeyRole, key);
    m_nodes.insert(key, child);
    return child;
}

QTreeWidgetItem *ListTree::addNode(const QString &key, const QString &parentKey, const QString &text)
{
    // node() can make a lazy outline item, so a child may be placed under a group that has not
    // been expanded.
    return addNodeUnder(node(parentKey), key, text);
}

QTreeWidgetItem *ListTree::addLeadingNode(const QString &key, const QString &text)
{
    if (m_nodes.contains(key))
        return nullptr;
    auto *leading = new QTreeWidgetItem(QStringList{text});
    leading->setData(0, kKeyRole, key);
    QFont bold = leading->font(0);
    bold.setBold(true);
    leading->setFont(0, bold);
    m_nodes.insert(key, leading);
    // Placed at the top level, ahead of the root.
    insertTopLevelItem(0, leading);
    return leading;
}

// The root, and any key outside the outline, give an empty list.
QList<qint32> ListTree::groupIdsUnder(const QString &key) const
{
    const int top = outlineNodeOf(key);
    QList<qint32> ids;
    if (top == GroupOutline::kNone || top == GroupOutline::kRoot)
        return ids;
    // Walked from the outline, so the groups below a node not yet expanded
    // count as well.
    QList<int> pending{top};
    // Depth first, with children pushed in reverse so that they come off in order. A with children
    // B and C gives A, B, B's subtree, then C.
    while (!pending.isEmpty()) {
        const int next = pending.takeLast();
        ids << m_outline.id(next);
        const QList<int> &children = m_outline.children(next);
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending << *child;
    }
    return ids;
}

QTreeWidgetItem *ListTree::node(const QString &key)
{
    // Items already made come first; otherwise an outline group's item is made on the spot.
    if (QTreeWidgetItem *made = m_nodes.value(key))
        return made;
    const int outlineNode = outlineNodeOf(key);
    return outlineNode == GroupOutline::kNone ? nullptr : makeOutlineNode(outlineNode);
}

QTreeWidgetItem *ListTree::root() const
{
    return m_nodes.value(kRootNodeKey);
}

QString ListTree::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QTreeWidgetItem *ListTree::selectedNode() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (!selected.isEmpty())
        return selected.first();
    // Falls back to the current item when nothing is selected.
    return currentItem();
}

bool ListTree::selectNode(const QString &key)
{
    QTreeWidgetItem *wanted = node(key);
    if (!wanted)
        return false;
    setCurrentItem(wanted);
    wanted->setSelected(true);
    scrollToItem(wanted);
    return true;
}

QTreeWidgetItem *ListTree::findNode(const QString &text)
{
    // When an outline exists, its texts are searched, so groups whose items are not made yet are
    // found as well.
    if (!m_outlineItems.isEmpty()) {
        const int found = m_outline.findText(text);
        return found == GroupOutline::kNone ? nullptr : makeOutlineNode(found);
    }
    for (QTreeWidgetItemIterator made(this); *made; ++made) {
        if ((*made)->text(0) == text)
            return *made;
    }
    return nullptr;
}

int ListTree::outlineNodeOf(const QString &key) const
{
    if (m_outlineItems.isEmpty() || !key.startsWith(kRootNodeKey))
        return GroupOutline::kNone;
    if (key.size() == kRootNodeKey.size())
        return GroupOutline::kRoot;
    // Only the key a row's id makes: "gr07" or "gr+7" names no row.
    const QStringView idText = QStringView(key).mid(kRootNodeKey.size());
    bool ok = false;
    const qint32 id = idText.toInt(&ok);
    if (!ok || idText != KeyText(id))
        return GroupOutline::kNone;
    return m_outline.nodeOfId(id);
}

bool ListTree::outlineChildrenMade(int outlineNode) const
{
    const QList<int> &children = m_outline.children(outlineNode);
    // makeOutlineChildren makes all of a node's children together, so an existing first child item
    // means they are all made. A childless node always counts as made.
    return children.isEmpty() || m_outlineItems[children.first()];
}

QTreeWidgetItem *ListTree::makeOutlineNode(int outlineNode)
{
    // The ancestors whose children are still to be made, the nearest last.
    QList<int> unmade;
    // Climbs only to the first ancestor whose children exist, then makes the children top down, so
    // each parent item exists before its children are added.
    for (int ancestor = m_outline.parent(outlineNode);
         ancestor != GroupOutline::kNone && !outlineChildrenMade(ancestor);
         ancestor = m_outline.parent(ancestor))
        unmade.prepend(ancestor);
    for (const int ancestor : std::as_const(unmade))
        makeOutlineChildren(ancestor);
    return m_outlineItems[outlineNode];
}

void ListTree::makeOutlineChildren(int outlineNode)
{
    QTreeWidgetItem *parent = m_outlineItems[outlineNode];
    // A missing parent item, or children already made, makes repeated calls do nothing.
    if (!parent || outlineChildrenMade(outlineNode))
        return;
    const QList<int> &children = m_outline.children(outlineNode);
    QList<QTreeWidgetItem *> made;
    made.reserve(children.size());
    for (const int child : children) {
        const QString key = kRootNodeKey + KeyText(m_outline.id(child));
        auto *item = new QTreeWidgetItem(QStringList{m_outline.text(child)});
        item->setData(0, kKeyRole, key);
        // Without this, QTreeWidget shows no expand arrow for a group whose child items are not
        // made yet.
        if (!m_outline.children(child).isEmpty())
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        m_nodes.insert(key, item);
        m_outlineItems[child] = item;
        made.append(item);
    }
    // One insertion for all of them: a shown tree hears of it once.
    parent->addChildren(made);
    // Once its children exist, the parent's arrow follows its real children.
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void ListTree::BuildTree(const QString &treeSource, const QString &treeCaption, qint32 userKey)
{
    // The nodes are put together apart from the tree and shown in one step
    // at the end, however the building ends: a node added to a shown tree
    // is announced to the view one by one, which costs more than the node.
    QTreeWidgetItem *rootNode = startTree(treeCaption);
    // The guard adds the root on every return, including the early ones after a failed query.
    const auto show = qScopeGuard([this, rootNode] { addTopLevelItem(rootNode); });
    // "Zerolevel" gives only the root with a single fixed node under it.
    if (treeSource == QLatin1String("Zerolevel")) {
        addNode(kZeroLevelNodeKey, kRootNodeKey, QStringLiteral("Zero level items"));
        return;
    }

    if (IsRecordTree(treeSource)) {
        RecordSet categories;
        OpenQuery(categories, TreeCategoriesQuery(treeSource));
        if (!categories.isOpen())
            return;
        // Room for every category plus the root.
        m_nodes.reserve(categories.recordCount() + 1);
        const int groupColumn = categories.fieldIndex(QStringLiteral("GroupID"));
        const int parentColumn = categories.fieldIndex(QStringLiteral("Parent"));
        const int nameColumn = categories.fieldIndex(QStringLiteral("GroupName"));
        const QColor blue(0, 0, 255);
        for (; !categories.eof(); categories.moveNext()) {
            const qint32 parent = LinkValue(categories, parentColumn);
            // A parent of 0 puts the category under the root.
            const QString parentKey = parent == 0 ? kRootNodeKey : kCategoryNodePrefix + KeyText(parent);
            QTreeWidgetItem *category =
                addNode(kCategoryNodePrefix + KeyText(LinkValue(categories, groupColumn)), parentKey,
                        TextValue(categories, nameColumn));
            // addNode fails for a duplicate id or for a parent not yet added, so a category must
            // come after its parent in the query's order, or it is skipped.
            if (!category)
                continue;
            QFont bold = category->font(0);
            bold.setBold(true);
            category->setFont(0, bold);
            category->setForeground(0, blue);
            // Its records come when it is expanded: show it as expandable.
            category->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        RecordSet records;
        OpenQuery(records, TreeRecordsQuery(treeSource));
        if (!records.isOpen())
            return;
        const int keyColumn = records.fieldIndex(QStringLiteral("PKey"));
        const int recordParentColumn = records.fieldIndex(QStringLiteral("Parent"));
        for (; !records.eof(); records.moveNext()) {
            const qint32 parent = LinkValue(records, recordParentColumn);
            // A record goes under its parent record only when that parent already exists; a parent
            // of 0, unknown, or coming later puts it under the root.
            const QString parentKey = parent != 0 && node(kRootNodeKey + KeyText(parent))
                                          ? kRootNodeKey + KeyText(parent)
                                          : kRootNodeKey;
            addNode(kRootNodeKey + KeyText(LinkValue(records, keyColumn)), parentKey,
                    RecordTreeNodeText(treeSource, records));
        }
        return;
    }

    RecordSet rows;
    OpenQuery(rows, TreeRowsQuery(treeSource));
    if (!rows.isOpen())
        return;
    // An empty letters table is first filled by CreateLetterRows, and the filled set replaces
    // rows.
    if (IsLetterTable(treeSource) && rows.recordCount() == 0) {
        // The letters are added to the table through all of its columns.
        RecordSet letters;
        OpenQuery(letters, TreeTableQuery(treeSource));
        if (!letters.isOpen())
            return;
        CreateLetterRows(letters, userKey);
        rows = std::move(letters);
    }
    const int groupColumn = rows.fieldIndex(QStringLiteral("GroupID"));
    const int parentColumn = rows.fieldIndex(QStringLiteral("Parent"));
    const int nameColumn = rows.fieldIndex(QStringLiteral("GroupName"));
    m_outline.reserve(rows.recordCount());
    // moveFirst starts the read at the first row, whatever position the set was left at.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        m_outline.add(LinkValue(rows, groupColumn), LinkValue(rows, parentColumn),
                      TextValue(rows, nameColumn));
    // One null slot per outline node; only the root slot has an item at this point.
    m_outlineItems.fill(nullptr, m_outline.count());
    m_outlineItems[GroupOutline::kRoot] = rootNode;
    // Only the top-level groups are made now; deeper ones wait for expansion or lookup.
    makeOutlineChildren(GroupOutline::kRoot);
    if (IsLetterTable(treeSource))
        addNode(kOtherInitialsNodeKey, kRootNodeKey, kOtherInitialsNodeText);
}

bool ListTree::ExpandCategory(QTreeWidgetItem *categoryNode, const QString &treeSource)
{
    const QString categoryKey = keyOf(categoryNode);
    if (!IsCategoryNodeKey(categoryKey) || !IsRecordTree(treeSource))
        return false;
    // The category id is the text after the prefix; a key that does not parse gives false and
    // loads nothing.
    const QString categoryId = categoryKey.mid(kCategoryNodePrefix.size());
    bool ok = false;
    const qint32 category = categoryId.toInt(&ok);
    if (!ok)
        return false;
    RecordSet records;
    OpenQuery(records, CategoryRecordsQuery(treeSource, category));
    if (records.isOpen()) {
        const int keyColumn = records.fieldIndex(QStringLiteral("PKey"));
        const int parentColumn = records.fieldIndex(QStringLiteral("Parent"));
        const int categoryColumn = records.fieldIndex(QStringLiteral("Categories"));
        const int nameColumn = records.fieldIndex(RecordTreeNameColumn(treeSource));
        for (; !records.eof(); records.moveNext()) {
            const QString key = kRootNodeKey + KeyText(LinkValue(records, keyColumn));
            // Records already in the tree, from the build or an earlier expansion, are skipped, so
            // expanding twice adds nothing.
            if (node(key))
                continue;
            const qint32 parent = LinkValue(records, parentColumn);
            // A parent of 0 puts the record under the category named in its Categories column.
            // Otherwise it goes under its parent record, and it is dropped if that parent is not
            // in the tree yet.
            const QString parentKey = parent == 0
                                          ? kCategoryNodePrefix + KeyText(LinkValue(records, categoryColumn))
                                          : kRootNodeKey + KeyText(parent);
            addNode(key, parentKey, TextValue(records, nameColumn));
        }
    }
    // A category that turned out empty loses its expand arrow.
    if (categoryNode->childCount() == 0)
        categoryNode->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return categoryNode->childCount() > 0;
}

QString ListTree::EnclosingCategoryKey(const QTreeWidgetItem *node)
{
    // The walk starts at the node itself: a selected category is its own.
    const QTreeWidgetItem *ancestor = node;
    // At most kMaxAncestorSteps nodes are checked, counting the node itself; no match gives an
    // empty key.
    for (int step = 0; ancestor && step < kMaxAncestorSteps; ++step, ancestor = ancestor->parent()) {
        const QString key = keyOf(ancestor);
        if (key.startsWith(kCategoryNodePrefix))
            return key;
    }
    return QString();
}

QString ListTree::rowMimeType()
{
    // Drags in any other format are ignored by the three drag handlers below.
    return QStringLiteral("application/x-stocklane-list-row");
}

void ListTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(rowMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(rowMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListTree::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(rowMimeType())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The key of the item under the drop point; a drop on the empty area gives an empty key.
    Q_EMIT rowDropped(keyOf(itemAt(event->position().toPoint())));
}
