#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class ImportStore;

// One catalogue tree (categories, types, manufacturers, locations, company
// categories) read once at the start of an import: entries are found by
// their path or name in memory, and missing ones are created through the
// store and remembered.
class ImportCatalogue
{
public:
    // withFullname: the table has Fullname, set to the name of a created entry
    // as the program's find-or-create does (locations, manufacturers).
    ImportCatalogue(ImportStore &store, const QString &table, bool withFullname);

    // The entry at the path (top-level name first), each missing level
    // created under the one before; 0 for an empty path.
    qint32 findOrCreatePath(const QStringList &levels);

    // The entry of that name wherever it is in the tree (the oldest of
    // several), created at the top level when there is none; 0 for an empty
    // name. Types and manufacturers are named, not placed.
    qint32 findOrCreateName(const QString &name);

    // Entries created so far.
    qint64 created() const { return m_created; }

private:
    qint32 create(const QString &name, qint32 parent);
    static QString key(qint32 parent, const QString &name);

    ImportStore &m_store;
    QString m_table;
    bool m_withFullname;
    QString m_insert;
    QHash<QString, qint32> m_byParentAndName; // "parent/folded name", the oldest entry
    QHash<QString, qint32> m_byName;          // folded name, the oldest entry
    qint64 m_created = 0;
};
