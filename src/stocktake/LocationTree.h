#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class RecordSet;
struct StocktakeScope;

// A catalogue tree (Location, MaterialGroup) read once for a stocktake's
// paths and scopes: GroupID, GroupName and Parent of every entry.
class LocationTree
{
public:
    LocationTree() = default;
    // From the rows of sql(table).
    explicit LocationTree(RecordSet &rows);

    static QString sql(const QString &table = QStringLiteral("Location"));

    bool contains(qint32 key) const { return m_entries.contains(key); }
    // Ancestors first, joined by ":" (LocationPath's form); empty for none.
    QString path(qint32 key) const;
    // The entry whose path is the text (blanks around it and letter case
    // aside), the lowest key of several; 0 for none.
    qint32 keyOfPath(const QString &text) const;
    // The entry and every entry beneath it.
    QSet<qint32> withDescendants(qint32 key) const;

    // The locations a stocktake counts: its own, and those beneath it when
    // asked.
    QSet<qint32> scopeOf(const StocktakeScope &scope) const;
    // The categories of a stocktake of one category: it and those beneath it.
    QSet<qint32> categoryScope(qint32 category) const { return withDescendants(category); }

private:
    struct Entry
    {
        QString name;
        qint32 parent = 0;
    };
    QHash<qint32, Entry> m_entries;
    QHash<qint32, QList<qint32>> m_children;
};
