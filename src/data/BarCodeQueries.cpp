#include "BarCodeQueries.h"

#include "DataOperations.h"
#include "RecordSet.h"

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
        const QString code = records.value(0).toString().trimmed();
        if (!code.isEmpty())
            codes.insert(code);
    }
    return codes;
}
