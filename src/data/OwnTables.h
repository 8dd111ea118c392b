#pragma once

#include <QString>
#include <QStringList>

class SqliteConnection;

// The tables the program keeps beside the template's (minimums, label
// sheets, stocktakes), made on a file that lacks them when it is opened.

// Whether the file has a table of the name (letter case ignored).
bool HasTable(SqliteConnection &connection, const QString &name);

// Makes the tables, each given as "Name (column definitions)", with their
// unique indexes ("Name ON Table (columns)"), on a file of the template (one that
// has templateTable) where one of them is missing. A read-only file gets
// empty tables of this connection's own, so that statements reading them run
// as on any other file. Otherwise they are made in one transaction, so that
// another program opening the file meanwhile sees all or none; IF NOT
// EXISTS, as it may have made them since the look.
void EnsureOwnTables(SqliteConnection &connection, const QString &templateTable, const QStringList &tables,
                     const QStringList &uniqueIndexes = {});
