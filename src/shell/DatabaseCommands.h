#pragma once

#include <QString>

class MainForm1;

// The database file commands of the File menu. Each asks through Prompts,
// catches its own errors and shows their description; a cancelled dialog ends
// a command silently.

// File > New: copies the template stocklan.ddb to a file the user chooses and
// records it as the database of the next start. True when a database was
// recorded; false when cancelled or when the template is missing (both
// silent). Errors are shown as messages.
bool NewDatabaseCommand();

// File > Open: records the chosen database, switches the connection string to
// it, logs the current user out and closes every child window of the main
// window (the program's main window when mainForm is null).
void OpenDatabaseCommand(MainForm1 *mainForm = nullptr);

// File > Backup: packs a snapshot of the current database into a ZIP archive.
// Gives the status bar's text of the written archive ("Backup saved to ...
// (1.2 MB)"), empty when none was written.
QString BackupDatabaseCommand();

// File > Restore: replaces a database file the user chooses with the database
// held by a ZIP archive. True when it replaced the file of the current
// database, whose open windows then show outdated records.
bool RestoreDatabaseCommand();

// The file dialogs' filter of database files.
QString DatabaseFileFilter();

// The part of a path before its last separator, and the part after it. Both
// throw DataError for a path without a separator.
QString FolderOf(const QString &path);
QString FileNameOf(const QString &path);

// Databases (and archives) larger than this show a progress dialog with Cancel.
constexpr qint64 kFileProgressThreshold = 4 * 1024 * 1024;
