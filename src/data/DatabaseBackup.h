#pragma once

#include "ZipArchive.h"

#include <QString>

// Backups of a database file as a ZIP archive that holds the file under its
// own name, without folders. No dialogs: errors throw DataError with a
// description for the user.

enum class BackupResult { Written, Cancelled };

// Stores a consistent snapshot of database in archive under the database's
// file name. A missing archive is created; an existing one is updated in place
// with its entry of that name replaced. Cancelled or failed, the archive on
// disk stays as it was.
BackupResult BackupDatabase(const QString &database, const QString &archive,
                            const FileProgress &progress = {});

// The first entry of the archive when it names a database file (contains
// ".mdb"), otherwise the empty text: such an archive counts as empty.
QString BackupEntryName(const QString &archive);

// Replaces target with a copy of source: written to a temporary file beside
// target and renamed over it, so target is either the old file or the whole
// new one. When target is a database, waits for other programs' locks on it up
// to the engine's busy timeout. False when progress cancelled (target
// untouched); throws DataError.
bool ReplaceFileWithCopy(const QString &source, const QString &target, const FileProgress &progress = {});

enum class RestoreResult {
    Restored,
    // The archive held no database under the expected name, or what it held
    // is not a database; target untouched.
    NotRestored,
    Cancelled,
};

// Replaces target with the database the archive holds as its first entry.
// Every entry is extracted by file name only into a fresh folder inside
// workFolder (created when missing, removed again afterwards), so nothing left
// there earlier is ever restored. The extracted file must be a database before
// anything is replaced; the replacement is atomic and waits for other
// programs' locks on target up to the engine's busy timeout.
RestoreResult RestoreDatabase(const QString &archive, const QString &target, const QString &workFolder,
                              const FileProgress &progress = {});
