/*
 * Holds the rows of one query in memory, one ColumnStore per column, and lets callers move through
 * them, read and change cells, sort, search and write the changes back. load() fills a fresh Data
 * from a SQLite statement or a server result and swaps it in only at its end; `order` and
 * `position` then drive navigation, while `states` and `originals` record every add, change and
 * delete without ever removing a row from storage. writeChanges() hands a SqliteWriter or
 * ServerWriter to writeWith(), which turns the pending rows into INSERT, UPDATE and DELETE
 * statements in one transaction. Only after the commit are the returned keys put back and every
 * row marked current again.
 */
#include "RecordSet.h"

#include "ColumnStore.h"
#include "DataError.h"
#include "PgConnection.h"
#include "RecordSort.h"
#include "ServerSchema.h"
#include "SqliteConnection.h"
#include "TextFolding.h"
#include "Values.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace {

// Added comes from addNew, Modified from the first assignment to a fetched row, and Deleted from
// deleting a fetched row. Gone covers an added row deleted before it was written, and a deleted
// row once its DELETE is committed; writeWith writes nothing for it. Rows keep their storage index
// for their whole life; only `order` loses them.
enum class RowState : quint8 { Unchanged, Added, Modified, Deleted, Gone };

// Layout of one result column, filled by load(). baseTable and baseColumn tell writeWith whether a
// change to the column can be written back, and into which table and column. isKey marks the
// column whose fetched value picks the row in UPDATE and DELETE.
struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Double;
    bool typeKnown = false; // declared, or taken from the first non-null value
    QString baseTable;      // empty for a computed column
    QString baseColumn;
    bool isKey = false; // the primary key of baseTable
};

// Texts of the DataError thrown by data() on a closed set and by currentRow() when no row is
// current.
const QString kClosedMessage = QStringLiteral("Operation is not allowed when the object is closed.");
const QString kNoCurrentRowMessage =
    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                   "Requested operation requires a current record.");

// The tests run in order and the first match wins, so the more specific names must come first:
// "SMALLINT" also contains "INT" but is caught as SmallInt one branch earlier, and "LONGTEXT" is
// caught before the broader "TEXT" test. "VARCHAR(50)" gives Text, "TIMESTAMP" gives Date,
// "BIGINT" gives Integer. Any declaration that matches none, such as "REAL" or "NUMERIC", falls to
// Double.
FieldType TypeFromDeclaration(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("BOOL")) || type == QLatin1String("BIT") ||
        type == QLatin1String("YESNO"))
        return FieldType::Boolean;
    if (type.contains(QLatin1String("SMALLINT")) || type.contains(QLatin1String("TINYINT")) ||
        type == QLatin1String("BYTE"))
        return FieldType::SmallInt;
    if (type.contains(QLatin1String("INT")) || type == QLatin1String("COUNTER") ||
        type == QLatin1String("LONG"))
        return FieldType::Integer;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return FieldType::Date;
    if (type.contains(QLatin1String("CURRENCY")) || type.contains(QLatin1String("MONEY")))
        return FieldType::Currency;
    if (type.contains(QLatin1String("SINGLE")))
        return FieldType::Single;
    if (type.contains(QLatin1String("MEMO")) || type.contains(QLatin1String("LONGTEXT")) ||
        type.contains(QLatin1String("NOTE")))
        return FieldType::LongText;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
        type.contains(QLatin1String("CLOB")))
        return FieldType::Text;
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("BINARY")) ||
        type.contains(QLatin1String("IMAGE")))
        return FieldType::LongBinary;
    return FieldType::Double;
}

// Used only for a column with no declared type, from its first non-null value; SQLITE_FLOAT, like
// anything else not listed, gives Double.
FieldType TypeFromStorage(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_TEXT:
        return FieldType::Text;
    case SQLITE_BLOB:
        return FieldType::LongBinary;
    default:
        return FieldType::Double;
    }
}

// Dates are kept in a text store and booleans in an integer store; cell() converts them back on
// every read.
ColumnStore::Kind StoreKindOf(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Boolean:
        return ColumnStore::Kind::Integer;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return ColumnStore::Kind::Real;
    case FieldType::Date:
    case FieldType::Text:
    case FieldType::LongText:
        return ColumnStore::Kind::Text;
    case FieldType::LongBinary:
        return ColumnStore::Kind::Blob;
    }
    // Reached only for a FieldType value outside the cases above.
    return ColumnStore::Kind::Unknown;
}

// Keeps a qint32 QVariant whenever the number fits, so a key that reads back as Int after loading
// also reads back as Int after an insert; 3000000000 becomes a qlonglong.
QVariant IntegerVariant(qint64 number)
{
    if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
        return QVariant(static_cast<qint32>(number));
    return QVariant(static_cast<qlonglong>(number));
}

// Tried in turn: the "yyyy-MM-dd HH:mm:ss" text that setCell writes, then ISO date-time, then an
// ISO date alone at the start of its day. An invalid QDateTime means none of the three fit.
QDateTime ParseDateTime(const QString &text)
{
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            value = date.startOfDay();
    }
    return value;
}

// A value assigned to a field, converted to the field's type as the original
// engine would; throws DataError when it cannot be.
QVariant Coerce(const QVariant &value, const ColumnInfo &column)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Blank or whitespace-only text counts as null for number and date fields; a text field keeps
    // it as it is.
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    const auto mismatch = [&column]() {
        return DataError(
            QStringLiteral("Type mismatch: the value does not fit the field '%1'.").arg(column.name));
    };
    switch (column.type) {
    case FieldType::Text:
    case FieldType::LongText:
        // A date-time put into a text field takes the same text form that date columns are stored
        // in.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
        if (emptyText)
            return QVariant();
        if (!IsNumeric(value))
            throw mismatch();
        return ToLong(value);
    case FieldType::Boolean:
        // "True" and "False" are matched in any case and around blanks; other text must pass
        // IsNumeric, so text such as "1" gives true and "0" gives false.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
            if (text.isEmpty())
                return QVariant();
        }
        if (!IsNumeric(value))
            throw mismatch();
        // Any non-zero number is true, so -1 and 2 both give true.
        return ToDouble(value) != 0.0;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        if (emptyText)
            return QVariant();
        if (!IsNumeric(value))
            throw mismatch();
        return ToDouble(value);
    // A QDateTime is kept, a QDate is taken at the start of its day, and text is tried in the
    // ParseDateTime forms first and then in the locale's short date format; text that fits none
    // throws.
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay();
        if (emptyText)
            return QVariant();
        const QString text = value.toString().trimmed();
        QDateTime parsed = ParseDateTime(text);
        if (!parsed.isValid()) {
            const QDate date = QLocale().toDate(text, QLocale::ShortFormat);
            if (date.isValid())
                parsed = date.startOfDay();
        }
        if (!parsed.isValid())
            throw mismatch();
        return parsed;
    }
    case FieldType::LongBinary:
        // Binary fields take any value through toByteArray and never throw a mismatch.
        return value.toByteArray();
    }
    return value;
}

// Orders two cell values: nulls first, numbers by value, dates by time, text
// without regard to case; numbers before dates before text.
int CompareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    // Two nulls are equal, and a null sorts before any value.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    // Values of different kinds are ranked before they are compared: a number against a date gives
    // -1, and a date against text gives -1.
    const auto rank = [](const QVariant &v) {
        if (IsNumberVariant(v))
            return 0;
        if (v.typeId() == QMetaType::QDateTime)
            return 1;
        return 2;
    };
    const int aRank = rank(a);
    const int bRank = rank(b);
    if (aRank != bRank)
        return aRank < bRank ? -1 : 1;
    if (aRank == 0) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aRank == 1) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text comparison ignores case, so "abc" against "ABC" gives 0.
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// Decides whether a cell of a modified row differs from its fetched value: null equals only null,
// and numbers of different types are compared as doubles, so an Int 3 and a double 3.0 are the
// same. Any other pair uses QVariant equality.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() != b.typeId() && IsNumberVariant(a) && IsNumberVariant(b))
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Blanks are trimmed first; "[Unit Price]" becomes "Unit Price", and a name without both brackets
// is kept as it is.
QString Unbracketed(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

// The columns of a result and their names, as read from a statement: kept
// with the statement for its next run while its preparation stands.
struct ResultLayout
{
    std::vector<ColumnInfo> columns;
    QHash<QString, int> columnByName;
    QHash<QString, int> columnByExactName;
};

struct RecordSet::Data
{
    bool open = false;
    std::vector<ColumnInfo> columns;
    std::vector<ColumnStore> stores;       // the cells, one store per column
    QHash<QString, int> columnByName;      // lower-case name -> first column of that name
    QHash<QString, int> columnByExactName; // name as the result spells it -> first column
    std::vector<RowState> states;
    // Raw values of every column, taken just before a fetched row's first change or its deletion;
    // writeWith reads keys and conflict checks from them. Added rows have no entry.
    std::unordered_map<int, std::vector<QVariant>> originals; // fetched values of changed rows
    // Storage row indices: sort() reorders them, addNew() appends and deleteCurrent() erases, so
    // `order.size()` is the visible record count.
    std::vector<int> order;                                   // visible rows in the current order
    qsizetype position = -1;                                  // index into order; -1 BOF, order.size() EOF
    bool onDeletedRow = false;   // the current row was just deleted; the next move leaves it
    SortWorkspace sortWorkspace; // memory of the last sort, for the next

    int columnCount() const { return static_cast<int>(columns.size()); }
    int storageRowCount() const { return static_cast<int>(states.size()); }

    // A cell as the field's type presents it.
    QVariant cell(int row, int column) const
    {
        // A store may hold a cell in a form other than the field's type, such as an integer in a
        // Boolean or Double column, or the text of a date. Booleans read back as true for any
        // non-zero number, numeric fields turn whole numbers into doubles, and date text that
        // ParseDateTime reads becomes a QDateTime. Text it cannot read is returned unchanged.
        QVariant value = stores[column].value(row);
        if (value.isNull())
            return value;
        switch (columns[column].type) {
        case FieldType::Boolean:
            if (IsNumberVariant(value))
                return value.toDouble() != 0.0;
            break;
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Currency:
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                return value.toDouble();
            break;
        case FieldType::Date:
            if (value.typeId() == QMetaType::QString) {
                const QDateTime date = ParseDateTime(value.toString());
                if (date.isValid())
                    return date;
            }
            break;
        default:
            break;
        }
        return value;
    }

    // Stores a value already converted to the field's type; dates are kept as
    // the text the database holds.
    void setCell(int row, int column, const QVariant &value)
    {
        // Storing the date as "yyyy-MM-dd HH:mm:ss" text keeps rawCell and the written value in
        // text form, and ParseDateTime reads that form back in cell().
        if (value.typeId() == QMetaType::QDateTime)
            stores[column].setValue(row, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else
            stores[column].setValue(row, value);
    }

    // A cell as the database holds it (dates as their text): what is written
    // back and what a conflict is checked against.
    QVariant rawCell(int row, int column) const { return stores[column].value(row); }

    // Snapshot of a row's raw cells; it becomes the row's `originals` entry or the current values
    // that writeWith compares with them.
    std::vector<QVariant> rowValues(int row) const
    {
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (int c = 0; c < columnCount(); ++c)
            values.push_back(rawCell(row, c));
        return values;
    }

    // Every fetched row unchanged, in the fetched order, the first current.
    void markLoaded(int rows)
    {
        // With no rows, position 0 equals `order.size()`, so eof() and bof() both report true.
        states.assign(rows, RowState::Unchanged);
        order.resize(rows);
        std::iota(order.begin(), order.end(), 0);
        position = 0;
        open = true;
    }

    // Does not touch `order`: addNew() decides where the new row is shown.
    int appendRow()
    {
        for (ColumnStore &store : stores)
            store.appendNull();
        states.push_back(RowState::Added);
        return storageRowCount() - 1;
    }
};

// --- Field -------------------------------------------------------------------

QString Field::name() const
{
    // A Field holds only its column, so every call reads or writes whichever row is current at
    // that moment.
    return m_recordSet->fieldName(m_column);
}

FieldType Field::type() const
{
    return m_recordSet->fieldType(m_column);
}

QVariant Field::value() const
{
    return m_recordSet->value(m_column);
}

void Field::setValue(const QVariant &value)
{
    m_recordSet->setValue(m_column, value);
}

// --- RecordSet ---------------------------------------------------------------

RecordSet::RecordSet() : m_data(std::make_unique<Data>())
{
}
RecordSet::~RecordSet() = default;
RecordSet::RecordSet(RecordSet &&) noexcept = default;
RecordSet &RecordSet::operator=(RecordSet &&) noexcept = default;

// Every accessor goes through data(), so any use of a closed or never-loaded set throws the closed
// message.
RecordSet::Data &RecordSet::data()
{
    if (!m_data || !m_data->open)
        throw DataError(kClosedMessage);
    return *m_data;
}

const RecordSet::Data &RecordSet::data() const
{
    if (!m_data || !m_data->open)
        throw DataError(kClosedMessage);
    return *m_data;
}

bool RecordSet::isOpen() const
{
    return m_data && m_data->open;
}

void RecordSet::close()
{
    // Pending changes are dropped with the old Data; isOpen() is false until the next load().
    m_data = std::make_unique<Data>();
    m_sortClause.clear();
}

bool RecordSet::eof() const
{
    const Data &d = data();
    return d.order.empty() || d.position >= static_cast<qsizetype>(d.order.size());
}

bool RecordSet::bof() const
{
    const Data &d = data();
    return d.order.empty() || d.position < 0;
}

// On an empty set position 0 equals the row count, so eof() is true rather than an error being
// thrown.
void RecordSet::moveFirst()
{
    Data &d = data();
    d.onDeletedRow = false;
    d.position = 0;
}

void RecordSet::moveLast()
{
    Data &d = data();
    d.onDeletedRow = false;
    // On an empty set this gives -1, so bof() is true.
    d.position = static_cast<qsizetype>(d.order.size()) - 1;
}

void RecordSet::moveNext()
{
    Data &d = data();
    if (d.onDeletedRow) {
        // The rows after the deleted one moved up into its place.
        d.onDeletedRow = false;
        return;
    }
    // Moving on from EOF throws; from BOF (-1) it lands on the first row.
    if (d.position >= static_cast<qsizetype>(d.order.size()))
        throw DataError(kNoCurrentRowMessage);
    ++d.position;
}

void RecordSet::movePrevious()
{
    Data &d = data();
    d.onDeletedRow = false;
    // Moving back from BOF throws; from EOF it lands on the last row. After a delete the position
    // already points at the row that followed the deleted one, so stepping back reaches the row
    // before it.
    if (d.position < 0)
        throw DataError(kNoCurrentRowMessage);
    --d.position;
}

int RecordSet::recordCount() const
{
    return static_cast<int>(data().order.size());
}

// One-based, so position 0 gives 1; -2 stands for BOF or an empty set, -3 for EOF.
int RecordSet::absolutePosition() const
{
    const Data &d = data();
    if (d.position < 0 || d.order.empty())
        return -2;
    if (d.position >= static_cast<qsizetype>(d.order.size()))
        return -3;
    return static_cast<int>(d.position) + 1;
}

// Takes the same one-based numbers that absolutePosition() returns, from 1 to recordCount().
void RecordSet::setAbsolutePosition(int position)
{
    Data &d = data();
    if (position < 1 || position > static_cast<int>(d.order.size()))
        throw DataError(QStringLiteral("Record position %1 is out of range.").arg(position));
    d.onDeletedRow = false;
    d.position = position - 1;
}

// Maps the position to a storage row. It throws at BOF, at EOF and right after deleteCurrent()
// until the next move, so every read and write of the current row refuses those states.
int RecordSet::currentRow() const
{
    const Data &d = data();
    if (d.onDeletedRow || d.position < 0 || d.position >= static_cast<qsizetype>(d.order.size()))
        throw DataError(kNoCurrentRowMessage);
    return d.order[static_cast<size_t>(d.position)];
}

int RecordSet::fieldCount() const
{
    return data().columnCount();
}

// The spelling the result uses is tried first; otherwise the name is unbracketed and compared
// without case, so "[unit price]" finds "Unit Price". Both maps point at the first column of a
// name; -1 when none matches.
int RecordSet::fieldIndex(const QString &name) const
{
    const Data &d = data();
    const auto exact = d.columnByExactName.constFind(name);
    if (exact != d.columnByExactName.constEnd())
        return exact.value();
    return d.columnByName.value(Unbracketed(name).toLower(), -1);
}

Field RecordSet::field(int column)
{
    if (column < 0 || column >= fieldCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    return Field(this, column);
}

Field RecordSet::field(const QString &name)
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DataError(QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(name));
    return Field(this, column);
}

QString RecordSet::fieldName(int column) const
{
    const Data &d = data();
    if (column < 0 || column >= d.columnCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    return d.columns[column].name;
}

FieldType RecordSet::fieldType(int column) const
{
    const Data &d = data();
    if (column < 0 || column >= d.columnCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    return d.columns[column].type;
}

// currentRow() runs first, so a closed set or a missing current row is reported before a bad
// column number.
QVariant RecordSet::value(int column) const
{
    const int row = currentRow();
    if (column < 0 || column >= data().columnCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    return data().cell(row, column);
}

QString RecordSet::text(int column) const
{
    const int row = currentRow();
    const Data &d = data();
    if (column < 0 || column >= d.columnCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    // Text cells held as text and not aside are decoded straight from their UTF-8 bytes, without a
    // QVariant from cell(); null gives an empty string.
    const ColumnStore &store = d.stores[column];
    if (store.isNull(row))
        return QString();
    const FieldType type = d.columns[column].type;
    // Dates are presented as date values, other kinds through their QVariant.
    if (store.kind() == ColumnStore::Kind::Text && !store.isAside(row) &&
        (type == FieldType::Text || type == FieldType::LongText))
        return QString::fromUtf8(store.bytesAt(row));
    return d.cell(row, column).toString();
}

std::optional<qint64> RecordSet::wholeNumber(int column) const
{
    const int row = currentRow();
    const Data &d = data();
    if (column < 0 || column >= d.columnCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    // Gives a value only for a non-null, non-aside Integer or SmallInt cell in an integer store;
    // every other case, booleans included, gives nullopt.
    const ColumnStore &store = d.stores[column];
    const FieldType type = d.columns[column].type;
    // Booleans and reals are presented converted; their QVariant says how.
    if (store.kind() != ColumnStore::Kind::Integer || store.isNull(row) || store.isAside(row) ||
        (type != FieldType::Integer && type != FieldType::SmallInt))
        return std::nullopt;
    return store.integerAt(row);
}

QVariant RecordSet::value(const QString &name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DataError(QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(name));
    return value(column);
}

// `row` is a zero-based place in the current order, not a storage row, and the current position is
// neither used nor moved. Any row or column out of range gives a null QVariant instead of
// throwing.
QVariant RecordSet::valueAt(int row, int column) const
{
    const Data &d = data();
    if (row < 0 || row >= static_cast<int>(d.order.size()) || column < 0 || column >= d.columnCount())
        return QVariant();
    return d.cell(d.order[static_cast<size_t>(row)], column);
}

void RecordSet::setValue(const QString &name, const QVariant &value)
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw DataError(QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(name));
    setValue(column, value);
}

void RecordSet::setValue(int column, const QVariant &value)
{
    const int row = currentRow();
    if (column < 0 || column >= data().columnCount())
        throw DataError(QStringLiteral("Item cannot be found in the collection: field %1.").arg(column));
    setValueOfRow(row, column, value);
}

// Coerce runs before any state change, so a mismatch leaves the row untouched. The first change of
// a fetched row saves all its raw cells as `originals`; later changes keep that snapshot. An
// assignment of the same value still marks the row Modified, but writeWith then finds no changed
// column and sends no UPDATE.
void RecordSet::setValueOfRow(int storageRow, int column, const QVariant &value)
{
    Data &d = data();
    const QVariant converted = Coerce(value, d.columns[column]);
    RowState &state = d.states[storageRow];
    if (state == RowState::Unchanged) {
        d.originals[storageRow] = d.rowValues(storageRow);
        state = RowState::Modified;
    }
    d.setCell(storageRow, column, converted);
}

// The new row goes to the end of the order whatever the sort, and becomes current.
void RecordSet::addNew()
{
    Data &d = data();
    const int row = d.appendRow();
    d.order.push_back(row);
    d.onDeletedRow = false;
    d.position = static_cast<qsizetype>(d.order.size()) - 1;
}

// An added row becomes Gone and is never written. A fetched row becomes Deleted, saving its cells
// first unless a change already saved them, so the DELETE uses the fetched key. The position is
// left as it is, so after the erase it points at the following row, and onDeletedRow makes the
// next moveNext() stay there.
void RecordSet::deleteCurrent()
{
    const int row = currentRow();
    Data &d = data();
    RowState &state = d.states[row];
    if (state == RowState::Added) {
        state = RowState::Gone;
    } else {
        if (state == RowState::Unchanged)
            d.originals[row] = d.rowValues(row);
        state = RowState::Deleted;
    }
    d.order.erase(d.order.begin() + d.position);
    d.onDeletedRow = true;
}

// Gone rows do not count, so adding a row and then deleting it leaves nothing pending.
bool RecordSet::hasPendingChanges() const
{
    const Data &d = data();
    return std::any_of(d.states.begin(), d.states.end(), [](RowState state) {
        return state == RowState::Added || state == RowState::Modified || state == RowState::Deleted;
    });
}

// --- Sort and find -----------------------------------------------------------

void RecordSet::sort(const QString &clause)
{
    // The clause is a comma-separated list like "Name, Unit Price desc". In each part a last word
    // of "asc" or "desc", in any case, sets the direction and is dropped, and the remaining words
    // are joined as the field name. So "Unit Price desc" sorts "Unit Price" descending. An unknown
    // field throws before the order changes.
    Data &d = data();
    struct SortKey
    {
        int column;
        bool descending;
    };
    std::vector<SortKey> keys;
    const QStringList parts = clause.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        if (words.size() > 1) {
            const QString direction = words.last().toLower();
            if (direction == QLatin1String("desc") || direction == QLatin1String("asc")) {
                descending = direction == QLatin1String("desc");
                words.removeLast();
            }
        }
        const QString name = words.join(QLatin1Char(' '));
        const int column = fieldIndex(name);
        if (column < 0)
            throw DataError(QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(name));
        keys.push_back({column, descending});
    }

    // Storage row of the current record, or -1 at BOF, at EOF or after a delete.
    const int current =
        (d.position >= 0 && d.position < static_cast<qsizetype>(d.order.size()) && !d.onDeletedRow)
            ? d.order[static_cast<size_t>(d.position)]
            : -1;

    std::vector<SortKeyField> keyFields;
    keyFields.reserve(keys.size());
    // SortRows gets each key's store together with a function that returns its cell as the field's
    // type presents it.
    for (const SortKey &key : keys)
        keyFields.push_back({&d.stores[key.column],
                             [&d, column = key.column](int row) { return d.cell(row, column); },
                             key.descending});
    SortRows(d.order, d.storageRowCount(), keyFields, d.sortWorkspace);
    m_sortClause = clause;

    // The current row stays current.
    d.onDeletedRow = false;
    // The row is searched for again in the new order; from BOF, EOF or a deleted row the set goes
    // to the first row.
    if (current >= 0) {
        const auto found = std::find(d.order.begin(), d.order.end(), current);
        d.position = found - d.order.begin();
    } else {
        d.position = 0;
    }
}

namespace {

struct Criterion
{
    QString field;
    QString op; // = <> < > <= >= like
    QVariant value;
};

// The text is a field, bracketed or a run without blanks and comparison signs, then an operator,
// then a literal. The two-character operators come first in the pattern so "<=" is not read as
// "<". "[Unit Price] >= 2.5" gives field "Unit Price", op ">=" and the number 2.5.
Criterion ParseCriterion(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\[[^\]]+\]|[^\s=<>]+)\s*(<>|<=|>=|=|<|>|\blike\b)\s*(.*?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw DataError(QStringLiteral("Invalid find criterion '%1'.").arg(text));
    Criterion criterion;
    criterion.field = Unbracketed(match.captured(1));
    criterion.op = match.captured(2).toLower();
    const QString literal = match.captured(3);
    // A quoted literal keeps its text with each doubled quote made single: 'it''s' gives "it's".
    if (literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) && literal.endsWith(QLatin1Char('\''))) {
        QString inner = literal.mid(1, literal.size() - 2);
        criterion.value = inner.replace(QLatin1String("''"), QLatin1String("'"));
    } else if (literal.size() >= 2 && literal.startsWith(QLatin1Char('#')) &&
               literal.endsWith(QLatin1Char('#'))) {
        const QString inner = literal.mid(1, literal.size() - 2);
        QDateTime date = ParseDateTime(inner);
        if (!date.isValid()) {
            // A #...# literal not in a ParseDateTime form is read as M/d/yyyy; when that also
            // fails, startOfDay of the invalid date stays invalid and the criterion throws.
            const QDate usDate = QDate::fromString(inner, QStringLiteral("M/d/yyyy"));
            date = usDate.startOfDay();
        }
        if (!date.isValid())
            throw DataError(QStringLiteral("Invalid find criterion '%1'.").arg(text));
        criterion.value = date;
    } else if (literal.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        criterion.value = QVariant();
    } else {
        bool ok = false;
        const double number = QLocale::c().toDouble(literal, &ok);
        // The number is read in C notation whatever the locale; anything else unquoted, such as
        // `abc`, is sought as the text "abc".
        criterion.value = ok ? QVariant(number) : QVariant(literal);
    }
    return criterion;
}

// % and * match any run of characters, _ and ? exactly one; every other character is escaped. The
// pattern is anchored to the whole value and ignores case, so "ab%" matches "ABC" but not "xabc".
bool LikeMatches(const QString &value, const QString &pattern)
{
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            expression += QLatin1String(".*");
        else if (c == QLatin1Char('_') || c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(value).hasMatch();
}

bool Matches(const QVariant &cell, const Criterion &criterion)
{
    // A null cell never matches LIKE.
    if (criterion.op == QLatin1String("like"))
        return !cell.isNull() && LikeMatches(cell.toString(), criterion.value.toString());
    // A null literal works only with = (the cell is null) and <> (the cell is not null); any other
    // operator never matches.
    if (criterion.value.isNull()) {
        if (criterion.op == QLatin1String("="))
            return cell.isNull();
        if (criterion.op == QLatin1String("<>"))
            return !cell.isNull();
        return false;
    }
    // Against a non-null literal a null cell matches no operator, <> included.
    if (cell.isNull())
        return false;
    QVariant wanted = criterion.value;
    // Compare a number field with a number, a date with a date, text as text.
    if (IsNumberVariant(cell) && !IsNumberVariant(wanted)) {
        // Text that is not numeric never matches a number cell, with any operator.
        if (!IsNumeric(wanted))
            return false;
        wanted = ToDouble(wanted);
    } else if (!IsNumberVariant(cell) && cell.typeId() != QMetaType::QDateTime && IsNumberVariant(wanted)) {
        // A number sought in a text cell is compared as text, without case, by CompareValues.
        wanted = wanted.toString();
    }
    const int result = CompareValues(cell, wanted);
    if (criterion.op == QLatin1String("="))
        return result == 0;
    if (criterion.op == QLatin1String("<>"))
        return result != 0;
    if (criterion.op == QLatin1String("<"))
        return result < 0;
    if (criterion.op == QLatin1String(">"))
        return result > 0;
    if (criterion.op == QLatin1String("<="))
        return result <= 0;
    return result >= 0;
}

} // namespace

// Forward, the search starts at the current place plus skipRecords, from BOF at the first row;
// backward, it starts at the current place minus skipRecords, from EOF at the last row. A hit
// becomes the current row; a miss leaves the set at EOF going forward and at BOF going backward.
// From place 3 forward with skip 1, place 4 is tested first.
bool RecordSet::find(const QString &criterionText, int skipRecords, Direction direction)
{
    Data &d = data();
    const Criterion criterion = ParseCriterion(criterionText);
    const int column = fieldIndex(criterion.field);
    if (column < 0)
        throw DataError(
            QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(criterion.field));

    // Text sought in a text column is compared as folded bytes where the
    // cell is held as text, without making a text value of every cell.
    const ColumnStore &store = d.stores[column];
    const FieldType type = d.columns[column].type;
    // Only = and <> with a text literal on a text field held in a text store take the folded path.
    const bool foldedCompare = (criterion.op == QLatin1String("=") || criterion.op == QLatin1String("<>")) &&
                               criterion.value.typeId() == QMetaType::QString &&
                               (type == FieldType::Text || type == FieldType::LongText) &&
                               store.kind() == ColumnStore::Kind::Text;
    const std::string folded =
        foldedCompare ? FoldedText(criterion.value.toString().toUtf8()) : std::string();
    const bool wantEqual = criterion.op == QLatin1String("=");
    const auto matches = [&](qsizetype position) {
        const int row = d.order[static_cast<size_t>(position)];
        // Rows outside the store's size and aside cells take the general comparison.
        if (!foldedCompare || row >= store.size() || store.isAside(row))
            return Matches(d.cell(row, column), criterion);
        // A null cell matches neither = nor <>, as in Matches.
        if (store.isNull(row))
            return false;
        return FoldedEquals(store.bytesAt(row), folded) == wantEqual;
    };

    const qsizetype count = static_cast<qsizetype>(d.order.size());
    qsizetype start = d.position;
    if (d.onDeletedRow && direction == Direction::Backward)
        --start; // the deleted row's place is now held by the row after it
    d.onDeletedRow = false;
    if (direction == Direction::Forward) {
        start = std::max<qsizetype>(start, 0) + skipRecords;
        for (qsizetype i = start; i < count; ++i) {
            if (matches(i)) {
                d.position = i;
                return true;
            }
        }
        d.position = count;
        return false;
    }
    start = std::min(start, count - 1) - skipRecords;
    for (qsizetype i = start; i >= 0; --i) {
        if (matches(i)) {
            d.position = i;
            return true;
        }
    }
    d.position = -1;
    return false;
}

// --- Loading and writing back ------------------------------------------------

void RecordSet::load(SqliteConnection &connection, const QString &sqliteSql)
{
    // Everything is built in a fresh Data and swapped in only at the end, so a statement that
    // fails leaves the old rows, position and pending changes in place.
    auto loaded = std::make_unique<Data>();
    std::unique_ptr<CachedRead> read = connection.takeReadStatement(sqliteSql);
    SqliteStatement &statement = read->statement;
    sqlite3_stmt *stmt = statement.handle();
    // Checked before the first step, which would run a statement that writes.
    if (sqlite3_column_count(stmt) == 0)
        throw DataError(QStringLiteral("The statement returns no rows: it cannot open a record set."));
    // The columns are read after the first step: a kept statement whose tables
    // changed since its last run is prepared again by that step.
    bool hasRow = statement.step();
    // The reprepare count differs from the one saved after the last run only when SQLite prepared
    // the statement again. The cached layout and size hints then describe old tables and are
    // dropped, and the connection forgets its schema too.
    const int reprepares = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (reprepares != read->reprepares) {
        read->reprepares = reprepares;
        read->lastRows = -1;
        read->layout.reset();
        connection.forgetSchema();
    }
    const int columnCount = sqlite3_column_count(stmt);
    if (columnCount == 0)
        throw DataError(QStringLiteral("The statement returns no rows: it cannot open a record set."));

    // Built once per statement text: names, declared types, and for columns read straight from a
    // table their base table, base column and key flag.
    if (!read->layout) {
        auto layout = std::make_shared<ResultLayout>();
        layout->columns.resize(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            ColumnInfo &info = layout->columns[c];
            info.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            const char *declared = sqlite3_column_decltype(stmt, c);
            if (declared) {
                info.type = TypeFromDeclaration(QString::fromUtf8(declared));
                info.typeKnown = true;
            }
            const char *table = sqlite3_column_table_name(stmt, c);
            const char *origin = sqlite3_column_origin_name(stmt, c);
            if (table && origin) {
                info.baseTable = QString::fromUtf8(table);
                info.baseColumn = QString::fromUtf8(origin);
                info.isKey = connection.isPrimaryKey(sqlite3_column_database_name(stmt, c), table, origin);
            }
        }
        // The first column of a name wins, as with the original engine.
        for (int c = columnCount - 1; c >= 0; --c) {
            // Walking backwards lets the earlier column overwrite the later one: with "ID" at
            // columns 0 and 3, "id" maps to 0.
            layout->columnByName.insert(layout->columns[c].name.toLower(), c);
            layout->columnByExactName.insert(layout->columns[c].name, c);
        }
        read->layout = std::move(layout);
    }
    // Computed columns take their types from this run's values, after this.
    loaded->columns = read->layout->columns;
    loaded->columnByName = read->layout->columnByName;
    loaded->columnByExactName = read->layout->columnByExactName;

    loaded->stores.reserve(columnCount);
    // The hints are used only when the last run read the same number of columns.
    const bool sizesKnown =
        read->lastRows >= 0 && read->lastBytesByColumn.size() == static_cast<size_t>(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        const ColumnInfo &info = loaded->columns[c];
        ColumnStore &store =
            loaded->stores.emplace_back(info.typeKnown ? StoreKindOf(info.type) : ColumnStore::Kind::Unknown);
        // The last run of the same text tells how much this one is likely to
        // read: the storage is taken once, not grown by doubling.
        if (sizesKnown)
            store.reserve(read->lastRows, read->lastBytesByColumn[c]);
    }
    int rows = 0;
    for (; hasRow; hasRow = statement.step()) {
        for (int c = 0; c < columnCount; ++c) {
            ColumnInfo &info = loaded->columns[c];
            // Only columns without a declared type are typed here, and only in this run's copy of
            // the layout; a column that is null in every row stays Double but unknown.
            if (!info.typeKnown && sqlite3_column_type(stmt, c) != SQLITE_NULL) {
                // A computed column takes the type of its first non-null value.
                info.type = TypeFromStorage(sqlite3_column_type(stmt, c));
                info.typeKnown = true;
            }
            loaded->stores[c].appendFromStatement(stmt, c);
        }
        ++rows;
    }
    // The row count and each store's bytes, read before shrink(), size the next run of the same
    // text.
    read->lastRows = rows;
    read->lastBytesByColumn.resize(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        read->lastBytesByColumn[c] = loaded->stores[c].arenaBytes();
        loaded->stores[c].shrink();
    }
    // The statement goes back to the connection for reuse, with its layout and counts.
    connection.keepReadStatement(sqliteSql, std::move(read));
    loaded->markLoaded(rows);
    m_data = std::move(loaded);
    m_sortClause.clear();
}

namespace {

// The server folds unquoted names to lower case: a field takes back the
// spelling the statement or the schema gives its name.
class NameSpellings
{
public:
    // Collects every run of letters, digits and underscores in the program's SQL under its
    // lower-case form. The loop runs one step past the end so that a word at the very end is also
    // closed: "SELECT ItemName FROM Items" maps "itemname" to "ItemName".
    explicit NameSpellings(const QString &sql)
    {
        qsizetype start = -1;
        for (qsizetype i = 0; i <= sql.size(); ++i) {
            const bool wordChar = i < sql.size() && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_');
            if (wordChar && start < 0)
                start = i;
            else if (!wordChar && start >= 0) {
                const QString word = sql.mid(start, i - start);
                m_spellings.insert(word.toLower(), word); // the last spelling wins
                start = -1;
            }
        }
    }
    // The spelling from the statement wins; a name not written there, such as one that comes from
    // "*", takes the schema's spelling for its relation.
    QString of(const QString &name, const QString &relation) const
    {
        const auto found = m_spellings.constFind(name);
        if (found != m_spellings.constEnd())
            return found.value();
        return SchemaSpelling(relation, name);
    }

private:
    QHash<QString, QString> m_spellings;
};

// A bytea cell in the server's hex text form (\x...).
QByteArray ServerBytes(const char *text, int length)
{
    // "\x4142" gives the two bytes "AB"; text not starting with \x is kept as it is.
    if (length >= 2 && text[0] == '\\' && text[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
    return QByteArray(text, length);
}

// The order to read a server's rows in. A file gives the rows of a statement
// without ORDER BY in key order (rowid), the server in its storage order,
// where a changed row is written anew after the others; so such rows are
// read by the first column, the key of the program's lists and record sets,
// when it holds integers. Empty: as they came.
std::vector<int> ServerRowOrder(const PgResult &result, FieldType firstType, const QString &programSql)
{
    const int rows = result.rows();
    // Fewer than two rows, or a first column that is not held as an integer, leaves the order
    // alone; booleans are excluded even though they sit in integer stores.
    if (rows < 2 || StoreKindOf(firstType) != ColumnStore::Kind::Integer || firstType == FieldType::Boolean)
        return {};
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // ORDER BY anywhere in the program's text, even inside a subquery, keeps the server's order.
    if (programSql.contains(orderBy))
        return {};
    std::vector<qint64> keys(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        // A null key takes the lowest value, so its row sorts first.
        keys[static_cast<size_t>(row)] = result.isNull(row, 0) ? std::numeric_limits<qint64>::min()
                                                               : std::strtoll(result.bytes(row, 0), nullptr, 10);
    }
    // Rows already in key order need no reordering, and the empty result says so.
    if (std::is_sorted(keys.begin(), keys.end()))
        return {};
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps rows of equal keys in the server's order: keys 1, 3, 2 give the order
    // 0, 2, 1.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
    return order;
}

} // namespace

// Like the SQLite load, it builds a new Data and swaps it in at the end, so a failed query leaves
// the set unchanged. Here every column's type is known from the start: from the server type name
// of its base column when it has a relation, otherwise from the result's type.
void RecordSet::load(PgConnection &connection, const QString &serverSql, const QString &programSql)
{
    auto loaded = std::make_unique<Data>();
    const PgResult result = connection.execute(serverSql);
    const int columnCount = result.columns();
    if (columnCount == 0)
        throw DataError(QStringLiteral("The statement returns no rows: it cannot open a record set."));

    const NameSpellings spellings(programSql);
    loaded->columns.resize(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        ColumnInfo &info = loaded->columns[c];
        const PgConnection::BaseColumn &base =
            connection.baseColumn(result.tableOid(c), result.tableColumn(c));
        info.name = spellings.of(result.name(c), base.relation);
        if (!base.table.isEmpty()) {
            info.baseTable = base.table;
            info.baseColumn = base.column;
            info.isKey = base.isKey;
        }
        if (!base.relation.isEmpty()) {
            // A column with a relation is typed by its base column's server type name; any other,
            // from the type of the result column.
            info.type = FieldTypeOfServerTypeName(base.typeName);
        } else {
            info.type = connection.fieldTypeOf(result.typeOid(c));
        }
        info.typeKnown = true;
    }
    for (int c = columnCount - 1; c >= 0; --c) {
        loaded->columnByName.insert(loaded->columns[c].name.toLower(), c);
        loaded->columnByExactName.insert(loaded->columns[c].name, c);
    }

    // The server's text form of each cell: numbers in C notation, booleans
    // t/f, dates in ISO form, bytes as hex.
    const int rows = result.rows();
    const std::vector<int> order = ServerRowOrder(result, loaded->columns[0].type, programSql);
    loaded->stores.reserve(columnCount);
    std::vector<FieldType> types(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        types[static_cast<size_t>(c)] = loaded->columns[c].type;
        loaded->stores.emplace_back(StoreKindOf(loaded->columns[c].type));
    }
    // Row by row, as the result holds its cells: a row's cells lie together,
    // also when the rows are read out of their order.
    for (int read = 0; read < rows; ++read) {
        // `row` is where the cell lies in the result; `read` becomes its storage row.
        const int row = order.empty() ? read : order[static_cast<size_t>(read)];
        for (int c = 0; c < columnCount; ++c) {
            ColumnStore &store = loaded->stores[static_cast<size_t>(c)];
            if (result.isNull(row, c)) {
                store.appendNull();
                continue;
            }
            const char *text = result.bytes(row, c);
            switch (store.kind()) {
            case ColumnStore::Kind::Integer:
                // A boolean arrives as "t" or "f" and is stored as 1 or 0; any other integer is
                // read with strtoll.
                store.appendInteger(types[static_cast<size_t>(c)] == FieldType::Boolean
                                        ? (text[0] == 't' ? 1 : 0)
                                        : std::strtoll(text, nullptr, 10));
                break;
            case ColumnStore::Kind::Real:
                store.appendReal(std::strtod(text, nullptr));
                break;
            case ColumnStore::Kind::Blob: {
                const QByteArray bytes = ServerBytes(text, result.length(row, c));
                store.appendText(bytes.constData(), bytes.size());
                break;
            }
            default:
                // Text and dates are stored in the server's own text; cell() turns date text into
                // a QDateTime on reading.
                store.appendText(text, result.length(row, c));
                break;
            }
        }
    }
    for (ColumnStore &store : loaded->stores)
        store.shrink();
    loaded->markLoaded(rows);
    m_data = std::move(loaded);
    m_sortClause.clear();
}

namespace {

// Doubles every inner quote and wraps the name in quotes, so `a"b` becomes `"a""b"` and a name
// that is a reserved word still works.
QString QuotedName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Thrown when an UPDATE or DELETE changes a number of rows other than one: the row's key or a
// checked value no longer matches.
const QString kConflictMessage = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last read.");

// The INSERT of a new row's written columns (written[c] == '1').
QString InsertText(const QString &table, const std::vector<ColumnInfo> &columns, const QByteArray &written,
                   const std::function<QString(int)> &placeholder)
{
    QStringList names;
    QStringList places;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (written[static_cast<qsizetype>(c)] == '1') {
            names << QuotedName(columns[c].baseColumn);
            places << placeholder(static_cast<int>(places.size()) + 1);
        }
    }
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(table));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QuotedName(table), names.join(QLatin1Char(',')), places.join(QLatin1Char(',')));
}

// Writes through one SQLite connection; statements are prepared once per
// connection and text.
class SqliteWriter
{
public:
    explicit SqliteWriter(SqliteConnection &connection) : m_connection(connection) {}

    // BEGIN IMMEDIATE takes SQLite's write lock at the start, before beforeWrites or any row runs.
    void begin() { m_connection.execute(QStringLiteral("BEGIN IMMEDIATE")); }
    // The transaction is already open from begin().
    void beginNow() {}
    void commit() { m_connection.execute(QStringLiteral("COMMIT")); }
    // Called from writeWith's catch; the result of sqlite3_exec is ignored, so the rollback itself
    // never throws over the first error.
    void rollback() { sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr); }

    // Returns the new row's key (its rowid).
    qint64 insert(const QString &table, const std::vector<ColumnInfo> &columns, const QByteArray &written,
                  const std::vector<QVariant> &values, const QString & /*keyColumn*/)
    {
        // Rows with the same columns share one statement text.
        QString &sql = m_insertTexts[table + QLatin1Char('\t') + QString::fromLatin1(written)];
        // The text is built once per writeChanges call for each table and pattern of written
        // columns; the prepared statement comes from the connection's cache.
        if (sql.isEmpty())
            sql = InsertText(table, columns, written, [](int) { return QStringLiteral("?"); });
        SqliteStatement &insert = m_connection.cachedStatement(sql);
        // The values come in the order of the written columns, which matches the placeholder
        // numbers.
        for (size_t i = 0; i < values.size(); ++i)
            insert.bind(static_cast<int>(i) + 1, values[i]);
        insert.step();
        // Returns the rowid of the insert; the key column name is not used here.
        return m_connection.lastInsertRowId();
    }

    // Sets the changed columns of the row whose key and changed columns still
    // hold their fetched values; returns the rows changed.
    int update(const QString &table, const std::vector<ColumnInfo> &columns, const std::vector<int> &changed,
               int key, const std::vector<QVariant> &current, const std::vector<QVariant> &original)
    {
        // With changed columns 1 and 3 this gives UPDATE "T" SET "B"=?,"D"=? WHERE "Id"=? AND "B"
        // IS ? AND "D" IS ?. IS also matches a null to a null, so a fetched null is checked
        // correctly. Columns that did not change are not checked.
        QStringList assignments;
        QStringList checks;
        for (int c : changed) {
            const QString name = QuotedName(columns[c].baseColumn);
            assignments << name + QStringLiteral("=?");
            // Dates are compared as times, so a stored text of another
            // spelling of the same time is no conflict.
            checks << (columns[c].type == FieldType::Date
                           ? QStringLiteral("datetime(%1) IS datetime(?)").arg(name)
                           : name + QStringLiteral(" IS ?"));
        }
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3=? AND %4")
                .arg(QuotedName(table), assignments.join(QLatin1Char(',')),
                     QuotedName(columns[key].baseColumn), checks.join(QStringLiteral(" AND ")));
        SqliteStatement &update = m_connection.cachedStatement(sql);
        // The binding order follows the text: new values, then the fetched key, then the fetched
        // values of the changed columns.
        int index = 1;
        for (int c : changed)
            update.bind(index++, current[c]);
        update.bind(index++, original[key]);
        for (int c : changed)
            update.bind(index++, original[c]);
        update.step();
        return m_connection.changes();
    }

    int remove(const QString &table, const QString &keyColumn, const QVariant &key)
    {
        // Only the key is checked; a row changed since it was read is still removed.
        SqliteStatement &remove = m_connection.cachedStatement(
            QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(QuotedName(table), QuotedName(keyColumn)));
        remove.bind(1, key);
        remove.step();
        return m_connection.changes();
    }

private:
    SqliteConnection &m_connection;
    QHash<QString, QString> m_insertTexts; // by table and written columns
};

// Writes through one server connection: the same statements with $n
// parameters; a new key comes back from the INSERT itself. The BEGIN waits
// for the first statement and goes with it in one round trip.
class ServerWriter
{
public:
    explicit ServerWriter(PgConnection &connection) : m_connection(connection) {}

    // Nothing is sent yet: BEGIN rides along with the first statement, so a writeChanges with
    // nothing to write sends nothing at all.
    void begin() { m_beginWaiting = true; }
    // Statements of the caller's own run inside the transaction.
    void beginNow()
    {
        if (m_beginWaiting)
            m_connection.execute(QStringLiteral("BEGIN"));
        m_beginWaiting = false;
    }
    void commit()
    {
        // With the BEGIN never sent there is no transaction to commit.
        if (!m_beginWaiting)
            m_connection.execute(QStringLiteral("COMMIT"));
        m_beginWaiting = false;
    }
    void rollback()
    {
        if (m_beginWaiting) {
            m_beginWaiting = false;
            return; // nothing was sent
        }
        try {
            m_connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const DataError &) {
            // A lost connection has rolled back already.
        }
    }

    qint64 insert(const QString &table, const std::vector<ColumnInfo> &columns, const QByteArray &written,
                  const std::vector<QVariant> &values, const QString &keyColumn)
    {
        QString sql =
            InsertText(table, columns, written, [](int n) { return QLatin1Char('$') + QString::number(n); });
        if (!keyColumn.isEmpty())
            sql += QStringLiteral(" RETURNING ") + QuotedName(keyColumn);
        const PgResult result = execute(sql, values);
        // RETURNING gives the new key; the result is 0 when the table has no key column or the
        // insert did not return exactly one row.
        return keyColumn.isEmpty() || result.rows() != 1 ? 0 : result.text(0, 0).toLongLong();
    }

    int update(const QString &table, const std::vector<ColumnInfo> &columns, const std::vector<int> &changed,
               int key, const std::vector<QVariant> &current, const std::vector<QVariant> &original)
    {
        QStringList assignments;
        QStringList checks;
        std::vector<QVariant> parameters;
        for (int c : changed) {
            // Parameters are numbered in the order they are pushed: new values, the fetched key,
            // then the fetched values of the changed columns.
            parameters.push_back(current[c]);
            assignments << QuotedName(columns[c].baseColumn) + QStringLiteral("=$") +
                               QString::number(parameters.size());
        }
        parameters.push_back(original[key]);
        const QString keyCheck =
            QuotedName(columns[key].baseColumn) + QStringLiteral("=$") + QString::number(parameters.size());
        for (int c : changed) {
            parameters.push_back(original[c]);
            // IS NOT DISTINCT FROM treats two nulls as equal. Date columns are compared directly
            // here, without the datetime() of the SQLite text.
            checks << QuotedName(columns[c].baseColumn) + QStringLiteral(" IS NOT DISTINCT FROM $") +
                          QString::number(parameters.size());
        }
        return execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4")
                         .arg(QuotedName(table), assignments.join(QLatin1Char(',')), keyCheck,
                              checks.join(QStringLiteral(" AND "))),
                     parameters)
            .affectedRows();
    }

    int remove(const QString &table, const QString &keyColumn, const QVariant &key)
    {
        return execute(QStringLiteral("DELETE FROM %1 WHERE %2=$1").arg(QuotedName(table), QuotedName(keyColumn)),
                       {key})
            .affectedRows();
    }

private:
    // The first statement takes the waiting BEGIN along.
    PgResult execute(const QString &sql, const std::vector<QVariant> &parameters)
    {
        if (!m_beginWaiting)
            return m_connection.execute(sql, parameters);
        // The flag is cleared before sending because a failure in the batch can leave BEGIN
        // applied; rollback() then sends the ROLLBACK.
        m_beginWaiting = false; // sent now: a failure below leaves a transaction to roll back
        std::vector<PgResult> results =
            m_connection.executeBatch({{QStringLiteral("BEGIN"), {}}, {sql, parameters}});
        // The batch gives one result per statement; the caller's statement is the last.
        return std::move(results.back());
    }

    PgConnection &m_connection;
    bool m_beginWaiting = false; // begin() called, the BEGIN not yet sent
};

} // namespace

// Both overloads wrap their connection in a writer and share writeWith.
void RecordSet::writeChanges(SqliteConnection &connection, const std::function<void()> &beforeWrites,
                             const AfterWrites &afterWrites)
{
    SqliteWriter writer(connection);
    writeWith(writer, beforeWrites, afterWrites);
}

void RecordSet::writeChanges(PgConnection &connection, const std::function<void()> &beforeWrites,
                             const AfterWrites &afterWrites)
{
    ServerWriter writer(connection);
    writeWith(writer, beforeWrites, afterWrites);
}

// Any writer with begin, beginNow, commit, rollback, insert, update and remove will do. Inside one
// transaction beforeWrites runs first, then the rows in storage order, then afterWrites. Any
// exception rolls back and is rethrown with every state and cell unchanged, so the same changes
// can be written again; only after the commit are new keys put in and states reset.
template <class Writer>
void RecordSet::writeWith(Writer &writer, const std::function<void()> &beforeWrites, const AfterWrites &afterWrites)
{
    Data &d = data();
    // The first column of the table, compared without case, that is marked as its key; -1 when the
    // result holds none.
    const auto keyColumnOf = [&d](const QString &table) {
        for (int c = 0; c < d.columnCount(); ++c) {
            if (d.columns[c].isKey && d.columns[c].baseTable.compare(table, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    };
    const auto notUpdatable = [&d](int column) {
        return DataError(QStringLiteral("Field '%1' is not updatable.").arg(d.columns[column].name));
    };
    const auto noKey = [](const QString &table) {
        return DataError(
            QStringLiteral(
                "Insufficient key column information for updating: the key of '%1' is not in the result.")
                .arg(table));
    };

    struct NewKey
    {
        int row;
        int column;
        qint64 key;
    };
    std::vector<NewKey> newKeys; // put back after the commit
    writer.begin();
    try {
        if (beforeWrites) {
            writer.beginNow();
            beforeWrites();
        }
        for (int row = 0; row < d.storageRowCount(); ++row) {
            const RowState state = d.states[row];
            // Only non-null cells are written, so a column left null takes its default. All of
            // them must come from one base table, and a non-null computed column throws.
            if (state == RowState::Added) {
                // The columns written are those with a value.
                QString table;
                QByteArray written(d.columnCount(), '0');
                std::vector<QVariant> values;
                int keyColumn = -1;
                for (int c = 0; c < d.columnCount(); ++c) {
                    const ColumnInfo &info = d.columns[c];
                    // The key column is noted even when null, so a row with nothing set is
                    // inserted into the key's table with DEFAULT VALUES.
                    if (info.isKey && keyColumn < 0)
                        keyColumn = c;
                    if (d.stores[c].isNull(row))
                        continue;
                    if (info.baseTable.isEmpty())
                        throw notUpdatable(c);
                    if (table.isEmpty())
                        table = info.baseTable;
                    else if (table.compare(info.baseTable, Qt::CaseInsensitive) != 0)
                        throw DataError(QStringLiteral("A new row can be added to one table only."));
                    written[c] = '1';
                    values.push_back(d.rawCell(row, c));
                }
                if (table.isEmpty() && keyColumn >= 0)
                    table = d.columns[keyColumn].baseTable;
                if (table.isEmpty())
                    throw DataError(
                        QStringLiteral("The record set cannot be updated: it has no base table."));
                const int tableKey = keyColumnOf(table);
                const qint64 key = writer.insert(table, d.columns, written, values,
                                                 tableKey >= 0 ? d.columns[tableKey].baseColumn : QString());
                // New keys are kept aside and put in only after the commit, so a rollback leaves
                // the added rows as they were.
                if (tableKey >= 0)
                    newKeys.push_back({row, tableKey, key});
            } else if (state == RowState::Modified) {
                const std::vector<QVariant> &original = d.originals.at(row);
                const std::vector<QVariant> current = d.rowValues(row);
                // Changed columns grouped by their table, in column order.
                std::vector<std::pair<QString, std::vector<int>>> byTable;
                for (int c = 0; c < d.columnCount(); ++c) {
                    // Only columns whose value differs from the fetched one are written and
                    // checked.
                    if (SameValue(current[c], original[c]))
                        continue;
                    const ColumnInfo &info = d.columns[c];
                    if (info.baseTable.isEmpty())
                        throw notUpdatable(c);
                    auto group = std::find_if(byTable.begin(), byTable.end(), [&info](const auto &entry) {
                        return entry.first.compare(info.baseTable, Qt::CaseInsensitive) == 0;
                    });
                    if (group == byTable.end())
                        group = byTable.insert(byTable.end(), {info.baseTable, {}});
                    group->second.push_back(c);
                }
                // One UPDATE per base table, each selected by that table's own key column; a table
                // whose key is not in the result or was fetched null throws.
                for (const auto &[table, changed] : byTable) {
                    const int key = keyColumnOf(table);
                    if (key < 0 || original[key].isNull())
                        throw noKey(table);
                    if (writer.update(table, d.columns, changed, key, current, original) != 1)
                        throw DataError(kConflictMessage);
                }
            } else if (state == RowState::Deleted) {
                const std::vector<QVariant> &original = d.originals.at(row);
                int key = -1;
                // The first key column of any table is used, and the row is deleted from that
                // column's table.
                for (int c = 0; c < d.columnCount() && key < 0; ++c) {
                    if (d.columns[c].isKey)
                        key = c;
                }
                if (key < 0 || original[key].isNull())
                    throw noKey(d.columns.empty() ? QString() : d.columns[0].baseTable);
                if (writer.remove(d.columns[key].baseTable, d.columns[key].baseColumn, original[key]) != 1)
                    throw DataError(kConflictMessage);
            }
        }
        if (afterWrites) {
            // The key of storage row 0, passed to afterWrites before the commit: its new key when
            // row 0 was just inserted with a key, otherwise the value of the first key column in
            // row 0, or 0 when there is none.
            qint64 firstKey = 0;
            if (!newKeys.empty() && newKeys.front().row == 0) {
                firstKey = newKeys.front().key;
            } else if (d.storageRowCount() > 0) {
                for (int c = 0; c < d.columnCount(); ++c) {
                    if (d.columns[c].isKey) {
                        firstKey = d.rawCell(0, c).toLongLong();
                        break;
                    }
                }
            }
            afterWrites(firstKey);
        }
        writer.commit();
    } catch (...) {
        writer.rollback();
        throw;
    }

    // Committed: the new keys go into their rows and every row is current.
    for (const auto &[row, column, key] : newKeys)
        d.setCell(row, column, IntegerVariant(key));
    // Deleted rows become Gone and are never written again, Gone rows stay as they are, and every
    // other row becomes Unchanged.
    for (RowState &state : d.states) {
        if (state == RowState::Deleted)
            state = RowState::Gone;
        else if (state != RowState::Gone)
            state = RowState::Unchanged;
    }
    d.originals.clear();
}
