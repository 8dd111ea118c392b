/*
 * Names and opens the program's statements for benchmark rows, throwing when one fails so that no
 * error is ever timed.
 */
#include "ProgramStatements.h"

#include "BenchTable.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "inventory/ItemQueries.h"
#include "inventory/StockQueries.h"

#include <stdexcept>

void OpenOrFail(RecordSet &records, const QString &sql)
{
    OpenQuery(records, sql);
    // The exception carries the connection's errors joined by blanks and, on an indented line
    // below them, the statement.
    if (!records.isOpen())
        throw std::runtime_error("query failed: " + Text(CurrentConnectionErrors().join(QLatin1Char(' '))) +
                                 "\n  " + Text(sql));
}

QString LocationViewOperation(qint32 location, qint64 movements)
{
    return QStringLiteral("location view, busiest location %1 (%2 movements)").arg(location).arg(movements);
}

QList<NamedStatement> ItemEditorStatements(qint32 item, qint64 movements)
{
    const QString subject = QStringLiteral("busiest item %1 (%2 movements)").arg(item).arg(movements);
    QList<NamedStatement> statements{
        {QStringLiteral("item editor, on hand per location, ") + subject, OnHandByLocationSql(item)}};
    // The three histories follow the on-hand statement in receive, ship, transfer order, each name
    // ending with the same subject.
    for (const QString &history : {QStringLiteral("MaterialReceiv"), QStringLiteral("MaterialShipp"),
                                   QStringLiteral("MaterialTransfer")})
        statements.append(
            {QStringLiteral("history %1, ").arg(history) + subject, ItemHistorySql(history, item)});
    return statements;
}
