/*
 * Reads the catalogue tables through RecordSet, where rows are linked by GroupID and Parent, plus
 * the company and item lists. CatalogueTree reads the whole table once; when editing it first
 * gathers key and parent pairs so that EntryAndDescendants can find the subtree to leave out, and
 * then it orders the rows with HierarchyOrder. LocationPath calls ReadCatalogueEntry once per
 * ancestor, so it runs one query per level. Only the DataError from ordering is caught here; any
 * failure of OpenQuery goes to the caller.
 */
#include "inventory/CatalogueQueries.h"

#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordFunctions.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

const QString kKey = QStringLiteral("GroupID");
const QString kName = QStringLiteral("GroupName");
const QString kParent = QStringLiteral("Parent");
const QString kOrder = QStringLiteral("Ierarch");

QString Text(const QVariant &value)
{
    return TextOrEmpty(value).toString();
}

} // namespace

QList<qint32> EntryAndDescendants(const QList<QPair<qint32, qint32>> &keyAndParent, qint32 key)
{
    // The children are keyed by their parent, so one lookup finds every child of an entry.
    QMultiHash<qint32, qint32> children;
    for (const auto &[entry, parent] : keyAndParent)
        children.insert(parent, entry);
    QList<qint32> found{key};
    QSet<qint32> seen{key};
    // A breadth-first walk: found grows while it is read, which is why an index is used rather
    // than iterators. For example, the pairs (2,1), (3,2), (4,1) and (5,9) with key 1 give 1, 2, 4
    // and 3 in some order; 5 is never reached.
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (auto it = children.constFind(found[i]); it != children.cend() && it.key() == found[i]; ++it) {
            // Without seen, the links (2,1) and (1,2) would loop forever; seen also stops the
            // start key from being listed twice.
            if (!seen.contains(it.value())) {
                seen.insert(it.value());
                found << it.value();
            }
        }
    }
    return found;
}

QList<ListEntry> CatalogueTree(const QString &table, qint32 excludedKey)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from ") + table);

    QSet<qint32> excluded;
    // The links are built only for an edit. The rows are walked here and then walked again after
    // ordering, which starts from moveFirst.
    if (excludedKey > 0) {
        QList<QPair<qint32, qint32>> links;
        for (records.moveFirst(); !records.eof(); records.moveNext())
            links.append({ToLong(records.value(kKey)), ToLong(records.value(kParent))});
        const QList<qint32> below = EntryAndDescendants(links, excludedKey);
        excluded = QSet<qint32>(below.cbegin(), below.cend());
    }

    try {
        // If ordering throws a DataError, the rows are sorted by name instead, so a list is still
        // returned.
        HierarchyOrder(records, kKey, kName, kParent, kOrder);
    } catch (const DataError &) {
        // The list stays usable, only flat.
        records.sort(kName + QStringLiteral(" asc"));
    }

    QList<ListEntry> entries;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        const qint32 key = ToLong(records.value(kKey));
        // The subtree is removed after ordering, so the kept entries keep their places.
        if (!excluded.contains(key))
            entries.append({key, Text(records.value(kName))});
    }
    return entries;
}

std::optional<CatalogueEntry> ReadCatalogueEntry(const QString &table, qint32 key)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from ") + table + QStringLiteral(" where GroupID=") +
                           QString::number(key));
    if (records.eof())
        return std::nullopt;
    return CatalogueEntry{Text(records.value(kName)), ToLong(records.value(kParent))};
}

QString LocationPath(qint32 locationKey)
{
    if (locationKey <= 0)
        return QString();
    QStringList names; // from the location upwards
    QSet<qint32> seen;
    // A key met again is a loop in the Parent links: the walk ends there,
    // however deep a path without a loop goes.
    for (qint32 key = locationKey; key > 0 && !seen.contains(key);) {
        seen.insert(key);
        const std::optional<CatalogueEntry> entry = ReadCatalogueEntry(QStringLiteral("Location"), key);
        // A missing location gives an empty result. A missing ancestor adds an empty name and ends
        // the walk, so location 7 "Shelf" whose parent 3 is missing gives ":Shelf".
        if (!entry) {
            if (names.isEmpty())
                return QString();
            names << QString();
            break;
        }
        names << entry->name;
        key = entry->parent;
    }
    // The names were gathered from the location upwards. Reversing them puts the top first: 7
    // "Shelf" under 3 "Room" with parent 0 gives "Room:Shelf".
    std::reverse(names.begin(), names.end());
    return names.join(QLatin1Char(':'));
}

QList<ListEntry> CompanyEntries()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, FullName,CompanyName from Company order by FullName"));
    QList<ListEntry> entries;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        QString caption = Text(records.value(QStringLiteral("FullName")));
        // The fallback changes only the caption, not the sort. A company with an empty FullName is
        // still placed by that empty value, however its CompanyName reads.
        if (caption.isEmpty())
            caption = Text(records.value(QStringLiteral("CompanyName")));
        entries.append({ToLong(records.value(QStringLiteral("PKey"))), caption});
    }
    return entries;
}

QList<ListEntry> ItemEntries()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey,MaterialName from Material Order by MaterialName"));
    QList<ListEntry> entries;
    for (records.moveFirst(); !records.eof(); records.moveNext())
        entries.append({ToLong(records.value(QStringLiteral("PKey"))),
                        Text(records.value(QStringLiteral("MaterialName")))});
    return entries;
}
