#pragma once

#include <QString>

// Turns the program's SQL (the dialect of its original single-file engine) into
// SQLite SQL:
//   [SELECT ...]. AS alias        -> (SELECT ...) AS alias
//   select top N ...              -> select ... LIMIT N (at the end of that select)
//   delete * from T / Delete PKey from T -> delete from T
//   isnull(x)                     -> ((x) IS NULL)
// Everything else (iif, ucase, str, trim, Like, Between, [name] identifiers,
// literals) passes through unchanged; ucase and str are functions registered on
// every connection, and text columns are declared COLLATE NOCASE.
QString TranslateSql(const QString &programSql);

// The engines the translator writes for.
enum class SqlTarget { Sqlite, PostgreSql };

// The same for either engine. For PostgreSQL besides:
//   [name]                        -> "name" (lower case, as the server folds
//                                    the names the program writes unquoted)
//   "text"                        -> 'text' (after AS it stays the alias's name)
//   iif(c, a, b)                  -> (CASE WHEN c THEN a ELSE b END)
//   `name`                        -> "name" (as [name])
// Comments are read as SQLite reads them and written so that the server reads
// them alike. ucase and str are functions of the server schema, and text
// columns are citext. A text the translator cannot read is returned as it came
// for SQLite; for the server it throws DataError when it holds a ";", which the
// server might read outside a name or text.
QString TranslateSql(const QString &programSql, SqlTarget target);
