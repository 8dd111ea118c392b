#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class PgConnection;
class RecordSet;
class SqliteConnection;

// Work on the current database (ConnectionString(): a file or the server)
// that is written whole or not at all: reads and writes of several tables on
// one connection inside one transaction. A database file is locked for
// writing from the start (other writers wait for the commit, readers go on);
// on the server rows are locked with lockRow and writers of a table queued
// with serializeWriters.
//
// Statements are the program's SQL, translated for the engine as OpenQuery
// translates them; "?" stands for a bound parameter (outside quoted text).
// Every failure throws DataError; without commit() the work is rolled back
// when the object goes. Unlike OpenQuery nothing here shows the login.
class DataTransaction
{
public:
    // Connects and begins. Throws DataError without a database (none set,
    // the remote mode).
    DataTransaction();
    ~DataTransaction();
    DataTransaction(const DataTransaction &) = delete;
    DataTransaction &operator=(const DataTransaction &) = delete;

    bool onServer() const { return m_server != nullptr; }

    enum class RowLock {
        Share,    // others may share it too; Exclusive waits for them
        Exclusive // one holder; every other lock waits
    };
    // Holds the row until the end (the file's write lock already holds it).
    // False when there is no such row.
    bool lockRow(const QString &table, const QString &keyColumn, qint64 key, RowLock lock);
    // Two transactions that both call this for the table take turns (only the
    // file's lock on a file); readers and row writers of the table go on.
    void serializeWriters(const QString &table);

    // Opens the record set on the statement (no parameters).
    void query(RecordSet &rows, const QString &programSql);
    // One statement that returns no rows; returns the rows it changed.
    int execute(const QString &programSql, const std::vector<QVariant> &parameters = {});
    // One INSERT; returns the new row's key (keyColumn's value).
    qint64 insert(const QString &programSql, const std::vector<QVariant> &parameters,
                  const QString &keyColumn);

    void commit();

private:
    void rollback() noexcept;
    QString serverSql(const QString &programSql) const;

    std::unique_ptr<SqliteConnection> m_file;
    std::unique_ptr<PgConnection> m_server;
    bool m_open = false;
};
