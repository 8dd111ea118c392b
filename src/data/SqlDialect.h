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
