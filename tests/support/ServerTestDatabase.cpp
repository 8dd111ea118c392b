/*
 * Makes a uniquely named database for one test on the PostgreSQL server given by the
 * STOCKLANE_PG_* variables, and drops it again. It also lets a test point the program's connection
 * string at either that database or a copied file template. Creating and dropping both go through
 * a maintenance connection to STOCKLANE_PG_DATABASE, because the test database cannot be used for
 * its own creation or removal.
 */
#include "ServerTestDatabase.h"

#include "TestHome.h"

#include "data/ConnectionString.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/PgConnection.h"
#include "data/ServerSchema.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

// Every connection here uses the same host, user and password from the environment; only the
// database differs.
ConnectionTarget Target(const QString &database)
{
    ConnectionTarget target;
    target.provider = QStringLiteral("sqloledb.1");
    target.dataSource = ServerTestDatabase::host();
    target.catalog = database;
    target.user = ServerTestDatabase::user();
    target.password = ServerTestDatabase::password();
    return target;
}

QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

bool ServerTestDatabase::configured()
{
    return !qEnvironmentVariableIsEmpty("STOCKLANE_PG_HOST");
}

QString ServerTestDatabase::host()
{
    return qEnvironmentVariable("STOCKLANE_PG_HOST");
}

QString ServerTestDatabase::user()
{
    return qEnvironmentVariable("STOCKLANE_PG_USER");
}

QString ServerTestDatabase::password()
{
    return qEnvironmentVariable("STOCKLANE_PG_PASSWORD");
}

// The name joins the process id and a random 32-bit number as eight zero-padded hex digits, e.g.
// pid 4120 gives test_4120_00c3f9a2, so parallel test processes do not collide.
ServerTestDatabase::ServerTestDatabase(bool empty)
    : m_name(QStringLiteral("test_%1_%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
{
    try {
        PgConnection maintenance(Target(qEnvironmentVariable("STOCKLANE_PG_DATABASE")),
                                 PgConnection::SchemaCheck::Skip);
        maintenance.execute(QStringLiteral("CREATE DATABASE ") + Quoted(m_name));
        // An empty database stops here, with no schema loaded.
        if (empty)
            return;
        PgConnection fresh(Target(m_name), PgConnection::SchemaCheck::Skip);
        // Wrapped in one transaction so a failing script leaves no half-built schema.
        fresh.executeScript(QStringLiteral("BEGIN;\n") + QString::fromUtf8(ServerSchemaScript()) +
                            QStringLiteral("\nCOMMIT;"));
    } catch (const DataError &error) {
        qWarning("The test database on the server cannot be made: %s", qPrintable(error.description()));
        // Rethrown so the test fails after the warning.
        throw;
    }
}

ServerTestDatabase::~ServerTestDatabase()
{
    // Closes the program's own connections first, so none are left open on the database being
    // dropped.
    CloseDatabaseConnections();
    try {
        PgConnection maintenance(Target(qEnvironmentVariable("STOCKLANE_PG_DATABASE")),
                                 PgConnection::SchemaCheck::Skip);
        maintenance.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(m_name)));
    } catch (...) {
        // The cluster is thrown away after the run anyway.
    }
}

QString ServerTestDatabase::connectionString() const
{
    return BuildConnectionString(QStringLiteral("2"), m_name, user(), password(), host());
}

void TestEngine::connect(bool server, const QString &fileName)
{
    if (server) {
        m_server = std::make_unique<ServerTestDatabase>();
        SetConnectionString(m_server->connectionString());
    } else {
        const QString path = TestHome::copyTemplate(fileName);
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), path, {}, {}, {}));
    }
}

void TestEngine::disconnect()
{
    CloseDatabaseConnections();
    m_server.reset();
    SetConnectionString(QString());
}
