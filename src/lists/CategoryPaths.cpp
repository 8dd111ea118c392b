/*
 * Builds colon-joined category paths from a flat list of entries with parent ids, and serves them
 * per item. CategoryPaths walks each entry's parents through an index by id.
 * ItemCategoryPathLookup returns a closure that reads the groups and the items' category ids with
 * OpenQuery on its first call. It maps each item to its group's path and keeps that map in shared
 * state, which every copy of the closure sees.
 */
#include "CategoryPaths.h"

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QSet>

#include <memory>

QHash<qint32, QString> CategoryPaths(const QList<CategoryEntry> &entries)
{
    // Points into entries, which outlives the map for the whole call; for a duplicate id the last
    // entry wins.
    QHash<qint32, const CategoryEntry *> byId;
    for (const CategoryEntry &entry : entries)
        byId.insert(entry.id, &entry);
    QHash<qint32, QString> paths;
    for (const CategoryEntry &entry : entries) {
        QStringList levels{entry.name};
        QSet<qint32> seen{entry.id};
        // A parent of 0 or less is top level. The seen set stops loops: if A's parent is B and B's
        // parent is A, A's path is "B:A".
        for (qint32 parent = entry.parent; parent > 0 && !seen.contains(parent);) {
            const CategoryEntry *above = byId.value(parent);
            // A parent id with no entry ends the path at the last level found.
            if (!above)
                break;
            levels.prepend(above->name);
            seen.insert(parent);
            parent = above->parent;
        }
        paths.insert(entry.id, levels.join(QLatin1Char(':')));
    }
    return paths;
}

std::function<QVariant(const QVariant &itemKey)> ItemCategoryPathLookup()
{
    struct Paths
    {
        bool read = false;
        QHash<qint32, QString> byItem;
    };
    auto paths = std::make_shared<Paths>();
    return [paths](const QVariant &itemKey) -> QVariant {
        // The flag is set before the reads, so the reads run once per lookup function, whatever
        // they yield.
        if (!paths->read) {
            paths->read = true;
            RecordSet groups;
            OpenQuery(groups, QStringLiteral("select GroupID, GroupName, Parent from MaterialGroup"));
            QList<CategoryEntry> entries;
            // Rows are read only while the record set is open; a set that did not open gives no
            // entries.
            for (int row = 0; groups.isOpen() && row < groups.recordCount(); ++row)
                entries.append({ToLong(groups.valueAt(row, 0)), TextOrEmpty(groups.valueAt(row, 1)).toString(),
                                ToLong(groups.valueAt(row, 2))});
            const QHash<qint32, QString> byGroup = CategoryPaths(entries);
            RecordSet items;
            OpenQuery(items, QStringLiteral("select PKey, Categories from Material where Categories > 0"));
            for (int row = 0; items.isOpen() && row < items.recordCount(); ++row) {
                // An item whose category id names no group gets no entry and so reads as empty
                // text.
                const auto path = byGroup.constFind(ToLong(items.valueAt(row, 1)));
                if (path != byGroup.constEnd())
                    paths->byItem.insert(ToLong(items.valueAt(row, 0)), *path);
            }
        }
        const auto path = paths->byItem.constFind(ToLong(itemKey));
        // A miss returns a QVariant holding an empty QString, not a null QVariant.
        return path == paths->byItem.constEnd() ? QVariant(QString()) : QVariant(*path);
    };
}
