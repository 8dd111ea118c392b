#pragma once

#include <QString>

// The program's schema for a PostgreSQL server (tables, indexes, stored
// queries, fixed rows, the stock figures and the functions ucase and str),
// written by the build from the same scripts as the template databases.
// One text of several statements.
const char *ServerSchemaScript();

// A column name as the schema spells it, given the lower-case forms of the
// table or stored query (may be empty) and of the name that the server
// reports; the name itself when the schema does not know it.
QString SchemaSpelling(const QString &relation, const QString &lowerName);
