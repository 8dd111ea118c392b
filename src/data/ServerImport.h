#pragma once

#include <QString>

class PgConnection;

// Setting a server database up for the program, and filling it from a file.
namespace ServerSetup {

// Creates the program's schema in an empty server database, in one
// transaction. Throws DataError when the database already holds tables or the
// script fails (then nothing is left behind).
void CreateSchema(PgConnection &server);

// Copies every row of the database file onto the server database, keeping the
// keys, in one transaction; the server's stock figures are made from the
// copied movements and the record key counters move past the copied keys. The
// server database must have the schema and no rows of its own (its fixed rows
// are replaced by the file's). Throws DataError with nothing copied on any
// fault. Returns the number of rows copied.
qint64 ImportFile(const QString &databaseFile, PgConnection &server);

} // namespace ServerSetup
