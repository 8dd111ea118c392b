/*
 * Reads and writes a list kind's column file as one decimal number per line, through ReadListFile
 * and WriteListFile, with the path taken from ListFilePath.
 */
#include "ColumnFile.h"

#include "data/DataError.h"
#include "data/RecordFunctions.h"
#include "data/Values.h"

#include <QFileInfo>
#include <QStringList>

QString ColumnFileName(const QString &kind)
{
    return kind + QStringLiteral("List.ini");
}

QList<qint32> ReadColumnFile(const QString &fileName)
{
    // A file that does not exist gives the single value 0 rather than an empty list.
    if (!QFileInfo::exists(ListFilePath(fileName)))
        return {0};
    QList<qint32> columns;
    const QStringList lines = ReadListFile(fileName);
    columns.reserve(lines.size());
    for (const QString &line : lines) {
        try {
            // Every line adds exactly one value, so positions keep the file's display order.
            columns << ToLong(line);
        } catch (const OverflowError &) {
            // Out of range for an index as much as text is: no column.
            columns << 0;
        }
    }
    return columns;
}

bool WriteColumnFile(const QString &fileName, const QList<qint32> &columns)
{
    QStringList lines;
    lines.reserve(columns.size());
    for (qint32 column : columns)
        lines << QString::number(column);
    return WriteListFile(fileName, lines);
}
