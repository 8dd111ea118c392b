// stocklane-cli: the program's command-line companion over the same data layer.
//
//   stocklane-cli sql DBFILE "SELECT ..."   rows as tab-separated lines
//   stocklane-cli exec DBFILE "DELETE ..."  one action statement

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

namespace {

const char kUsage[] = "usage: stocklane-cli sql DBFILE \"SELECT ...\"\n"
                      "       stocklane-cli exec DBFILE \"DELETE ...\"\n";

// A cell as one field of a tab-separated line: nulls empty, and tabs, line
// breaks and backslashes escaped so every row stays one line.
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
        text = QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
        break;
    default:
        text = value.toString();
        break;
    }
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

QString FirstError(const QString &fallback)
{
    const QStringList errors = CurrentConnectionErrors();
    return errors.isEmpty() ? fallback : errors.first();
}

int RunSql(const QString &sql, QTextStream &out, QTextStream &err)
{
    RecordSet records;
    OpenQuery(records, sql);
    if (!records.isOpen()) {
        err << "stocklane-cli: " << FirstError(QStringLiteral("the query did not run")) << Qt::endl;
        return 1;
    }
    QStringList header;
    for (int c = 0; c < records.fieldCount(); ++c)
        header << records.fieldName(c);
    out << header.join(QLatin1Char('\t')) << '\n';
    for (int row = 0; row < records.recordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < records.fieldCount(); ++c)
            cells << CellText(records.valueAt(row, c));
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
    out.flush();
    return 0;
}

int RunExec(const QString &sql, QTextStream &err)
{
    if (!ExecuteStatement(sql)) {
        err << "stocklane-cli: " << FirstError(QStringLiteral("the statement did not run")) << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3 || (args[0] != QLatin1String("sql") && args[0] != QLatin1String("exec"))) {
        err << kUsage;
        return 1;
    }
    const QString database = args[1];
    if (!QFileInfo(database).isFile()) {
        err << "stocklane-cli: no database file '" << database << "'" << Qt::endl;
        return 1;
    }
    // A command line has no login dialog: it works as the logged-in owner.
    CurrentUser.LoggedIn = true;
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), QFileInfo(database).absoluteFilePath(),
                                              QString(), QString(), QString()));
    if (args[0] == QLatin1String("sql"))
        return RunSql(args[2], out, err);
    return RunExec(args[2], err);
}
