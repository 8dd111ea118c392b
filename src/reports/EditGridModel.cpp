/*
 * A table model that serves read-only RecordSet rows followed by blank rows. It layers per-cell
 * written texts (keyed by a packed row/column number), an optional computed column of doubles for
 * record rows, and per-row background and text colours. text() and value() resolve a cell in the
 * same order: written text, then blank row, then computed value, then the record. data() builds
 * each role on top of them. setRecords resets everything, and setBlankRows drops the written texts
 * and colours of the rows it removes.
 */
#include "reports/EditGridModel.h"

#include "data/Values.h"
#include "shell/GridModel.h"
#include "shell/TextContrast.h"

namespace {

quint64 CellKey(int row, int column)
{
    // The row sits in the high 32 bits and the column in the low: row 2, column 5 gives
    // 0x0000000200000005. Casting through quint32 keeps a negative column from sign-extending into
    // the row half.
    return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(column);
}

} // namespace

QString TwoDecimals(double value)
{
    return MoneyText(value);
}

EditGridModel::EditGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

// Names, types and money flags are read before the record set is moved into m_records, since the
// parameter is empty after the move.
void EditGridModel::setRecords(RecordSet records)
{
    QStringList names;
    std::vector<FieldType> types;
    std::vector<bool> money;
    for (int column = 0; column < records.fieldCount(); ++column) {
        names << records.fieldName(column);
        types.push_back(records.fieldType(column));
        money.push_back(IsMoneyField(types.back(), names.last()));
    }
    const int rows = records.recordCount();

    beginResetModel();
    m_records = std::move(records);
    m_recordRows = rows;
    // An empty result still shows one blank row.
    m_blankRows = rows == 0 ? 1 : 0;
    m_names = names;
    m_headings = names;
    m_types = std::move(types);
    m_money = std::move(money);
    m_written.clear();
    m_computedColumn.reset();
    m_computed.clear();
    m_rowColors.clear();
    m_rowTextColors.clear();
    // The reset brackets the swap, so views drop every cached row, column and header.
    endResetModel();
}

void EditGridModel::setBlankRows(int count)
{
    count = std::max(count, 0);
    if (count == m_blankRows)
        return;
    // Example with 3 records: 1 → 4 blank rows inserts rows 4..6; 4 → 1 removes rows 4..6.
    const int first = m_recordRows + std::min(count, m_blankRows);
    const int last = m_recordRows + std::max(count, m_blankRows) - 1;
    if (count > m_blankRows) {
        beginInsertRows(QModelIndex(), first, last);
        m_blankRows = count;
        endInsertRows();
        return;
    }
    beginRemoveRows(QModelIndex(), first, last);
    m_blankRows = count;
    // Texts and colours of removed rows must not reappear on rows added later.
    for (auto cell = m_written.begin(); cell != m_written.end();) {
        // key >> 32 recovers the row, so every written text at or below the first removed row
        // goes.
        if (static_cast<int>(cell.key() >> 32) >= first)
            cell = m_written.erase(cell);
        else
            ++cell;
    }
    for (int row = first; row <= last; ++row) {
        m_rowColors.remove(row);
        m_rowTextColors.remove(row);
    }
    endRemoveRows();
}

FieldType EditGridModel::fieldType(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_types.size()))
        return FieldType::Text;
    return m_types[static_cast<size_t>(column)];
}

qint32 EditGridModel::keyAt(int row) const
{
    if (row < 0 || row >= m_recordRows || m_types.empty())
        return 0;
    const QVariant key = m_records.valueAt(row, 0);
    // A non-numeric key gives 0; a numeric one is truncated to qint32.
    return IsNumeric(key) ? static_cast<qint32>(ToDouble(key)) : 0;
}

QString EditGridModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QString();
    const auto written = m_written.constFind(CellKey(row, column));
    if (written != m_written.constEnd())
        return *written;
    if (row >= m_recordRows)
        return QString();
    // An empty optional never equals a column. m_computed holds one value per record row, and row
    // < m_recordRows here, so the index is in range.
    if (m_computedColumn == column)
        return TwoDecimals(m_computed[static_cast<size_t>(row)]);
    const auto at = static_cast<size_t>(column);
    return GridCellText(m_records.valueAt(row, column), m_types[at], false, m_money[at]);
}

QVariant EditGridModel::value(int row, int column) const
{
    const auto written = m_written.constFind(CellKey(row, column));
    if (written != m_written.constEnd())
        return *written;
    // Unlike text(), no range check is made here; a written text comes back as a string, a
    // computed cell as a double.
    if (row >= m_recordRows)
        return QVariant();
    if (m_computedColumn == column)
        return m_computed[static_cast<size_t>(row)];
    return m_records.valueAt(row, column);
}

void EditGridModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_written.insert(CellKey(row, column), text);
    const QModelIndex cell = index(row, column);
    // ForegroundRole is refreshed too, because the sign of the new text picks the number colour.
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::ForegroundRole});
}

void EditGridModel::setComputedColumn(int column, std::vector<double> values)
{
    if (column < 0 || column >= columnCount())
        return;
    // The values are padded with 0.0 or cut to the record count, so text() and value() can index
    // any record row.
    values.resize(static_cast<size_t>(m_recordRows), 0.0);
    m_computedColumn = column;
    m_computed = std::move(values);
    if (m_recordRows > 0)
        Q_EMIT dataChanged(index(0, column), index(m_recordRows - 1, column));
}

void EditGridModel::setRowColor(int row, const QColor &color)
{
    if (row < 0 || row >= rowCount())
        return;
    // Colours are stored by row number, which is why setBlankRows removes those of removed rows.
    m_rowColors.insert(row, color);
    if (columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

void EditGridModel::setRowTextColor(int row, const QColor &color)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rowTextColors.insert(row, color);
    if (columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ForegroundRole});
}

void EditGridModel::setNumberColors(const QColor &negative, const QColor &positive, const QColor &background)
{
    m_background = background;
    m_negative = negative;
    m_positive = positive;
    // The background feeds every ForegroundRole answer, so every cell's text colour is refreshed.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

int EditGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_recordRows + m_blankRows;
}

int EditGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_types.size());
}

QVariant EditGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case GridValueRole:
        return value(index.row(), index.column());
    case GridTypeRole:
        // The computed column reports Double whatever the record's field type.
        return static_cast<int>(m_computedColumn == index.column() ? FieldType::Double
                                                                   : fieldType(index.column()));
    case Qt::BackgroundRole: {
        const auto color = m_rowColors.constFind(index.row());
        return color == m_rowColors.constEnd() ? QVariant() : QVariant(*color);
    }
    case Qt::ForegroundRole: {
        const auto rowText = m_rowTextColors.constFind(index.row());
        // An explicit row text colour overrides both the number colours and the contrast rule.
        if (rowText != m_rowTextColors.constEnd())
            return *rowText;
        // A marked row's colour and the grid's own background are fixed by
        // the program: the text on them stays readable on any desktop.
        const auto marked = m_rowColors.constFind(index.row());
        const QColor background = marked == m_rowColors.constEnd() ? m_background : *marked;
        if (!isFractionalColumn(index.column()))
            return marked == m_rowColors.constEnd() ? QVariant() : QVariant(TextColourOn(background));
        // The sign comes from parsing the displayed text, so a written text decides the colour;
        // ReadableOn keeps it visible on the background.
        return ReadableOn(ToDouble(text(index.row(), index.column())) < 0 ? m_negative : m_positive,
                          background);
    }
    case Qt::TextAlignmentRole:
        if (IsNumberType(fieldType(index.column())) || m_computedColumn == index.column())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant EditGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool EditGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // Only horizontal headings in display or edit role can be renamed.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= columnCount())
        return false;
    m_headings[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

bool EditGridModel::isFractionalColumn(int column) const
{
    switch (fieldType(column)) {
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return true;
    default:
        // The computed column counts as fractional even when its record field is an integer.
        return m_computedColumn == column;
    }
}
