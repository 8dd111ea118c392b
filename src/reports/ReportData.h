#pragma once

#include "data/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

// The rows a report prints: a small table of named, typed fields held in
// memory, apart from the database, so a report stays valid after the list or
// grid it came from has changed. Rows are kept in print order.
class ReportData
{
public:
    struct Column
    {
        QString name;
        FieldType type = FieldType::Text;
        bool money = false; // IsMoneyField, decided once for every row
        std::vector<QVariant> values; // one per row
    };

    // Adds a field and returns its position; an existing name (compared
    // without regard to case) returns that field instead.
    int addField(const QString &name, FieldType type);
    int fieldCount() const { return int(m_columns.size()); }
    // -1 when no field has the name (case-insensitive).
    int fieldIndex(const QString &name) const;
    const QString &fieldName(int field) const { return m_columns.at(field).name; }
    FieldType fieldType(int field) const { return m_columns.at(field).type; }

    int rowCount() const { return m_rows; }
    // Appends one empty (null) row and returns its index.
    int addRow();
    void reserveRows(int rows);
    void setValue(int row, int field, const QVariant &value);
    const QVariant &value(int row, int field) const;
    void clearRows();

    // The text a bound box prints for a value: empty for null, dates in the
    // short date form, numbers as the grids show them (in the user's locale,
    // money with two decimals), other values as their text.
    QString text(int row, int field) const;
    // The sum of a field over all rows; values that are not numeric count 0.
    double sum(int field) const;
    // The text a total box prints: the sum, with two decimals for money.
    QString sumText(int field) const;

private:
    std::vector<Column> m_columns;
    int m_rows = 0;
};

// A number as a bound or total box prints it: FigureText (MoneyText for
// money), empty when not finite.
QString ReportNumberText(double value, bool money = false);
