/*
 * Turns record-set values into grid cells and exposes a RecordSet as a read-only table model. The
 * free functions decide text, alignment, null-as-zero and column width by field type. GridModel
 * takes a snapshot of the row count, field names, types and money flags in setRecordSet, then
 * reads each value from the set whenever the view asks. Per-row text and value overrides and
 * per-role header overrides sit on top of the set and are dropped on every reset. Export functions
 * are kept across resets.
 */
#include "shell/GridModel.h"

#include "data/RecordSet.h"
#include "data/Values.h"

#include <QDateTime>
#include <QLocale>

namespace {

constexpr int kNarrowColumnTwips = 1200;
constexpr int kWideColumnTwips = 1700;

// Type codes below 6 are the plain number types of the engine's numbering.
bool IsPlainNumber(FieldType type)
{
    // This relies on the declared order of FieldType: Currency and every type after it fall
    // outside.
    return static_cast<int>(type) < static_cast<int>(FieldType::Currency);
}

// Accepts a QDateTime or a QDate, and a date becomes the start of its day. Any other value type
// gives empty text. The time form uses a fixed pattern with the locale's month names; the
// date-only form uses the locale's short format.
QString DateText(const QVariant &value, bool withTime)
{
    QDateTime dateTime;
    if (value.typeId() == QMetaType::QDateTime)
        dateTime = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dateTime = value.toDate().startOfDay();
    if (!dateTime.isValid())
        return QString();
    const QLocale locale;
    if (withTime)
        return locale.toString(dateTime, QStringLiteral("dd-MMM-yyyy HH:mm"));
    return locale.toString(dateTime.date(), QLocale::ShortFormat);
}

// Folds EditRole into DisplayRole, so a header value stored with setHeaderData's default role is
// what headerData returns for display.
int DisplayRole(int role)
{
    return role == Qt::EditRole ? Qt::DisplayRole : role;
}

} // namespace

// Nulls are handled before anything else. Then Date fields are checked, so a date field holding a
// non-date shows empty. Byte arrays show empty whatever the field type. Booleans become "True" or
// "False", and all other values go to ValueText.
QString GridCellText(const QVariant &value, FieldType type, bool withTime, bool money)
{
    if (!value.isValid() || value.isNull()) {
        if (!IsPlainNumber(type))
            return QString();
        return money ? MoneyText(0) : QStringLiteral("0");
    }
    if (type == FieldType::Date)
        return DateText(value, withTime);
    // A photo has no text to show.
    if (type == FieldType::LongBinary || value.typeId() == QMetaType::QByteArray)
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return ValueText(value, money);
}

Qt::Alignment GridCellAlignment(FieldType type)
{
    // Boolean is excluded here even where IsNumberType counts it.
    if (IsNumberType(type) && type != FieldType::Boolean)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool GridShowsNullAsZero(FieldType type)
{
    return IsPlainNumber(type);
}

int GridColumnWidthTwips(FieldType type)
{
    // For example, an Integer or Date column is 1200 twips wide and a Text column is 1700.
    return IsPlainNumber(type) || type == FieldType::Date ? kNarrowColumnTwips : kWideColumnTwips;
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void GridModel::setRecordSet(RecordSet *records, bool withTime)
{
    // Everything that can fail is read before the model changes.
    QStringList names;
    std::vector<FieldType> types;
    std::vector<bool> money;
    int rows = 0;
    // A null record set leaves zero rows and zero columns, and clear() relies on that.
    if (records) {
        rows = records->recordCount();
        for (int column = 0; column < records->fieldCount(); ++column) {
            names << records->fieldName(column);
            types.push_back(records->fieldType(column));
            money.push_back(IsMoneyField(types.back(), names.last()));
        }
    }

    beginResetModel();
    m_records = records;
    m_withTime = withTime;
    m_rows = rows;
    m_names = names;
    m_types = std::move(types);
    m_money = std::move(money);
    // Overrides are indexed by row and header section of the old set, so they are dropped here.
    // m_exportValues deliberately survives the reset.
    m_rowTexts.clear();
    m_rowValues.clear();
    m_header.clear();
    endResetModel();
}

void GridModel::setExportValue(const QString &fieldName, std::function<QVariant(const QVariant &key)> value)
{
    // Names are case-folded on both insert and lookup, so "Category" and "category" share one
    // entry.
    if (value)
        m_exportValues.insert(fieldName.toCaseFolded(), std::move(value));
    else
        m_exportValues.remove(fieldName.toCaseFolded());
}

void GridModel::clear()
{
    setRecordSet(nullptr, false);
}

FieldType GridModel::fieldType(int column) const
{
    // at() throws std::out_of_range for a column outside the fields.
    return m_types.at(static_cast<size_t>(column));
}

void GridModel::setRowTexts(int row, const QStringList &texts)
{
    // An out-of-range row, or a model with no columns, is ignored without emitting a signal.
    if (row < 0 || row >= m_rows || m_types.empty())
        return;
    // Extra texts are cut off at the column count, and missing ones are filled from the record.
    // For example, with 3 columns and texts {"a"}, the row becomes {"a", text of column 1, text of
    // column 2}.
    QStringList shown = texts.mid(0, columnCount());
    // Columns the texts do not reach keep what the record set holds.
    for (int column = static_cast<int>(shown.size()); column < columnCount(); ++column)
        shown << GridCellText(recordValue(row, column), m_types[static_cast<size_t>(column)], m_withTime,
                              m_money[static_cast<size_t>(column)]);
    m_rowTexts.insert(row, shown);
    // Drops values from an earlier call, so GridValueRole falls back to the new texts.
    m_rowValues.remove(row);
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}

void GridModel::setRowTexts(int row, const QStringList &texts, const QVariantList &values)
{
    setRowTexts(row, texts);
    // Values are stored only when the first overload accepted the row.
    if (m_rowTexts.contains(row))
        m_rowValues.insert(row, values);
}

QVariant GridModel::keyAt(int row) const
{
    if (row < 0 || row >= m_rows || m_types.empty())
        return QVariant();
    return recordValue(row, 0);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_types.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= columnCount())
        return QVariant();
    if (role == GridTypeRole)
        return static_cast<int>(m_types[static_cast<size_t>(index.column())]);
    if (role == GridValueRole)
        return valueShown(index.row(), index.column());
    // The export function receives the row's key from column 0. When no functions are registered,
    // this role falls through and ends as an invalid value.
    if (role == GridExportRole && !m_exportValues.isEmpty()) {
        const auto value = m_exportValues.constFind(m_names.at(index.column()).toCaseFolded());
        return value == m_exportValues.constEnd() ? QVariant() : (*value)(keyAt(index.row()));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(GridCellAlignment(m_types[static_cast<size_t>(index.column())]));
    if (role != Qt::DisplayRole)
        return QVariant();
    const auto overridden = m_rowTexts.constFind(index.row());
    if (overridden != m_rowTexts.constEnd())
        return overridden->at(index.column());
    const auto column = static_cast<size_t>(index.column());
    return GridCellText(recordValue(index.row(), index.column()), m_types[column], m_withTime, m_money[column]);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto cell = m_header.constFind(section);
    if (cell != m_header.constEnd() && cell->contains(DisplayRole(role)))
        return cell->value(DisplayRole(role));
    if (role == Qt::DisplayRole)
        return m_names.at(section);
    return QVariant();
}

bool GridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return false;
    // Each role is stored separately in the section's map.
    m_header[section].insert(DisplayRole(role), value);
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

// Priority order: stored values first (falling back to the record for columns past the list's
// end), then override texts (so an edited cell's value is its text), then the record set.
QVariant GridModel::valueShown(int row, int column) const
{
    const auto values = m_rowValues.constFind(row);
    if (values != m_rowValues.constEnd())
        return values->value(column, recordValue(row, column));
    const auto texts = m_rowTexts.constFind(row);
    if (texts != m_rowTexts.constEnd())
        return texts->at(column);
    return recordValue(row, column);
}

QVariant GridModel::recordValue(int row, int column) const
{
    // A set closed behind the model's back shows nothing rather than failing
    // inside a paint event.
    if (!m_records || !m_records->isOpen())
        return QVariant();
    // Values are read fresh on every call; nothing from the set is cached.
    return m_records->valueAt(row, column);
}
