#pragma once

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

    // Runs a statement; throws DataError.
    virtual void execute(const QString &sql, const std::vector<QVariant> &parameters) = 0;
    // Runs an INSERT and returns the new row's key (keyColumn).
    virtual qint64 insert(const QString &sql, const QString &keyColumn, const std::vector<QVariant> &parameters) = 0;
    // Runs a SELECT and hands each row's values over: integers as qint64,
    // numbers as double, text as QString, null as a null QVariant (on a
    // server every value comes as text).
    virtual void select(const QString &sql, const std::function<void(const std::vector<QVariant> &row)> &row) = 0;
};
