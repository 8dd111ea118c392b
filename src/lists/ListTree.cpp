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

#include <limits>

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kMaxAncestorSteps = 101;

// A link column of a row: 0 for a null, a missing column (-1) or a text that
// is no number.
qint32 LinkValue(const RecordSet &records, int column)
{
    if (column < 0)
        return 0;
    const QVariant value = records.value(column);
    // Whole numbers, as link columns hold them, need no conversion.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        const qint64 number = value.toLongLong();
        return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()
                   ? static_cast<qint32>(number)
                   : 0;
    }
    try {
        return ToLong(value);
    } catch (const std::exception &) {
        return 0;
    }
}

// The text of a column of a row; empty for a null or a missing column.
QString TextValue(const RecordSet &records, int column)
{
    return column < 0 ? QString() : TextOrEmpty(records.value(column)).toString();
}

QString KeyText(qint32 key)
{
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
}

void ListTree::clearTree(const QString &rootCaption)
{
    addTopLevelItem(startTree(rootCaption));
}

QTreeWidgetItem *ListTree::startTree(const QString &rootCaption)
{
    clear();
    m_nodes.clear();
    auto *rootNode = new QTreeWidgetItem(QStringList{rootCaption});
    rootNode->setData(0, kKeyRole, kRootNodeKey);
    QFont bold = rootNode->font(0);
    bold.setBold(true);
    rootNode->setFont(0, bold);
    m_nodes.insert(kRootNodeKey, rootNode);
    return rootNode;
}

QTreeWidgetItem *ListTree::addNodeUnder(QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    if (!parent || m_nodes.contains(key))
        return nullptr;
    auto *child = new QTreeWidgetItem(parent, QStringList{text});
    child->setData(0, kKeyRole, key);
    m_nodes.insert(key, child);
    return child;
}

QTreeWidgetItem *ListTree::addNode(const QString &key, const QString &parentKey, const QString &text)
{
    return addNodeUnder(node(parentKey), key, text);
}

QTreeWidgetItem *ListTree::node(const QString &key) const
{
    return m_nodes.value(key);
}

QTreeWidgetItem *ListTree::root() const
{
    return node(kRootNodeKey);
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

void ListTree::BuildTree(const QString &treeSource, const QString &treeCaption, qint32 userKey)
{
    // The nodes are put together apart from the tree and shown in one step
    // at the end, however the building ends: a node added to a shown tree
    // is announced to the view one by one, which costs more than the node.
    QTreeWidgetItem *rootNode = startTree(treeCaption);
    const auto show = qScopeGuard([this, rootNode] { addTopLevelItem(rootNode); });
    if (treeSource == QLatin1String("Zerolevel")) {
        addNode(kZeroLevelNodeKey, kRootNodeKey, QStringLiteral("Zero level items"));
        return;
    }

    if (IsRecordTree(treeSource)) {
        RecordSet categories;
        OpenQuery(categories, TreeCategoriesQuery(treeSource));
        if (!categories.isOpen())
            return;
        m_nodes.reserve(categories.recordCount() + 1);
        const int groupColumn = categories.fieldIndex(QStringLiteral("GroupID"));
        const int parentColumn = categories.fieldIndex(QStringLiteral("Parent"));
        const int nameColumn = categories.fieldIndex(QStringLiteral("GroupName"));
        const QColor blue(0, 0, 255);
        for (; !categories.eof(); categories.moveNext()) {
            const qint32 parent = LinkValue(categories, parentColumn);
            const QString parentKey = parent == 0 ? kRootNodeKey : kCategoryNodePrefix + KeyText(parent);
            QTreeWidgetItem *category =
                addNode(kCategoryNodePrefix + KeyText(LinkValue(categories, groupColumn)), parentKey,
                        TextValue(categories, nameColumn));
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
    if (IsLetterTable(treeSource) && rows.recordCount() == 0) {
        // The letters are added to the table through all of its columns.
        RecordSet letters;
        OpenQuery(letters, TreeTableQuery(treeSource));
        if (!letters.isOpen())
            return;
        CreateLetterRows(letters, userKey);
        rows = std::move(letters);
    }
    m_nodes.reserve(rows.recordCount() + 1);
    const int groupColumn = rows.fieldIndex(QStringLiteral("GroupID"));
    const int parentColumn = rows.fieldIndex(QStringLiteral("Parent"));
    const int nameColumn = rows.fieldIndex(QStringLiteral("GroupName"));
    // The nodes by row id, for finding a parent without making its key; id 0
    // is the root, whatever row may carry that id.
    QHash<qint32, QTreeWidgetItem *> nodesById;
    nodesById.reserve(rows.recordCount() + 1);
    nodesById.insert(0, rootNode);
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const qint32 id = LinkValue(rows, groupColumn);
        QTreeWidgetItem *added = addNodeUnder(nodesById.value(LinkValue(rows, parentColumn)),
                                              kRootNodeKey + KeyText(id), TextValue(rows, nameColumn));
        if (added && id != 0)
            nodesById.insert(id, added);
    }
}

bool ListTree::ExpandCategory(QTreeWidgetItem *categoryNode, const QString &treeSource)
{
    const QString categoryKey = keyOf(categoryNode);
    if (!IsCategoryNodeKey(categoryKey) || !IsRecordTree(treeSource))
        return false;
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
            if (node(key))
                continue;
            const qint32 parent = LinkValue(records, parentColumn);
            const QString parentKey = parent == 0
                                          ? kCategoryNodePrefix + KeyText(LinkValue(records, categoryColumn))
                                          : kRootNodeKey + KeyText(parent);
            addNode(key, parentKey, TextValue(records, nameColumn));
        }
    }
    if (categoryNode->childCount() == 0)
        categoryNode->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return categoryNode->childCount() > 0;
}

QString ListTree::EnclosingCategoryKey(const QTreeWidgetItem *node)
{
    // The walk starts at the node itself: a selected category is its own.
    const QTreeWidgetItem *ancestor = node;
    for (int step = 0; ancestor && step < kMaxAncestorSteps; ++step, ancestor = ancestor->parent()) {
        const QString key = keyOf(ancestor);
        if (key.startsWith(kCategoryNodePrefix))
            return key;
    }
    return QString();
}

QString ListTree::rowMimeType()
{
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
    Q_EMIT rowDropped(keyOf(itemAt(event->position().toPoint())));
}
