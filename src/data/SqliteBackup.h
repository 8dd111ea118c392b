#pragma once

#include "ZipArchive.h"

#include <QString>

// Copies the database file source into target with SQLite's online backup, so
// the copy is consistent even while another program writes to the source.
// target must exist and be empty (a fresh temporary file). Waits for other
// programs' locks up to the engine's busy timeout. False when progress
// cancelled; throws DataError when source is not a database or stays locked.
bool SnapshotDatabase(const QString &source, const QString &target, const FileProgress &progress = {});

// Whether the file starts with the SQLite header and its schema can be read.
bool IsSqliteDatabase(const QString &path);
