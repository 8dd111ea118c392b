/*
 * Stores one result column's cells in per-kind arrays. Rows are added by appendFromStatement or
 * the typed appenders, value() rebuilds a QVariant from them, and setValue() edits a row in place.
 * The first non-null cell fixes the kind through ensureKind; until then only the null bits grow,
 * and ensureKind pads the new kind's array to the current row count. Cells that do not fit the
 * kind go to the aside map, which value() checks before the arrays. Text and blob bytes go into
 * one arena addressed by 32-bit spans, so an edit appends new bytes instead of overwriting old
 * ones.
 */
#include "ColumnStore.h"

#include "DataError.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

// Values in the qint32 range come back as qint32 and larger ones as qlonglong: 5 gives an int,
// 5000000000 a long long.
QVariant IntegerVariant(qint64 number)
{
    if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
        return QVariant(static_cast<qint32>(number));
    return QVariant(static_cast<qlonglong>(number));
}

// Maps a value's SQLite storage class to the kind a fresh column takes; any other class gives
// Unknown.
ColumnStore::Kind KindOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return ColumnStore::Kind::Integer;
    case SQLITE_FLOAT:
        return ColumnStore::Kind::Real;
    case SQLITE_TEXT:
        return ColumnStore::Kind::Text;
    case SQLITE_BLOB:
        return ColumnStore::Kind::Blob;
    default:
        return ColumnStore::Kind::Unknown;
    }
}

} // namespace

void ColumnStore::ensureKind(Kind kind)
{
    // A column of unknown kind holds nulls only, so it can take any kind.
    if (m_kind != Kind::Unknown)
        return;
    m_kind = kind;
    // Example: after three leading nulls, the first integer cell makes m_integers three zeros
    // long, so the new cell's index equals its row.
    const size_t rows = m_null.size();
    if (kind == Kind::Integer)
        m_integers.resize(rows, 0);
    else if (kind == Kind::Real)
        m_reals.resize(rows, 0.0);
    else if (kind == Kind::Text || kind == Kind::Blob)
        m_spans.resize(rows, Span{0, 0});
}

void ColumnStore::appendBytes(const char *data, qsizetype length)
{
    // Spans hold 32-bit offsets and lengths, so the arena must stay within the quint32 range; past
    // that limit this throws DataError before the span is added.
    if (m_arena.size() + static_cast<size_t>(length) > std::numeric_limits<quint32>::max())
        throw DataError(QStringLiteral("The result is too large to be held in memory."));
    m_spans.push_back(Span{static_cast<quint32>(m_arena.size()), static_cast<quint32>(length)});
    m_arena.append(data, static_cast<size_t>(length));
}

void ColumnStore::appendNull()
{
    // A null keeps a placeholder in the kind's array so indices stay equal to rows; an Unknown
    // column records only the bit.
    m_null.push_back(true);
    switch (m_kind) {
    case Kind::Integer:
        m_integers.push_back(0);
        break;
    case Kind::Real:
        m_reals.push_back(0.0);
        break;
    case Kind::Text:
    case Kind::Blob:
        m_spans.push_back(Span{0, 0});
        break;
    case Kind::Unknown:
        break;
    }
}

void ColumnStore::appendInteger(qint64 value)
{
    ensureKind(Kind::Integer);
    m_null.push_back(false);
    m_integers.push_back(value);
}

void ColumnStore::appendReal(double value)
{
    ensureKind(Kind::Real);
    m_null.push_back(false);
    m_reals.push_back(value);
}

void ColumnStore::appendText(const char *data, qsizetype length)
{
    ensureKind(Kind::Text);
    m_null.push_back(false);
    appendBytes(data, length);
}

void ColumnStore::appendFromStatement(sqlite3_stmt *stmt, int column)
{
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) {
        appendNull();
        return;
    }
    // Only the first non-null value sets the kind. Later values of another storage class are
    // converted or kept aside by the switch below.
    ensureKind(KindOfStorage(storage));
    // The row is taken before the null bit is pushed, so it is the index of the new cell.
    const int row = size();
    m_null.push_back(false);
    switch (m_kind) {
    case Kind::Integer:
        if (storage == SQLITE_INTEGER) {
            m_integers.push_back(sqlite3_column_int64(stmt, column));
        } else {
            // A real or a text in an integer column gets a zero placeholder, and its own value
            // goes aside, where value() finds it first.
            m_integers.push_back(0);
            m_aside.emplace(row, storage == SQLITE_FLOAT
                                     ? QVariant(sqlite3_column_double(stmt, column))
                                     : QVariant(QString::fromUtf8(
                                           reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                           sqlite3_column_bytes(stmt, column))));
        }
        break;
    case Kind::Real:
        // Integers widen to double in a real column; any other value is read as text and kept
        // aside.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            m_reals.push_back(sqlite3_column_double(stmt, column));
        } else {
            m_reals.push_back(0.0);
            m_aside.emplace(
                row, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                       sqlite3_column_bytes(stmt, column)));
        }
        break;
    case Kind::Text:
        if (storage != SQLITE_BLOB) {
            // Numbers in a text column read as their text.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            appendBytes(text, sqlite3_column_bytes(stmt, column));
        } else {
            // A blob in a text column gets an empty span, and its bytes are kept aside as a
            // QByteArray.
            m_spans.push_back(Span{0, 0});
            m_aside.emplace(row, QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                            sqlite3_column_bytes(stmt, column)));
        }
        break;
    case Kind::Blob: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        appendBytes(bytes, sqlite3_column_bytes(stmt, column));
        // A non-blob value in a blob column keeps its raw bytes in the arena and its typed value
        // aside. value() then returns the typed value, while bytesAt() still sees the bytes.
        if (storage != SQLITE_BLOB)
            m_aside.emplace(row,
                            storage == SQLITE_INTEGER ? IntegerVariant(sqlite3_column_int64(stmt, column))
                            : storage == SQLITE_FLOAT
                                ? QVariant(sqlite3_column_double(stmt, column))
                                : QVariant(QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column))));
        break;
    }
    case Kind::Unknown:
        break;
    }
}

void ColumnStore::reserve(int rows, size_t bytes)
{
    // Counts from the current size, so reserve(100, …) on 20 rows makes room for 120; negative
    // rows count as zero. An Unknown column reserves only null bits.
    const size_t cells = m_null.size() + static_cast<size_t>(std::max(rows, 0));
    m_null.reserve(cells);
    switch (m_kind) {
    case Kind::Integer:
        m_integers.reserve(cells);
        break;
    case Kind::Real:
        m_reals.reserve(cells);
        break;
    case Kind::Text:
    case Kind::Blob:
        m_spans.reserve(cells);
        m_arena.reserve(m_arena.size() + bytes);
        break;
    case Kind::Unknown:
        break;
    }
}

void ColumnStore::shrink()
{
    m_null.shrink_to_fit();
    m_integers.shrink_to_fit();
    m_reals.shrink_to_fit();
    m_spans.shrink_to_fit();
    m_arena.shrink_to_fit();
}

QByteArrayView ColumnStore::bytesAt(int row) const
{
    // No check of kind or null is made: a null or aside cell of a text column yields its empty
    // placeholder span.
    const Span span = m_spans[static_cast<size_t>(row)];
    return QByteArrayView(m_arena.data() + span.offset, span.length);
}

QVariant ColumnStore::value(int row) const
{
    if (isNull(row))
        return QVariant();
    // The hash lookup is skipped when nothing is kept aside.
    if (!m_aside.empty()) {
        const auto found = m_aside.find(row);
        if (found != m_aside.end())
            return found->second;
    }
    switch (m_kind) {
    case Kind::Integer:
        return IntegerVariant(integerAt(row));
    case Kind::Real:
        return realAt(row);
    case Kind::Text: {
        const QByteArrayView bytes = bytesAt(row);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }
    case Kind::Blob: {
        const QByteArrayView bytes = bytesAt(row);
        return QByteArray(bytes.data(), bytes.size());
    }
    case Kind::Unknown:
        break;
    }
    return QVariant();
}

void ColumnStore::storeBytes(int row, const QByteArray &bytes)
{
    // The old bytes stay in the arena unused: changes are few beside the rows
    // fetched.
    appendBytes(bytes.constData(), bytes.size());
    // The new bytes were appended as the last span. That span is moved into the row's slot, and
    // the extra entry is removed.
    m_spans[static_cast<size_t>(row)] = m_spans.back();
    m_spans.pop_back();
}

void ColumnStore::setValue(int row, const QVariant &value)
{
    const size_t index = static_cast<size_t>(row);
    // Any earlier aside value is dropped first, so only the new value decides the row.
    m_aside.erase(row);
    if (!value.isValid() || value.isNull()) {
        m_null[index] = true;
        return;
    }
    m_null[index] = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        // A fresh column becomes Integer, and a Real column takes the integer as a double; any
        // other kind falls through to the aside map.
        ensureKind(Kind::Integer);
        if (m_kind == Kind::Integer) {
            m_integers[index] = value.toLongLong();
            return;
        }
        if (m_kind == Kind::Real) {
            m_reals[index] = value.toDouble();
            return;
        }
        break;
    case QMetaType::Double:
        ensureKind(Kind::Real);
        if (m_kind == Kind::Real) {
            m_reals[index] = value.toDouble();
            return;
        }
        break;
    case QMetaType::QString:
        ensureKind(Kind::Text);
        if (m_kind == Kind::Text) {
            storeBytes(row, value.toString().toUtf8());
            return;
        }
        break;
    case QMetaType::QByteArray:
        ensureKind(Kind::Blob);
        if (m_kind == Kind::Blob) {
            storeBytes(row, value.toByteArray());
            return;
        }
        break;
    default:
        break;
    }
    // Values that neither match the column's kind nor fit any case above, such as dates or
    // unsigned integers, are kept aside.
    m_aside[row] = value;
}

size_t ColumnStore::memoryBytes() const
{
    // An estimate: null bits at one bit each, each array's capacity times its element size, and a
    // flat QVariant size plus 32 bytes for each aside entry.
    return m_null.capacity() / 8 + m_integers.capacity() * sizeof(qint64) +
           m_reals.capacity() * sizeof(double) + m_spans.capacity() * sizeof(Span) + m_arena.capacity() +
           m_aside.size() * (sizeof(QVariant) + 32);
}

// UInt and ULongLong count as numbers here, though setValue keeps them aside.
bool IsNumberVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
