/*
 * Builds an in-memory tree from a catalogue table's rows, keyed by GroupID, with a list of
 * children per parent, and answers questions about paths and subtrees without further queries. The
 * constructor must see every row before it links children. path walks up the parents, keyOfPath
 * rebuilds every entry's path, and withDescendants and scopeOf walk down the child lists.
 */
#include "stocktake/LocationTree.h"

#include "data/RecordSet.h"
#include "data/Values.h"
#include "stocktake/Stocktake.h"

#include <QStringList>

LocationTree::LocationTree(RecordSet &rows)
{
    const int key = rows.fieldIndex(QStringLiteral("GroupID"));
    const int name = rows.fieldIndex(QStringLiteral("GroupName"));
    const int parent = rows.fieldIndex(QStringLiteral("Parent"));
    for (int row = 0; row < rows.recordCount(); ++row) {
        const qint32 id = ToLong(rows.valueAt(row, key));
        Entry entry;
        entry.name = rows.valueAt(row, name).toString();
        entry.parent = ToLong(rows.valueAt(row, parent));
        // A repeated GroupID replaces the earlier row.
        m_entries.insert(id, entry);
    }
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // A parent of 0 or below marks a root. An entry naming itself as its own parent is kept
        // out of the child lists, so the walk down cannot spin on it.
        if (it.value().parent > 0 && it.value().parent != it.key())
            m_children[it.value().parent] << it.key();
    }
}

QString LocationTree::sql(const QString &table)
{
    return QStringLiteral("select GroupID, GroupName, Parent from ") + table;
}

QString LocationTree::path(qint32 key) const
{
    QStringList names;
    QSet<qint32> seen; // a loop of parents ends the walk
    for (auto it = m_entries.constFind(key); key > 0 && it != m_entries.cend() && !seen.contains(key);
         it = m_entries.constFind(key)) {
        seen.insert(key);
        names.prepend(it.value().name);
        key = it.value().parent;
    }
    return names.join(QLatin1Char(':'));
}

qint32 LocationTree::keyOfPath(const QString &text) const
{
    const QString wanted = text.trimmed();
    qint32 found = 0;
    if (wanted.isEmpty())
        return 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // Every entry's path is rebuilt for the comparison. Among equal paths the lowest key wins:
        // e.g. keys 7 and 3 both at "Store:Shelf" give 3.
        if ((found == 0 || it.key() < found) && path(it.key()).compare(wanted, Qt::CaseInsensitive) == 0)
            found = it.key();
    }
    return found;
}

QSet<qint32> LocationTree::withDescendants(qint32 key) const
{
    QSet<qint32> keys;
    if (!contains(key))
        return keys;
    QList<qint32> waiting{key};
    while (!waiting.isEmpty()) {
        const qint32 next = waiting.takeLast();
        // A key reached twice, through a loop of parents, is walked only once.
        if (keys.contains(next))
            continue;
        keys.insert(next);
        waiting << m_children.value(next);
    }
    return keys;
}

QSet<qint32> LocationTree::scopeOf(const StocktakeScope &scope) const
{
    if (!scope.withSubLocations)
        return contains(scope.location) ? QSet<qint32>{scope.location} : QSet<qint32>{};
    return withDescendants(scope.location);
}
