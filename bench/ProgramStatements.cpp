#include "ProgramStatements.h"

#include "inventory/ItemQueries.h"
#include "inventory/StockQueries.h"

QString LocationViewOperation(qint32 location, qint64 movements)
{
    return QStringLiteral("location view, busiest location %1 (%2 movements)").arg(location).arg(movements);
}

QList<NamedStatement> ItemEditorStatements(qint32 item, qint64 movements)
{
    const QString subject = QStringLiteral("busiest item %1 (%2 movements)").arg(item).arg(movements);
    QList<NamedStatement> statements{
        {QStringLiteral("item editor, on hand per location, ") + subject, OnHandByLocationSql(item)}};
    for (const QString &history : {QStringLiteral("MaterialReceiv"), QStringLiteral("MaterialShipp"),
                                   QStringLiteral("MaterialTransfer")})
        statements.append(
            {QStringLiteral("history %1, ").arg(history) + subject, ItemHistorySql(history, item)});
    return statements;
}
