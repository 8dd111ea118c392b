#pragma once

#include <QString>

// The program folder: every file kept "beside the program" lives here.
//  - STOCKLANE_HOME when set;
//  - otherwise the folder of the executable, when it is writable and the
//    program is not installed (a build folder, a copied program);
//  - otherwise (an installed program, also when run by root)
//    $XDG_DATA_HOME/stocklane, by default ~/.local/share/stocklane, created on
//    first use.
QString ProgramFolder();

// The rule above with its inputs given: stocklaneHome is the value of
// STOCKLANE_HOME (empty when unset), dataHome the per-user data folder
// ($XDG_DATA_HOME). Creates the per-user folder when it is chosen.
QString ChooseProgramFolder(const QString &stocklaneHome, const QString &executableFolder,
                            const QString &dataHome);

// The folder of the running executable.
QString ExecutableFolder();

// Whether an executable in the folder is installed under a prefix: its
// shipped files are in ../share/stocklane beside the folder.
bool IsInstalledFolder(const QString &executableFolder);

// The per-user data folder: $XDG_DATA_HOME when it is absolute, otherwise
// ~/.local/share.
QString UserDataFolder();

// Whether the program may keep its files in the folder. The folder's own
// permission bits count also for root, so that a folder made read-only stays
// so for everyone.
bool IsWritableFolder(const QString &folder);

// ProgramFolder() joined with a file name.
QString ProgramFile(const QString &fileName);

// A file the program ships (a template database, the help pages): the first
// that exists of the program folder's own copy, the one beside the executable
// (a build run with STOCKLANE_HOME elsewhere) and the installed one in
// ../share/stocklane/ beside the executable's folder; otherwise the program
// folder's path (a missing file).
QString ShippedFile(const QString &fileName);
QString ShippedFile(const QString &programFolder, const QString &executableFolder, const QString &fileName);

// The settings file stocklan.ini in the program folder.
QString SettingsFilePath();

// The per-user store: $XDG_CONFIG_HOME/stocklane/user.ini (default
// ~/.config/stocklane/user.ini). Read only.
QString UserStorePath();

// Settings/UserName of the per-user store, default "admin".
QString StoredUserName();
