#pragma once

#include "GroupOutline.h"

#include <QHash>
#include <QString>
#include <QTreeWidget>

// The tree of a list window (TreeView1): nodes keyed as the list views key
// them ("gr", "gr" + id, "grcat" + id), found by key at once. Grid rows
// dropped on a node are reported with the node's key.
//
// A group table's tree is read whole into an outline, but its nodes are made
// only when shown: the root's children at once, a node's children when it is
// expanded, and a node asked for by key or text with its ancestors' children.
// A node whose children are not made yet shows that it can be expanded.
class ListTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ListTree(QWidget *parent = nullptr);

    // Empties the tree and adds the bold root "gr".
    void clearTree(const QString &rootCaption);
    // Adds a node under the node parentKey; nullptr (and nothing added) when
    // that node is missing or the key is already taken.
    QTreeWidgetItem *addNode(const QString &key, const QString &parentKey, const QString &text);
    // The node with that key, made (collapsed) if it was not made yet; nullptr
    // when the tree has none.
    QTreeWidgetItem *node(const QString &key);
    QTreeWidgetItem *root() const;
    static QString keyOf(const QTreeWidgetItem *node);

    // The selected node, or nullptr.
    QTreeWidgetItem *selectedNode() const;
    // Selects the node with that key (without loading anything); false when
    // there is none.
    bool selectNode(const QString &key);
    // The first node with that text, taking each node before its children
    // (the root first), made if it was not made yet; nullptr when none.
    QTreeWidgetItem *findNode(const QString &text);

    // Fills the tree of a tree source (see the list views): the root, then
    // the rows of the tree table, or the categories and the records without
    // category of a record tree, or the single zero-level node. A failing
    // query leaves the root only. Letter tables get A to Z on first use.
    void BuildTree(const QString &treeSource, const QString &treeCaption, qint32 userKey);
    // Adds the records of a "grcat" node of a record tree; false when the
    // node has no children afterwards.
    bool ExpandCategory(QTreeWidgetItem *categoryNode, const QString &treeSource);

    // Puts a node of its own above the tree's root (the item list's "All
    // items"); nullptr when the key is already taken.
    QTreeWidgetItem *addLeadingNode(const QString &key, const QString &text);
    // The ids of the group node with that key and of every group below it in
    // the tree, the node's first; empty when the key names no group of a
    // group table's tree (the root, a record, another source).
    QList<qint32> groupIdsUnder(const QString &key) const;

    // Key of the first "grcat" node met walking from the node up to the root
    // (at most 101 steps), or empty.
    static QString EnclosingCategoryKey(const QTreeWidgetItem *node);

    // The MIME type of a dragged grid row.
    static QString rowMimeType();

Q_SIGNALS:
    void rowDropped(const QString &targetNodeKey);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Empties the tree and makes the bold root "gr", not yet in the tree.
    QTreeWidgetItem *startTree(const QString &rootCaption);
    QTreeWidgetItem *addNodeUnder(QTreeWidgetItem *parent, const QString &key, const QString &text);

    // The outline node of a key of a group table's tree, or kNone.
    int outlineNodeOf(const QString &key) const;
    // Makes an outline node, with the children of each ancestor not made yet.
    QTreeWidgetItem *makeOutlineNode(int outlineNode);
    // Makes the children of a made outline node, if they are not made yet.
    void makeOutlineChildren(int outlineNode);
    bool outlineChildrenMade(int outlineNode) const;

    // The made nodes by key.
    QHash<QString, QTreeWidgetItem *> m_nodes;
    // A group table's tree: its rows, and the item of each node made so far.
    GroupOutline m_outline;
    QList<QTreeWidgetItem *> m_outlineItems;
};
