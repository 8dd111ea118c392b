/*
 * Keeps the tree as a flat list of nodes indexed by node number, plus a hash from row id to node.
 * Because add() accepts only parents already placed, every parent has a lower number than its
 * children.
 */
#include "GroupOutline.h"

#include <QStack>

void GroupOutline::reset(const QString &rootText)
{
    m_nodes.clear();
    m_nodeById.clear();
    // The root has id 0 and no parent, and it is not entered in the id hash.
    m_nodes.append(Node{0, kNone, rootText, {}});
}

void GroupOutline::reserve(int rowCount)
{
    // One more node than rows, for the root.
    m_nodes.reserve(rowCount + 1);
    m_nodeById.reserve(rowCount);
}

bool GroupOutline::add(qint32 id, qint32 parentId, const QString &text)
{
    // Parent 0 is the root, whatever row may carry id 0; such a row is a
    // node of its own but never a parent.
    const int parent = parentId == 0 ? kRoot : nodeOfId(parentId);
    if (parent == kNone || m_nodeById.contains(id))
        return false;
    const int node = count();
    m_nodes.append(Node{id, parent, text, {}});
    m_nodes[parent].children.append(node);
    m_nodeById.insert(id, node);
    return true;
}

int GroupOutline::findText(const QString &text) const
{
    QStack<int> pending;
    pending.push(kRoot);
    while (!pending.isEmpty()) {
        const int node = pending.pop();
        if (m_nodes[node].text == text)
            return node;
        const QList<int> &children = m_nodes[node].children;
        // Children are pushed in reverse so the first child is popped first: with root children 1
        // and 2 and node 1's child 3, the visit order is 0, 1, 3, 2.
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.push(*child);
    }
    return kNone;
}
