/*
 * Builds, parses and holds connection strings. BuildConnectionString fills one template per kind,
 * and ServerConnectionStringFromSettings reads the ProjectMain settings into the kind "2"
 * template. ParseConnectionString splits a string back into a ConnectionTarget, which
 * IsServerConnectionString uses behind a one-entry cache. The current string lives in one
 * file-level variable, set by SetConnectionString and read by ConnectionString.
 */
#include "ConnectionString.h"

#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QStringList>

namespace {

// Empty until SetConnectionString is called.
QString g_connectionString;

// The password the kind "1" string carries. Kept as a setting rather than in
// the code; its default is the value every existing database file expects.
QString DatabasePassword()
{
    // Read from the settings file on each call, so a change there applies to the next string
    // built.
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("DatabasePassword"),
                       QStringLiteral("tbr7358"));
}

QString Unquoted(QString value)
{
    // Trims, strips one pair of single quotes and trims again: "  'a b' " gives "a b". A lone "'"
    // stays as it is, since stripping needs two characters.
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2).trimmed();
    return value;
}

} // namespace

QString BuildConnectionString(const QString &kind, const QString &database, const QString &user,
                              const QString &password, const QString &server)
{
    if (kind == QLatin1String("0") || kind == QLatin1String("1")) {
        // Kinds "0" and "1" give the same string. The database password comes from the settings,
        // not from the password argument.
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=Admin;Data Source=") +
               database +
               QStringLiteral(";Mode=Share Deny None;Extended Properties='';Jet OLEDB:System database=;"
                              "Jet OLEDB:Registry Path='';Jet OLEDB:Database Password=") +
               DatabasePassword() +
               QStringLiteral(";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;"
                              "Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;"
                              "Jet OLEDB:New Database Password='';Jet OLEDB:Create System Database=False;"
                              "Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;"
                              "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
    }
    if (kind == QLatin1String("2")) {
        // Values are set between single quotes, which Unquoted removes again when the string is
        // parsed; the server follows Data Source without quotes.
        return QStringLiteral("Provider= 'sqloledb.1' ;Persist Security Info=True;User ID= '") + user +
               QStringLiteral("';Password= '") + password + QStringLiteral("';Initial Catalog= '") +
               database + QStringLiteral("';Data Source=") + server + QStringLiteral(";Connect Timeout=0");
    }
    if (kind == QLatin1String("3")) {
        return QStringLiteral("Provider= 'MSDASQL.1';Persist Security Info=False;Data Source= '") + server +
               QStringLiteral("';Connect Timeout=0;Initial Catalog= '") + database + QStringLiteral("'");
    }
    if (kind == QLatin1String("4")) {
        return QStringLiteral("Provider= 'MSDASQL.1';Password= '") + password +
               QStringLiteral("';Persist Security Info=True;User ID= '") + user +
               QStringLiteral("';Data Source= '") + server +
               QStringLiteral("';Connect Timeout=0;Initial Catalog= '") + database + QStringLiteral("'");
    }
    if (kind == QLatin1String("5")) {
        return QStringLiteral(
                   "Provider= 'Microsoft.Jet.OLEDB.4.0';Persist Security Info=False;Data Source= '") +
               database + QStringLiteral("'");
    }
    return QString();
}

namespace {

QString MainSetting(const QString &key, const QString &defaultValue = QString())
{
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, defaultValue).trimmed();
}

} // namespace

bool ServerChosenInSettings()
{
    // Any value other than "2", such as "0" or "5", counts as not the server.
    return MainSetting(QStringLiteral("Provider"), QStringLiteral("1")) == QLatin1String("2");
}

QString ServerConnectionStringFromSettings()
{
    // Name, user and server are trimmed and unquoted. The password is passed as read, so blanks at
    // its ends are kept.
    return BuildConnectionString(QStringLiteral("2"), Unquoted(MainSetting(QStringLiteral("DatabaseName"))),
                                 Unquoted(MainSetting(QStringLiteral("DatabaseUser"))),
                                 ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"),
                                             QStringLiteral("ServerPassword"), QString()),
                                 Unquoted(MainSetting(QStringLiteral("Server"))));
}

const QString &ConnectionString()
{
    return g_connectionString;
}

void SetConnectionString(const QString &connectionString)
{
    g_connectionString = connectionString;
}

bool ConnectionTarget::isFileProvider() const
{
    // Compared without regard to case, against the provider value after the parser has removed its
    // quotes.
    return provider.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0;
}

bool ConnectionTarget::isServerProvider() const
{
    return provider.compare(QLatin1String("sqloledb.1"), Qt::CaseInsensitive) == 0;
}

bool IsServerConnectionString(const QString &connectionString)
{
    // A one-entry cache in function statics: the last string and its answer. A different string is
    // parsed and replaces both.
    static QString last;
    static bool lastIsServer = false;
    // An empty string is never the server, and it leaves the cache untouched.
    if (connectionString.isEmpty())
        return false;
    if (connectionString != last) {
        lastIsServer = ParseConnectionString(connectionString).isServerProvider();
        last = connectionString;
    }
    return lastIsServer;
}

ConnectionTarget ParseConnectionString(const QString &connectionString)
{
    ConnectionTarget target;
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        // Splits at the first '=', so a value may itself contain '='. Keys compare without regard
        // to case, unknown keys are ignored, and a repeated key keeps its last value.
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = part.left(equals).trimmed();
        const QString value = Unquoted(part.mid(equals + 1));
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            target.provider = value;
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            target.dataSource = value;
        else if (key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0)
            target.databasePassword = value;
        else if (key.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0)
            target.user = value;
        else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            target.password = value;
        else if (key.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0)
            target.catalog = value;
    }
    return target;
}
