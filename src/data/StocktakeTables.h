#pragma once

class SqliteConnection;

// The stocktakes' tables of the program's own: Stocktake (one row per count
// of a location) and StocktakeLine (one row per item and location counted).
// The server schema (schema/server.sql) holds the same tables.
namespace StocktakeTables {

// Creates the tables and their index in a stock database that has none (a
// file made before them). A read-only file gets empty temporary tables of the
// connection's own; a file without MaterialAction is left alone. Throws
// DataError when the tables cannot be made.
void EnsureTables(SqliteConnection &connection);

} // namespace StocktakeTables
