#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class RecordSet;

// The statement the movement dialog opens a new movement with.
inline const QString kNewMovementSql = QStringLiteral("select * from MaterialAction where PKey=0");

// Opens the program's query and fails loudly when it did not open, so no row
// is ever measured on an error.
void OpenOrFail(RecordSet &records, const QString &sql);

// A statement the program sends, with the name of its benchmark row.
struct NamedStatement
{
    QString operation;
    QString sql;
};

// The name of the location view's row for the busiest location.
QString LocationViewOperation(qint32 location, qint64 movements);

// The item editor's statements for the busiest item: on hand per location and
// the three histories. The file and the server benchmarks both time them.
QList<NamedStatement> ItemEditorStatements(qint32 item, qint64 movements);
