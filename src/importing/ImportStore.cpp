/*
 * Writes an import either to a database file through SQLite or to a server through a PgConnection;
 * open picks one by the connection string. Callers prepare each SQL text once through preparedOnce
 * and then run it by index with positional parameters. insert returns the new row's key: the last
 * insert row id for a file, and a RETURNING column on a server. Both stores track whether a
 * transaction is open. On destruction they either release the connection or roll back and drop it.
 */
#include "importing/ImportStore.h"

#include "data/ConnectionString.h"
#include "data/DataError.h"
#include "data/PgConnection.h"
#include "data/SqliteConnection.h"

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

class FileStore : public ImportStore
{
public:
    explicit FileStore(const QString &connectionString)
        : m_connection(Engine::connect(connectionString)), m_path(m_connection->path())
    {
    }
    ~FileStore() override
    {
        // The connection is released in this body, before the members are destroyed, so the
        // statements must be finalized here first.
        m_statements.clear();
        if (!m_inTransaction) {
            Engine::release(std::move(m_connection));
            return;
        }
        // A connection whose transaction failed is not kept for the next operation.
        try {
            // Exceptions are swallowed because a destructor must not throw. The connection is then
            // destroyed with the unique_ptr instead of being released.
            m_connection->execute(QStringLiteral("ROLLBACK"));
        } catch (const DataError &) {
        }
    }

    QString databaseFile() const override { return m_path; }

    void begin() override
    {
        // IMMEDIATE takes SQLite's write lock at once, so a second writer is turned away at begin
        // and not halfway through the rows.
        m_connection->execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_inTransaction = true;
    }
    void commit() override
    {
        m_connection->execute(QStringLiteral("COMMIT"));
        m_inTransaction = false;
    }
    void rollback() override
    {
        // Doing nothing without an open transaction lets every failure path call rollback.
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        m_connection->execute(QStringLiteral("ROLLBACK"));
    }

    int prepare(const QString &sql, const QString &) override
    {
        // $n become ?n, the engine's numbered parameters.
        static const QRegularExpression dollar(QStringLiteral(R"(\$(\d+))"));
        // "WHERE Id = $2" becomes "WHERE Id = ?2". The numbers stay as they are, so the same
        // parameter vector fits both stores. keyColumn is unused here because insert reads the row
        // id.
        m_statements.emplace_back(m_connection->handle(), QString(sql).replace(dollar, QStringLiteral("?\\1")));
        return int(m_statements.size() - 1);
    }

    void execute(int statement, const std::vector<QVariant> &parameters) override
    {
        SqliteStatement &prepared = m_statements.at(size_t(statement));
        // The statement is reset before binding so a previous run does not carry over. Parameter i
        // is bound to ?(i+1), since SQLite numbers parameters from 1.
        prepared.reset();
        for (size_t i = 0; i < parameters.size(); ++i)
            prepared.bind(static_cast<int>(i + 1), parameters[i]);
        while (prepared.step()) {
        }
        // A second reset after stepping to the end leaves the statement ready for the next call.
        prepared.reset();
    }

    qint64 insert(int statement, const std::vector<QVariant> &parameters) override
    {
        execute(statement, parameters);
        // This is the row id of the connection's last successful insert, that is, the row that
        // execute just added.
        return m_connection->lastInsertRowId();
    }

    // select is not cached in m_statements. The values vector is reused for every row, so the
    // callback must copy whatever it keeps. Integers come as qint64, reals as double, NULL as an
    // invalid QVariant, and text or blobs as UTF-8 text.
    void select(const QString &sql, const std::function<void(const std::vector<QVariant> &)> &row) override
    {
        SqliteStatement statement(m_connection->handle(), sql);
        sqlite3_stmt *handle = statement.handle();
        const int columns = sqlite3_column_count(handle);
        std::vector<QVariant> values(static_cast<size_t>(columns));
        while (statement.step()) {
            for (int c = 0; c < columns; ++c) {
                QVariant &value = values[static_cast<size_t>(c)];
                switch (sqlite3_column_type(handle, c)) {
                case SQLITE_INTEGER: value = QVariant(qint64(sqlite3_column_int64(handle, c))); break;
                case SQLITE_FLOAT: value = QVariant(sqlite3_column_double(handle, c)); break;
                case SQLITE_NULL: value = QVariant(); break;
                default:
                    value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(handle, c)),
                                              sqlite3_column_bytes(handle, c));
                    break;
                }
            }
            row(values);
        }
    }

private:
    std::unique_ptr<SqliteConnection> m_connection;
    QString m_path;
    bool m_inTransaction = false;
    std::vector<SqliteStatement> m_statements; // finalized before the connection goes
};

class ServerStore : public ImportStore
{
public:
    explicit ServerStore(const QString &connectionString) : m_connection(ServerEngine::connect(connectionString))
    {
    }
    ~ServerStore() override
    {
        if (!m_inTransaction) {
            ServerEngine::release(std::move(m_connection));
            return;
        }
        try {
            m_connection->execute(QStringLiteral("ROLLBACK"));
        } catch (const DataError &) {
        }
    }

    // A server has no file to archive, so no backup is made and the summary's backup file stays
    // empty.
    QString databaseFile() const override { return QString(); }

    void begin() override
    {
        m_connection->execute(QStringLiteral("BEGIN"));
        // The flag is set before the lock, so a failing LOCK still gets rolled back by the
        // destructor. SHARE ROW EXCLUSIVE conflicts with itself, so a second import waits until
        // this transaction ends.
        m_inTransaction = true;
        // The same lock a file's import takes: one writer at a time.
        m_connection->execute(QStringLiteral("LOCK TABLE Material, Company IN SHARE ROW EXCLUSIVE MODE"));
    }
    void commit() override
    {
        m_connection->execute(QStringLiteral("COMMIT"));
        m_inTransaction = false;
    }
    void rollback() override
    {
        if (!m_inTransaction)
            return;
        m_inTransaction = false;
        m_connection->execute(QStringLiteral("ROLLBACK"));
    }

    int prepare(const QString &sql, const QString &keyColumn) override
    {
        // Statements are kept as text. With keyColumn "Id", "INSERT INTO Company(Name) VALUES($1)"
        // is run as "... VALUES($1) RETURNING Id".
        m_statements.push_back(keyColumn.isEmpty() ? sql : sql + QStringLiteral(" RETURNING ") + keyColumn);
        return int(m_statements.size() - 1);
    }

    void execute(int statement, const std::vector<QVariant> &parameters) override
    {
        m_connection->execute(m_statements.at(statement), parameters);
    }

    qint64 insert(int statement, const std::vector<QVariant> &parameters) override
    {
        const PgResult result = m_connection->execute(m_statements.at(statement), parameters);
        // The key is the first column of the first returned row, or 0 when no row came back.
        return result.rows() > 0 ? result.text(0, 0).toLongLong() : 0;
    }

    void select(const QString &sql, const std::function<void(const std::vector<QVariant> &)> &row) override
    {
        // Unlike the file store, every value arrives as text or as an invalid QVariant for NULL,
        // so callers must convert numbers themselves. The values vector is reused from row to row.
        const PgResult result = m_connection->execute(sql);
        std::vector<QVariant> values(static_cast<size_t>(result.columns()));
        for (int r = 0; r < result.rows(); ++r) {
            for (int c = 0; c < result.columns(); ++c)
                values[static_cast<size_t>(c)] = result.isNull(r, c) ? QVariant() : QVariant(result.text(r, c));
            row(values);
        }
    }

private:
    std::unique_ptr<PgConnection> m_connection;
    bool m_inTransaction = false;
    QStringList m_statements;
};

} // namespace

// The cache is keyed by the SQL text alone. A later call with the same text reuses the first
// statement, and the key column it was prepared with.
int ImportStore::preparedOnce(const QString &sql, const QString &keyColumn)
{
    const auto found = m_prepared.constFind(sql);
    if (found != m_prepared.constEnd())
        return *found;
    const int statement = prepare(sql, keyColumn);
    m_prepared.insert(sql, statement);
    return statement;
}

void ImportStore::execute(const QString &sql, const std::vector<QVariant> &parameters)
{
    execute(preparedOnce(sql, QString()), parameters);
}

qint64 ImportStore::insert(const QString &sql, const QString &keyColumn, const std::vector<QVariant> &parameters)
{
    return insert(preparedOnce(sql, keyColumn), parameters);
}

// Both constructors connect at once, so connection errors come out of open itself.
std::unique_ptr<ImportStore> ImportStore::open(const QString &connectionString)
{
    if (connectionString.isEmpty())
        throw DataError(QStringLiteral("No database is set."));
    if (IsServerConnectionString(connectionString))
        return std::make_unique<ServerStore>(connectionString);
    return std::make_unique<FileStore>(connectionString);
}
