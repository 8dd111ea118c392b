#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTextStream;

// How the command-line tool prints rows.

// A cell as one field of a tab-separated line: nulls empty, and tabs, line
// breaks, NUL characters and backslashes escaped so every row stays one line
// of plain text.
QString CellText(const QVariant &value);

// The rows on standard output: as CSV in the format of the program's Export
// to CSV, or one tab-separated line each (cells as CellText gives them).
// Returns the exit code: 0, or 1 with one line on err when the rows could not
// be written.
int PrintRows(const QList<QStringList> &rows, bool csv, QTextStream &out, QTextStream &err);
