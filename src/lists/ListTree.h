#pragma once

#include <QHash>
#include <QString>
#include <QTreeWidget>

// The tree of a list window (TreeView1): nodes keyed as the list views key
// them ("gr", "gr" + id, "grcat" + id), found by key at once. Grid rows
// dropped on a node are reported with the node's key.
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
    QTreeWidgetItem *node(const QString &key) const;
    QTreeWidgetItem *root() const;
    static QString keyOf(const QTreeWidgetItem *node);

    // The selected node, or nullptr.
    QTreeWidgetItem *selectedNode() const;
    // Selects the node with that key (without loading anything); false when
    // there is none.
    bool selectNode(const QString &key);

    // Fills the tree of a tree source (see the list views): the root, then
    // the rows of the tree table, or the categories and the records without
    // category of a record tree, or the single zero-level node. A failing
    // query leaves the root only. Letter tables get A to Z on first use.
    void BuildTree(const QString &treeSource, const QString &treeCaption, qint32 userKey);
    // Adds the records of a "grcat" node of a record tree; false when the
    // node has no children afterwards.
    bool ExpandCategory(QTreeWidgetItem *categoryNode, const QString &treeSource);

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

    QHash<QString, QTreeWidgetItem *> m_nodes;
};
