/*
 * Reads bar codes of the Material table through OpenQuery. One query gathers every trimmed,
 * non-empty code; the other lists the items that hold one code. Both return an empty result when
 * the query did not open.
 */
#include "BarCodeQueries.h"

#include "DataOperations.h"
#include "RecordSet.h"
#include "Values.h"

QSet<QString> BarCodesInUse()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select BarCode from Material where not isnull(BarCode) and "
                                      "BarCode<>''"));
    QSet<QString> codes;
    if (!records.isOpen())
        return codes;
    codes.reserve(records.recordCount());
    for (; !records.eof(); records.moveNext()) {
        // Trimming can leave a blank-only code empty, and such a code is skipped.
        const QString code = records.value(0).toString().trimmed();
        if (!code.isEmpty())
            codes.insert(code);
    }
    return codes;
}

QList<ItemOfBarCode> ItemsWithBarCode(const QString &code)
{
    RecordSet records;
    // The code is placed between quotes in the statement after passing through QuoteSql.
    OpenQuery(records, QStringLiteral("select PKey,MaterialName from Material where BarCode='") +
                           QuoteSql(code) + QStringLiteral("' order by PKey"));
    QList<ItemOfBarCode> items;
    if (!records.isOpen())
        return items;
    for (; !records.eof(); records.moveNext())
        items.append({ToLong(records.value(0)), TextOrEmpty(records.value(1)).toString()});
    return items;
}
