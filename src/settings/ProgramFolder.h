#pragma once

#include <QString>

// The program folder: STOCKLANE_HOME when set, otherwise the folder of the
// executable. Every file kept "beside the program" lives here.
QString ProgramFolder();

// ProgramFolder() joined with a file name.
QString ProgramFile(const QString &fileName);

// The settings file stocklan.ini in the program folder.
QString SettingsFilePath();

// The per-user store: $XDG_CONFIG_HOME/stocklane/user.ini (default
// ~/.config/stocklane/user.ini). Read only.
QString UserStorePath();

// Settings/UserName of the per-user store, default "admin".
QString StoredUserName();
