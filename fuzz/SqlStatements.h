#pragma once

#include <QStringView>

// How many statements a text holds as an engine reads it: the ';' that stand
// outside quoted texts, quoted names and comments separate statements, and a
// statement of nothing but blanks and comments is not counted. An unclosed
// quote or comment runs to the end of the text, as the engine's lexer reads it.
// Written apart from the translator, so that the fuzz targets check it against
// the engines' own reading.
enum class SqlEngine {
    Sqlite,     // '...', "...", `...`, [...], -- and /* */
    PostgreSql, // '...', E'...' with backslash escapes, "...", $tag$...$tag$, -- and nested /* */
};

int CountStatements(QStringView sql, SqlEngine engine);
