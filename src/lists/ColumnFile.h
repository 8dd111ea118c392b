#pragma once

#include <QList>
#include <QString>

// The column file of a list kind: plain text, one line per shown column in
// display order, each line the decimal index of the column in the kind's
// column table, lines ended by CR LF. A relative name is taken in the program
// folder.

// kind + "List.ini", e.g. "MaterialList.ini".
QString ColumnFileName(const QString &kind);

// Every line as a number in file order: a line that does not read as a 32-bit
// number (empty, letters, too large) reads as 0. A missing file gives the list
// with the single value 0.
QList<qint32> ReadColumnFile(const QString &fileName);

// Replaces the whole file atomically; false when it could not be written (the
// old file then stays).
bool WriteColumnFile(const QString &fileName, const QList<qint32> &columns);
