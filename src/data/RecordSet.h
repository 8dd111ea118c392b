#pragma once

#include "FieldType.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RecordSet;
class SqliteConnection;
class PgConnection;

// One field of the current row of a RecordSet: a light handle, valid while the
// record set is.
class Field
{
public:
    Field(RecordSet *recordSet, int column) : m_recordSet(recordSet), m_column(column) {}

    QString name() const;
    FieldType type() const;
    QVariant value() const;
    void setValue(const QVariant &value);
    int index() const { return m_column; }

private:
    RecordSet *m_recordSet;
    int m_column;
};

// The client-side result set: every row is fetched into memory by OpenQuery and
// the connection is released. Rows can be sorted, searched and changed in
// memory; SaveChanges writes the changes back in one transaction.
//
// Positions are 1-based as the program counts them. A row that is added is
// appended to the current order and becomes current; a deleted row leaves the
// order at once. Any use of a record set that is not open, or of the current
// row at BOF/EOF, throws DataError.
class RecordSet
{
public:
    enum class Direction { Forward, Backward };

    RecordSet();
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;
    RecordSet(RecordSet &&) noexcept;
    RecordSet &operator=(RecordSet &&) noexcept;

    bool isOpen() const;
    void close();

    // Navigation over the rows in the current order.
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int recordCount() const;
    int absolutePosition() const; // 1-based; -2 at BOF, -3 at EOF, as the original engine
    void setAbsolutePosition(int position);

    // Fields of the current row.
    int fieldCount() const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    Field field(int column);
    Field field(const QString &name);
    QString fieldName(int column) const;
    FieldType fieldType(int column) const;
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    void setValue(int column, const QVariant &value);
    void setValue(const QString &name, const QVariant &value);

    // The current row's cell read straight from its column's storage, for
    // loops over many rows (trees): text gives what TextOrEmpty(value(column))
    // gives as text; wholeNumber the whole number a link column holds, or
    // nothing when the cell is not one (null, text, a real, an edited value
    // of another kind), for the caller to read value(column) instead.
    QString text(int column) const;
    std::optional<qint64> wholeNumber(int column) const;

    // Row access by 0-based index in the current order, for grid models.
    QVariant valueAt(int row, int column) const;

    // "field [asc|desc][, field [asc|desc]...]": stable, case-insensitive for
    // text, nulls first. An empty clause restores the fetched order. Throws
    // DataError for a field that is not in the result.
    void sort(const QString &clause);
    QString sortClause() const { return m_sortClause; }

    // Criterion "field op value" with op one of = <> < > <= >= like; the value
    // a number, 'text' or #date#. Starts at the current row moved by
    // skipRecords; on no match the position ends at EOF (forward) or BOF.
    bool find(const QString &criterion, int skipRecords = 0, Direction direction = Direction::Forward);

    void addNew();
    void deleteCurrent();
    bool hasPendingChanges() const;

    // Used by the data operations.
    void load(SqliteConnection &connection, const QString &sqliteSql);
    // beforeWrites runs inside the transaction before anything is written; it
    // throws DataError to stop the save. afterWrites runs inside it after the
    // writes, given the key of the first row (the new key of an added one;
    // 0 when there is none); it throws DataError to undo the whole save.
    using AfterWrites = std::function<void(qint64 firstRowKey)>;
    void writeChanges(SqliteConnection &connection, const std::function<void()> &beforeWrites = {},
                      const AfterWrites &afterWrites = {});
    // The same over the database server; programSql is the text before
    // translation, whose spelling of names the fields keep.
    void load(PgConnection &connection, const QString &serverSql, const QString &programSql);
    void writeChanges(PgConnection &connection, const std::function<void()> &beforeWrites = {},
                      const AfterWrites &afterWrites = {});

private:
    friend class Field;
    struct Data;

    Data &data();
    const Data &data() const;
    int currentRow() const; // storage index of the current row; throws at BOF/EOF
    void setValueOfRow(int storageRow, int column, const QVariant &value);
    template <class Writer>
    void writeWith(Writer &writer, const std::function<void()> &beforeWrites, const AfterWrites &afterWrites);

    std::unique_ptr<Data> m_data;
    QString m_sortClause;
};
