/*
 * Turns rows into text on standard output for the command-line tool. CellText renders and escapes
 * one value. PrintRows either hands every row to the shared CSV writer on stdout or joins each
 * row's escaped cells with tabs.
 */
#include "CliOutput.h"

#include "data/CsvWriter.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

// A cell as one field of a tab-separated line: nulls empty, and tabs, line
// breaks, NUL characters and backslashes escaped so every row stays one line
// of plain text.
QString CellText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    QString text;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case QMetaType::QByteArray:
        // Binary values print only their size, such as <12 bytes>, and never their contents.
        text = QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
        break;
    default:
        text = value.toString();
        break;
    }
    // Backslashes must be escaped first: done later, the backslash that each other escape writes
    // would be doubled, so a tab would come out as three characters instead of two.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QChar(u'\0'), QLatin1String("\\0"));
    return text;
}

int PrintRows(const QList<QStringList> &rows, bool csv, QTextStream &out, QTextStream &err)
{
    if (csv) {
        QFile output;
        CsvWriter writer(output);
        if (output.open(stdout, QIODevice::WriteOnly)) {
            for (const QStringList &row : rows)
                writer.writeRecord(row);
        }
        if (!writer.ok() || !output.flush()) {
            err << "stocklane-cli: cannot write the rows: " << output.errorString() << Qt::endl;
            return 1;
        }
        return 0;
    }
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells << CellText(cell);
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
    out.flush();
    return 0;
}
