#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The database an import writes into, held open for one transaction: a
// database file or a server, reached with the same plain SQL. Statements take
// their parameters as $1, $2, ... in order of appearance.
class ImportStore
{
public:
    virtual ~ImportStore() = default;

    // Connects with the connection string (a database file or a server).
    // Throws DataError.
    static std::unique_ptr<ImportStore> open(const QString &connectionString);

    // The database file; empty on a server.
    virtual QString databaseFile() const = 0;

    // The transaction: begin takes the write lock at once (another program
    // waits for the import, or the import for it). An open transaction is
    // rolled back when the store is destroyed.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // A statement run again and again, prepared once: its number for the
    // calls below. keyColumn names the key an INSERT returns. Throws DataError.
    virtual int prepare(const QString &sql, const QString &keyColumn = QString()) = 0;
    // Runs a prepared statement; throws DataError.
    virtual void execute(int statement, const std::vector<QVariant> &parameters) = 0;
    // Runs a prepared INSERT and returns the new row's key.
    virtual qint64 insert(int statement, const std::vector<QVariant> &parameters) = 0;

    // The same for a statement run now and then (prepared on its first run).
    void execute(const QString &sql, const std::vector<QVariant> &parameters);
    qint64 insert(const QString &sql, const QString &keyColumn, const std::vector<QVariant> &parameters);
    // Runs a SELECT and hands each row's values over: integers as qint64,
    // numbers as double, text as QString, null as a null QVariant (on a
    // server every value comes as text).
    virtual void select(const QString &sql, const std::function<void(const std::vector<QVariant> &row)> &row) = 0;

private:
    int preparedOnce(const QString &sql, const QString &keyColumn);

    QHash<QString, int> m_prepared;
};
