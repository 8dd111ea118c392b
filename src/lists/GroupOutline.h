#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The nodes of a group tree as the rows of its table place them, kept apart
// from the widget so that the widget makes only the nodes it shows. The rows
// come in the order of the tree query; a row goes under the root (parent 0)
// or under a group placed before it. A row whose parent is missing or comes
// later (which leaves out loops too), and a second row with an id already
// placed, are left out. Nodes are numbered as they are placed, the root 0.
class GroupOutline
{
public:
    static constexpr int kRoot = 0;
    static constexpr int kNone = -1;

    GroupOutline() { reset(QString()); }

    // Leaves the root only, with that text.
    void reset(const QString &rootText);
    void reserve(int rowCount);
    // Places a row; false when it is left out.
    bool add(qint32 id, qint32 parentId, const QString &text);

    int count() const { return static_cast<int>(m_nodes.size()); }
    // The node of a row id; kNone when no row with that id was placed.
    int nodeOfId(qint32 id) const { return m_nodeById.value(id, kNone); }
    qint32 id(int node) const { return m_nodes[node].id; }
    const QString &text(int node) const { return m_nodes[node].text; }
    // kNone for the root.
    int parent(int node) const { return m_nodes[node].parent; }
    // In the order the rows were placed.
    const QList<int> &children(int node) const { return m_nodes[node].children; }

    // The first node with that text, taking each node before its children
    // and the children in order (the root first); kNone when there is none.
    int findText(const QString &text) const;

private:
    struct Node
    {
        qint32 id = 0;
        int parent = kNone;
        QString text;
        QList<int> children;
    };

    QList<Node> m_nodes;
    QHash<qint32, int> m_nodeById;
};
