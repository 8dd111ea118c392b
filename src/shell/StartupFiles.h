#pragma once

#include <QString>

// The template steps of start-up, in the program folder: a missing working
// database stocklan.mdb is copied from basestk.ddb, or else from stocklan.ddb.
// A template missing from the program folder is taken from the installed ones
// beside the executable's folder (ShippedFile). Errors are ignored: start-up
// goes on with whatever database exists.
void PrepareWorkingDatabase(const QString &programFolder, const QString &executableFolder);
