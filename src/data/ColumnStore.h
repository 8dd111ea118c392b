#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

// Whether the value is held as a number (an integer, a real or a boolean).
bool IsNumberVariant(const QVariant &value);

// The cells of one result column, stored by kind: integers and reals in plain
// arrays, text and bytes in one arena of UTF-8 (or raw) bytes, nulls in a bit
// array. A cell whose value does not fit the column's kind (SQLite columns may
// hold any value) is kept aside as a QVariant.
class ColumnStore
{
public:
    enum class Kind : quint8 { Unknown, Integer, Real, Text, Blob };

    explicit ColumnStore(Kind kind = Kind::Unknown) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    int size() const { return static_cast<int>(m_null.size()); }

    // Appends the statement's current value of a column.
    void appendFromStatement(sqlite3_stmt *stmt, int column);
    void appendNull();
    // Append a cell of the column's own kind, for engines whose columns are
    // typed (every cell of a column has the column's kind).
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char *data, qsizetype length); // text or bytes
    // Room for rows more cells and bytes more text, taken at once instead of
    // grown by doubling while a result is read.
    void reserve(int rows, size_t bytes);
    // Frees what the arrays reserved beyond their cells.
    void shrink();

    bool isNull(int row) const { return m_null[static_cast<size_t>(row)]; }
    bool isAside(int row) const { return !m_aside.empty() && m_aside.count(row) != 0; }
    // The cell as stored: qint32/qlonglong, double, QString (UTF-8 decoded),
    // QByteArray, or the value kept aside; null as an invalid QVariant.
    QVariant value(int row) const;
    void setValue(int row, const QVariant &value);

    // Direct access for sorting; valid only for cells of the column's kind.
    qint64 integerAt(int row) const { return m_integers[static_cast<size_t>(row)]; }
    double realAt(int row) const { return m_reals[static_cast<size_t>(row)]; }
    QByteArrayView bytesAt(int row) const;

    // Bytes of text and binary values held in the arena.
    size_t arenaBytes() const { return m_arena.size(); }
    // The arena itself: every text and binary value lies in it (values
    // replaced by an edit too), and bytesAt() views a part of it.
    QByteArrayView arena() const { return QByteArrayView(m_arena.data(), static_cast<qsizetype>(m_arena.size())); }
    bool hasAside() const { return !m_aside.empty(); }

    // Bytes held, for measuring.
    size_t memoryBytes() const;

private:
    struct Span
    {
        quint32 offset;
        quint32 length;
    };

    void ensureKind(Kind kind);
    void appendBytes(const char *data, qsizetype length);
    void storeBytes(int row, const QByteArray &bytes);

    Kind m_kind;
    std::vector<bool> m_null;
    std::vector<qint64> m_integers;
    std::vector<double> m_reals;
    std::vector<Span> m_spans;
    std::string m_arena;
    std::unordered_map<int, QVariant> m_aside;
};
