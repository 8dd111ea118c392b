#pragma once

#include <QString>
#include <QStringList>

// The column table of a list kind: the fields its list query can show, each
// with the caption the grid's header shows for it. Two parallel arrays of 26
// entries, indexes 0 to 25; entry 0 is always the record key, which is never
// shown as a column. An entry with an empty field offers no column.
inline constexpr int kColumnTableSize = 26;

struct ColumnTable
{
    ColumnTable();

    QStringList ColumnCaptions;
    QStringList ColumnFields;

    // The caption or field of an index; empty outside 0 to 25.
    QString caption(qint64 index) const;
    QString field(qint64 index) const;
};

// Loaders, one per kind. Each writes every entry of its table (emptying the
// unused ones) except the rent loader, which writes entries 0 to 5 only and
// so lays itself over the item table.
void LoadMaterialColumns(ColumnTable &table, bool withOnLocation);
void LoadCompanyColumns(ColumnTable &table);
void LoadPersonColumns(ColumnTable &table);
void LoadUserColumns(ColumnTable &table);
void LoadRentColumns(ColumnTable &table);
void LoadDocumentColumns(ColumnTable &table);

// The loader of a list kind ("Material", "Company", "Person", "User",
// "Document"); false, leaving the table alone, for any other kind.
bool LoadColumnTable(const QString &kind, ColumnTable &table, bool withOnLocation = false);
