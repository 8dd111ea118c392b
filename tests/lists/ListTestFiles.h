#pragma once

#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// Small file helpers shared by the list tests; every path is in the test's
// program folder.
namespace ListTestFiles {

inline QByteArray Read(const QString &fileName)
{
    QFile file(TestHome::path(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// "<missing>" removes the file.
inline void Write(const QString &fileName, const QByteArray &bytes)
{
    QFile::remove(TestHome::path(fileName));
    if (bytes == "<missing>")
        return;
    QFile file(TestHome::path(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline void Remove(const QStringList &fileNames)
{
    for (const QString &name : fileNames)
        QFile::remove(TestHome::path(name));
}

// A working database copied from the template, with a user logged in; counts
// the logins that a failing query asks for.
inline void UseTemplateDatabase(int &logins)
{
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
    logins = 0;
    DataHooks::setLoginFunction([&logins] { ++logins; });
}

} // namespace ListTestFiles
