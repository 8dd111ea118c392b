/*
 * Works out the one folder the program keeps its files in and builds paths below it. ProgramFolder
 * passes the environment, the executable's folder and the per-user data folder to
 * ChooseProgramFolder, which makes the choice from given inputs only. ProgramFile, ShippedFile and
 * SettingsFilePath all start from that result. Nothing is cached, so each call chooses again and a
 * changed variable counts from the next call. The per-user store sits under the XDG config folder
 * instead and is only read, through ReadSetting.
 */
#include "settings/ProgramFolder.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rules ignore a relative one), otherwise the default below the home folder.
QString XdgFolder(const char *variable, const QString &defaultBelowHome)
{
    // An unset variable and one set to the empty text both give an empty string here and fall
    // through to the default below the home folder.
    const QString base = qEnvironmentVariable(variable);
    if (!base.isEmpty() && !QDir::isRelativePath(base))
        return base;
    return QDir(QDir::homePath()).filePath(defaultBelowHome);
}

} // namespace

QString ProgramFolder()
{
    return ChooseProgramFolder(qEnvironmentVariable("STOCKLANE_HOME"), ExecutableFolder(), UserDataFolder());
}

QString ChooseProgramFolder(const QString &stocklaneHome, const QString &executableFolder,
                            const QString &dataHome)
{
    if (!stocklaneHome.isEmpty())
        return QDir(stocklaneHome).absolutePath();
    // An installed copy is never used as the program folder, even when its folder is writable, for
    // example a prefix owned by the user running it.
    if (!IsInstalledFolder(executableFolder) && IsWritableFolder(executableFolder))
        return executableFolder;
    const QString folder = QDir(dataHome).absoluteFilePath(QStringLiteral("stocklane"));
    // Every call that reaches here makes the folder with its parents; an existing folder is left
    // as it is.
    QDir().mkpath(folder);
    return folder;
}

bool IsInstalledFolder(const QString &executableFolder)
{
    // For an executable in /usr/bin this tests /usr/bin/../share/stocklane, which is
    // /usr/share/stocklane.
    return QFileInfo(QDir(executableFolder).filePath(QStringLiteral("../share/stocklane"))).isDir();
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists the executable is found through procfs.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (executable.isEmpty())
        return QDir::currentPath();
    return QFileInfo(executable).absolutePath();
}

QString UserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

bool IsWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // isWritable alone passes for root on a folder with no write bits, so at least one write bit
    // must also be set.
    return info.isDir() && info.isWritable() && (info.permissions() & anyWrite);
}

QString ProgramFile(const QString &fileName)
{
    return QDir(ProgramFolder()).filePath(fileName);
}

QString ShippedFile(const QString &fileName)
{
    return ShippedFile(ProgramFolder(), ExecutableFolder(), fileName);
}

QString ShippedFile(const QString &programFolder, const QString &executableFolder, const QString &fileName)
{
    const QString own = QDir(programFolder).filePath(fileName);
    const QString candidates[] = {
        own,
        QDir(executableFolder).filePath(fileName),
        QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral("../share/stocklane/") + fileName)),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return own;
}

QString SettingsFilePath()
{
    return ProgramFile(QStringLiteral("stocklan.ini"));
}

QString UserStorePath()
{
    return QDir(XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")))
        .filePath(QStringLiteral("stocklane/user.ini"));
}

QString StoredUserName()
{
    return ReadSetting(UserStorePath(), QStringLiteral("Settings"), QStringLiteral("UserName"),
                       QStringLiteral("admin"));
}
