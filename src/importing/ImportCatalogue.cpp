/*
 * Loads one catalogue table into two hash maps when constructed, then turns names or lists of
 * levels into GroupIDs. Missing entries are inserted through the store and added to both maps, so
 * later rows of the same import find them. Lookups use folded names, so names that fold alike
 * share one entry.
 */
#include "importing/ImportCatalogue.h"

#include "importing/ImportStore.h"
#include "importing/ImportValues.h"

ImportCatalogue::ImportCatalogue(ImportStore &store, const QString &table, bool withFullname)
    : m_store(store), m_table(table), m_withFullname(withFullname)
{
    // Code is always 1. With Fullname, the name is bound a second time as $3, which create()
    // supplies.
    m_insert = (withFullname ? QStringLiteral("INSERT INTO %1 (GroupName, Parent, Code, Fullname) "
                                              "VALUES ($1, $2, 1, $3)")
                             : QStringLiteral("INSERT INTO %1 (GroupName, Parent, Code) VALUES ($1, $2, 1)"))
                   .arg(table);
    m_store.select(QStringLiteral("SELECT GroupID, GroupName, Parent FROM %1 ORDER BY GroupID").arg(table),
                   [this](const std::vector<QVariant> &row) {
                       const auto id = static_cast<qint32>(row[0].toLongLong());
                       const QString name = row[1].toString().trimmed();
                       const auto parent = static_cast<qint32>(row[2].toLongLong());
                       // Rows arrive in GroupID order, so keep-first insertion leaves the lowest
                       // id for a repeated key.
                       InsertFirst(m_byParentAndName, key(parent, name), id);
                       InsertFirst(m_byName, FoldImportName(name), id);
                   });
}

QString ImportCatalogue::key(qint32 parent, const QString &name)
{
    // Parent 12 and the name Tools give "12/" followed by the folded name, so equal names under
    // different parents stay apart.
    return QString::number(parent) + QLatin1Char('/') + FoldImportName(name);
}

qint32 ImportCatalogue::create(const QString &name, qint32 parent)
{
    std::vector<QVariant> parameters{name, parent};
    if (m_withFullname)
        parameters.emplace_back(name);
    const auto id = static_cast<qint32>(m_store.insert(m_insert, QStringLiteral("GroupID"), parameters));
    m_byParentAndName.insert(key(parent, name), id);
    InsertFirst(m_byName, FoldImportName(name), id);
    ++m_created;
    return id;
}

qint32 ImportCatalogue::findOrCreatePath(const QStringList &levels)
{
    qint32 parent = 0;
    for (const QString &level : levels) {
        const auto found = m_byParentAndName.constFind(key(parent, level));
        // Each level's id becomes the parent of the next. Once one level is created, every deeper
        // level is created beneath it. An empty list returns 0, the top-level parent.
        parent = found != m_byParentAndName.constEnd() ? *found : create(level, parent);
    }
    return parent;
}

qint32 ImportCatalogue::findOrCreateName(const QString &name)
{
    // Only a truly empty name gives 0, because the name is not trimmed here.
    if (name.isEmpty())
        return 0;
    const auto found = m_byName.constFind(FoldImportName(name));
    return found != m_byName.constEnd() ? *found : create(name, 0);
}
