#pragma once

#include <QString>

// File > New: copies the template stocklan.ddb to a file the user chooses and
// records it as the database of the next start. True when a database was
// recorded; false when cancelled or when the template is missing (both
// silent). Errors are shown as messages.
bool NewDatabaseCommand();
