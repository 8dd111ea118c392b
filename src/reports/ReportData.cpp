/*
 * Stores report rows column by column. Each field keeps its own vector of values, and addField and
 * addRow keep every vector at m_rows in length. text and sumText format cells and sums for
 * printing.
 */
#include "reports/ReportData.h"

#include "data/Values.h"
#include "shell/GridModel.h"

#include <cmath>

int ReportData::addField(const QString &name, FieldType type)
{
    const int existing = fieldIndex(name);
    if (existing >= 0)
        return existing;
    Column column;
    column.name = name;
    column.type = type;
    column.money = IsMoneyField(type, name);
    // A field added after rows exist gets one null value for each of those rows.
    column.values.resize(size_t(m_rows));
    m_columns.push_back(std::move(column));
    return int(m_columns.size()) - 1;
}

int ReportData::fieldIndex(const QString &name) const
{
    for (size_t field = 0; field < m_columns.size(); ++field) {
        if (m_columns[field].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(field);
    }
    return -1;
}

int ReportData::addRow()
{
    for (Column &column : m_columns)
        column.values.emplace_back();
    // Returns the count before the increment, which is the new row's index.
    return m_rows++;
}

void ReportData::reserveRows(int rows)
{
    for (Column &column : m_columns)
        column.values.reserve(size_t(rows));
}

void ReportData::setValue(int row, int field, const QVariant &value)
{
    // at() throws std::out_of_range for a row or field that does not exist.
    m_columns.at(size_t(field)).values.at(size_t(row)) = value;
}

const QVariant &ReportData::value(int row, int field) const
{
    return m_columns.at(size_t(field)).values.at(size_t(row));
}

void ReportData::clearRows()
{
    for (Column &column : m_columns)
        column.values.clear();
    m_rows = 0;
}

QString ReportData::text(int row, int field) const
{
    const QVariant &cell = value(row, field);
    if (!cell.isValid() || cell.isNull())
        return QString();
    const FieldType type = fieldType(field);
    const bool money = m_columns.at(size_t(field)).money;
    // Doubles in fields other than date fields go through ReportNumberText. All other cells use
    // the grid's formatting.
    if (cell.typeId() == QMetaType::Double && type != FieldType::Date)
        return ReportNumberText(cell.toDouble(), money);
    return GridCellText(cell, type, false, money);
}

QString ReportData::sumText(int field) const
{
    return ReportNumberText(sum(field), m_columns.at(size_t(field)).money);
}

double ReportData::sum(int field) const
{
    double total = 0;
    for (const QVariant &cell : m_columns.at(size_t(field)).values) {
        if (cell.isValid() && !cell.isNull())
            total += ToDouble(cell);
    }
    return total;
}

QString ReportNumberText(double value, bool money)
{
    // A NaN or infinite value prints as empty text.
    if (!std::isfinite(value))
        return QString();
    return money ? MoneyText(value) : FigureText(value);
}
