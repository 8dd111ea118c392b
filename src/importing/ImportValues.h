#pragma once

#include "importing/ImportEngine.h"
#include "importing/ImportMapping.h"

#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// Where a field is stored: the table and column its text goes to (for a key
// field, the name column of the table it names), for the width check.
struct ImportFieldColumn
{
    const char16_t *table;
    const char16_t *column;
};

// The column of the field; table and column are null for fields that hold no
// text (numbers, dates).
ImportFieldColumn ImportColumnOf(ImportField field);

// The most characters the field's text (each level of a path) may have; 0
// for none.
int ImportFieldWidth(ImportField field);

// A cell without what the program's CSV export adds and a spreadsheet's
// stray blanks: the apostrophe the export puts before text that a
// spreadsheet would run as a formula ("'=x" is "=x", "'-5" is "-5") is
// dropped; blanks around are trimmed, except in long text whose lines are
// kept as they are.
QString CleanImportCell(const QString &cell, bool keepBlanks);

// A date cell: yyyy-MM-dd (with a time of day after it, as the export writes
// one), or the locale's short form with a two- or four-digit year. Invalid
// for anything else.
QDate ParseImportDate(const QString &text, const QLocale &locale);

// The levels of a path ("Tools : Hand tools" is Tools and Hand tools); empty
// levels are dropped.
QStringList ImportPathLevels(const QString &text);

// One row as it will be stored: a value per field, null when the field has no
// column or its cell is empty. Numbers are doubles, dates QDate, texts
// cleaned, paths their levels joined by ":".
class ImportRecord
{
public:
    const QVariant &value(ImportField field) const { return m_values[static_cast<size_t>(field)]; }
    QString text(ImportField field) const { return value(field).toString(); }
    bool has(ImportField field) const { return !value(field).isNull(); }
    void set(ImportField field, QVariant value) { m_values[static_cast<size_t>(field)] = std::move(value); }
    void clear() { m_values.fill(QVariant()); }

private:
    std::array<QVariant, static_cast<size_t>(ImportField::CompanyType) + 1> m_values;
};

// Turns the cells of a row into an ImportRecord and finds what is wrong with
// them: numbers that are none, an empty name, texts longer than their column,
// dates that are none, a bar code an earlier row had. Rows are to be read in
// the file's order (the bar codes are remembered).
class ImportRowReader
{
public:
    ImportRowReader(const ImportMapping &mapping, const QStringList &header, QChar decimalMark,
                    const QLocale &locale);

    // The problems of the row are appended, with row and line as given. True
    // when it has none.
    bool read(const QStringList &cells, qint64 row, qint64 line, ImportRecord &record,
              QList<ImportProblem> &problems);

    // The mapped fields, in the order of the kind's fields.
    const QList<ImportField> &fields() const { return m_fields; }

private:
    void problem(QList<ImportProblem> &problems, ImportField field, ImportProblemKind kind,
                 const QString &reason) const;

    // A mapped field with what reading it needs, found once.
    struct MappedField
    {
        ImportField field;
        qsizetype column;
        ImportValueKind value;
        int width;
        bool longText;
    };

    const ImportMapping &m_mapping;
    QChar m_decimalMark;
    QLocale m_locale;
    QList<ImportField> m_fields;
    QList<MappedField> m_mapped;
    QStringList m_header;
    ImportField m_nameField;
    qint64 m_row = 0;
    qint64 m_line = 0;
    QHash<QString, qint64> m_barCodeRows; // a bar code as compared, and its first row
};

// Names as the database compares them: letters A to Z without regard to case.
QString FoldImportName(const QString &name);

// Adds the key unless the hash has one: the first (oldest) record of a name wins.
inline void InsertFirst(QHash<QString, qint32> &hash, const QString &name, qint32 key)
{
    if (!hash.contains(name))
        hash.insert(name, key);
}
