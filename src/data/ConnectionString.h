#pragma once

#include <QString>

// Connection strings of the provider kinds: "0"/"1" database file with the
// database password, "2" database server, "3"/"4" ODBC source without/with
// credentials, "5" database file without password. Arguments are inserted
// unchanged; an unknown kind gives the empty text.
QString BuildConnectionString(const QString &kind, const QString &database, const QString &user,
                              const QString &password, const QString &server);

// Whether the settings choose the database server: ProjectMain/Provider "2"
// ("1", a database file, by default).
bool ServerChosenInSettings();

// The kind "2" connection string of the settings ProjectMain/Server (HOST or
// HOST:PORT), DatabaseName, DatabaseUser and ServerPassword. An empty password
// leaves it to libpq's own means (~/.pgpass, PGPASSWORD).
QString ServerConnectionStringFromSettings();

// The process-wide connection string of the current database; empty means no
// database is set and the data operations do nothing.
const QString &ConnectionString();
void SetConnectionString(const QString &connectionString);

// The parts of a connection string that the engine adapter reads.
struct ConnectionTarget
{
    QString provider;   // without surrounding quotes, e.g. Microsoft.Jet.OLEDB.4.0
    QString dataSource; // the database file for the single-file provider
    QString databasePassword;
    // The database server (kind "2"): dataSource is HOST or HOST:PORT.
    QString user;
    QString password;
    QString catalog; // the database on the server
    bool isFileProvider() const;
    bool isServerProvider() const;
};

// Whether the connection string names the database server provider. Cheap for
// the same string asked again, as every data operation asks.
bool IsServerConnectionString(const QString &connectionString);

ConnectionTarget ParseConnectionString(const QString &connectionString);
