#pragma once

#include "TestHome.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// What the import tests share: a file to import, and the rows a statement reads back.
namespace ImportFixture {

// Writes the bytes to a file of the test's folder; its path.
inline QString CsvFile(const QByteArray &bytes, const QString &name = QStringLiteral("import.csv"))
{
    const QString path = TestHome::path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Every row of the statement, its values joined by "|" (null as empty, dates
// in ISO form).
inline QStringList Rows(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    if (!records.isOpen())
        qFatal("query failed: %s (%s)", qPrintable(sql), qPrintable(CurrentConnectionErrors().join(' ')));
    QStringList rows;
    for (int row = 0; row < records.recordCount(); ++row) {
        QStringList values;
        for (int column = 0; column < records.fieldCount(); ++column) {
            const QVariant value = records.valueAt(row, column);
            values << (value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODate)
                                                              : value.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace ImportFixture
