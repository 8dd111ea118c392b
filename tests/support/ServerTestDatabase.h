#pragma once

#include <QString>

#include <memory>

// A fresh database on the PostgreSQL test cluster that ./test.sh starts
// (tools/pg-cluster.sh), named by STOCKLANE_PG_HOST, STOCKLANE_PG_DATABASE,
// STOCKLANE_PG_USER and STOCKLANE_PG_PASSWORD. Each one gets a name of its own,
// so test programs running side by side never meet; it is dropped when the
// object goes.
class ServerTestDatabase
{
public:
    // Whether the cluster's variables are set; a plain ctest without them
    // skips the server cases.
    static bool configured();

    // Creates the database, with the program's schema unless `empty`. Fails
    // the running test (QFAIL-style, through a DataError) when the cluster
    // cannot be reached.
    explicit ServerTestDatabase(bool empty = false);
    ~ServerTestDatabase();
    ServerTestDatabase(const ServerTestDatabase &) = delete;
    ServerTestDatabase &operator=(const ServerTestDatabase &) = delete;

    const QString &name() const { return m_name; }
    // The kind "2" connection string of this database, password included.
    QString connectionString() const;
    // The socket folder (the server address).
    static QString host();
    static QString user();
    static QString password();

private:
    QString m_name;
};

// The database of a test that runs on both engines: a fresh server database,
// or a copy of a file template in the test's home folder. The program is
// connected to it until disconnect().
class TestEngine
{
public:
    // Connects to a new server database (the caller has checked that a
    // cluster is configured) or to a copy of the template named `fileName`.
    void connect(bool server, const QString &fileName);
    void disconnect();
    // The server database while connected to one, else nullptr.
    const ServerTestDatabase *server() const { return m_server.get(); }

private:
    std::unique_ptr<ServerTestDatabase> m_server;
};

// Skips the running test when no test cluster is configured.
#define SKIP_WITHOUT_SERVER()                                                                                \
    do {                                                                                                     \
        if (!ServerTestDatabase::configured())                                                               \
            QSKIP("No PostgreSQL test cluster: STOCKLANE_PG_HOST is unset (./test.sh starts one).");         \
    } while (false)
