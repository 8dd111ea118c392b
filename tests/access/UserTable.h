#pragma once

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

#include <QVariant>

// Direct access to the users table for the access tests, without the login
// step of OpenQuery.
namespace UserTable {

// Adds a user with the stored password exactly as given (a hash or plain text).
inline void add(const QString &name, const QVariant &stored, const QVariant &status = 1,
                const QVariant &personKey = 0)
{
    RecordSet users;
    OpenQueryDirect(users, QStringLiteral("select * from users"));
    users.addNew();
    users.setValue(QStringLiteral("UserName"), name);
    users.setValue(QStringLiteral("UPassword"), stored);
    users.setValue(QStringLiteral("Status"), status);
    users.setValue(QStringLiteral("PersonKey"), personKey);
    SaveChanges(users);
}

// The users with that name (the column compares without regard to case).
inline RecordSet named(const QString &name)
{
    RecordSet users;
    OpenQueryDirect(users, QStringLiteral("select * from users where UserName='") + QuoteSql(name) +
                               QStringLiteral("' order by PKey"));
    return users;
}

inline QString storedPassword(const QString &name)
{
    RecordSet users = named(name);
    return users.eof() ? QStringLiteral("<no user>")
                       : TextOrEmpty(users.value(QStringLiteral("UPassword"))).toString();
}

inline int count()
{
    RecordSet users;
    OpenQueryDirect(users, QStringLiteral("select * from users"));
    return users.recordCount();
}

} // namespace UserTable

// Writes Settings/UserName of the per-user store, which the program only reads.
inline bool WriteStoredUserName(const QString &name)
{
    QDir().mkpath(QFileInfo(UserStorePath()).absolutePath());
    return WriteSetting(UserStorePath(), QStringLiteral("Settings"), QStringLiteral("UserName"), name);
}
