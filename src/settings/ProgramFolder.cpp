#include "settings/ProgramFolder.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("STOCKLANE_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists the executable is found through procfs.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (executable.isEmpty())
        return QDir::currentPath();
    return QFileInfo(executable).absolutePath();
}

QString ProgramFile(const QString &fileName)
{
    return QDir(ProgramFolder()).filePath(fileName);
}

QString SettingsFilePath()
{
    return ProgramFile(QStringLiteral("stocklan.ini"));
}

QString UserStorePath()
{
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("stocklane/user.ini"));
}

QString StoredUserName()
{
    return ReadSetting(UserStorePath(), QStringLiteral("Settings"), QStringLiteral("UserName"),
                       QStringLiteral("admin"));
}
