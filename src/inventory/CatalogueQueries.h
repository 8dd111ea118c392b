#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Reads of the catalogue trees (Location, MaterialGroup, MaterialType,
// Manufacturer, CompanyGroup, ...) and of the entries the drop-down lists
// offer. Failed queries throw DataError to the caller.

// One entry of a drop-down list: the text it shows and the key it carries.
struct ListEntry
{
    qint32 key = 0;
    QString caption;
};

// Every entry of the catalogue table in tree order: sorted by name, children
// after their parent with indented names. A table whose parent links cannot be
// ordered (a parent that is missing or was created after its child) is listed
// by name alone. With excludedKey above 0 that entry and all its descendants
// are left out, so an entry being edited cannot become its own ancestor.
QList<ListEntry> CatalogueTree(const QString &table, qint32 excludedKey = 0);

// Keys of the entry and of every entry below it; loops in stored Parent links
// end the walk.
QList<qint32> EntryAndDescendants(const QList<QPair<qint32, qint32>> &keyAndParent, qint32 key);

struct CatalogueEntry
{
    QString name; // GroupName, empty when null
    qint32 parent = 0;
};

// The entry with the key, or nothing when there is none.
std::optional<CatalogueEntry> ReadCatalogueEntry(const QString &table, qint32 key);

// The full name of a location: the names of its ancestors from the top level
// down and its own, joined by ":". Empty for a key of 0 or less or a missing
// location; an ancestor that is missing counts as an empty name. A loop in the
// Parent links ends the walk at the first key met again.
QString LocationPath(qint32 locationKey);

// Companies by full name, each showing FullName, or CompanyName when that is
// empty.
QList<ListEntry> CompanyEntries();

// Every item by name.
QList<ListEntry> ItemEntries();
