#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// The full path of an item's category, levels joined by ":" as the location
// paths show them ("Tools:Hand tools:Hammers"): what the item list's CSV
// export writes in its "Category" column, so that an import of the file
// rebuilds nested categories.

struct CategoryEntry
{
    qint32 id = 0;
    QString name;
    qint32 parent = 0;
};

// The path of every entry: its ancestors' names from the top level down and
// its own. A parent that is missing ends the path; a loop of parents is cut
// where it meets an entry of the path again.
QHash<qint32, QString> CategoryPaths(const QList<CategoryEntry> &entries);

// A function from an item key to its category's path (the empty text for an
// item without a category): the items and categories are read (OpenQuery) on the
// first call and kept for the next ones.
std::function<QVariant(const QVariant &itemKey)> ItemCategoryPathLookup();
