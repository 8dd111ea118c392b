#pragma once

#include "BenchTable.h"
#include "ProgramStatements.h"

#include <QList>
#include <QString>

#include <vector>

class RawDatabase;

// The engine's page cache as the program sizes it for the file, beside the
// engine's default of 2 MB, and memory-mapped reads beside the sized cache:
// each statement read on plain connections that differ in that setting only.
std::vector<BenchRow> MeasurePageCache(const QString &databasePath, int runs,
                                       const QList<NamedStatement> &statements);

// Statements of one row or a few that the item editor and the movement dialog
// send again and again, through OpenQuery beside the raw reading (prepared
// on every run), and a reference row against a raw statement kept prepared.
struct SingleRowSubjects
{
    qint32 item = 0;
    qint32 location = 0;
    qint32 movement = 0; // an existing movement, as the dialog opens it
};
std::vector<BenchRow> MeasureSingleRowStatements(RawDatabase &raw, int runs,
                                                 const SingleRowSubjects &subjects);
