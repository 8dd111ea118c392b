// stocklane-cli: the program's command-line companion over the same data layer.
//
//   stocklane-cli sql DBFILE "SELECT ..."   rows as tab-separated lines
//   stocklane-cli sql --csv DBFILE "SELECT ..."
//                                           rows as CSV, as the program exports lists
//   stocklane-cli exec DBFILE "DELETE ..."  one action statement
//   stocklane-cli backup DBFILE ZIPFILE     snapshot of the database into the archive
//   stocklane-cli restore ZIPFILE TARGETFILE [--force]
//                                           the archive's database onto the target
//   stocklane-cli check DBFILE [--repair]   every stock figure recomputed from the
//                                           movements; differences listed, exit 1
//   stocklane-cli stocktake start|count|review|apply|list DBFILE ...
//                                           stocktakes (StocktakeCommand.h)
//
// On a database server, SERVER (--server HOST[:PORT] --database NAME [--user
// ROLE]; HOST may be a socket folder) stands in place of DBFILE, the password
// coming from libpq's own means (~/.pgpass, PGPASSWORD):
//   stocklane-cli sql [--csv] SERVER "SELECT ..."
//   stocklane-cli exec SERVER "DELETE ..."
//   stocklane-cli server-init SERVER        the schema in an empty database
//   stocklane-cli server-import DBFILE SERVER
//                                           the file's rows onto a database
//                                           with the schema and no rows
//
// Backup and restore run the same functions as the File menu. Exit status 0
// only when the archive or the restored file is complete; otherwise one line
// on standard error and status 1.

#include "data/ConnectionString.h"
#include "data/CsvWriter.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/DatabaseBackup.h"
#include "data/ItemMinimum.h"
#include "data/MemoryReuse.h"
#include "data/PgConnection.h"
#include "data/RecordSet.h"
#include "data/ServerImport.h"
#include "data/SqliteConnection.h"
#include "data/StockFigures.h"
#include "data/Values.h"
#include "settings/ProgramFolder.h"

#include "StocktakeCommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const char kUsage[] = "usage: stocklane-cli sql [--csv] DBFILE \"SELECT ...\"\n"
                      "       stocklane-cli exec DBFILE \"DELETE ...\"\n"
                      "       stocklane-cli backup DBFILE ZIPFILE\n"
                      "       stocklane-cli restore ZIPFILE TARGETFILE [--force]\n"
                      "       stocklane-cli check DBFILE [--repair]\n"
                      "       stocklane-cli reorder DBFILE [--csv]\n"
                      "       stocklane-cli stocktake start DBFILE --location PATH\n"
                      "                       [--with-sub] [--category PATH]\n"
                      "       stocklane-cli stocktake count DBFILE N FILE.csv\n"
                      "       stocklane-cli stocktake review DBFILE N [--csv]\n"
                      "       stocklane-cli stocktake apply DBFILE N [--uncounted-zero]\n"
                      "       stocklane-cli stocktake list DBFILE [--csv]\n"
                      "       stocklane-cli sql [--csv] SERVER \"SELECT ...\"\n"
                      "       stocklane-cli exec SERVER \"DELETE ...\"\n"
                      "       stocklane-cli reorder SERVER [--csv]\n"
                      "       stocklane-cli stocktake start|count|review|apply|list SERVER ...\n"
                      "       stocklane-cli server-init SERVER\n"
                      "       stocklane-cli server-import DBFILE SERVER\n"
                      "where SERVER is --server HOST[:PORT] --database NAME [--user ROLE]\n";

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
    text.replace(QChar(u'\0'), QLatin1String("\\0"));
    return text;
}

QString FirstError(const QString &fallback)
{
    const QStringList errors = CurrentConnectionErrors();
    const QString first = errors.isEmpty() ? QString() : errors.first().trimmed();
    return first.isEmpty() ? fallback : first;
}

int RunSql(const QString &sql, bool csv, QTextStream &out, QTextStream &err)
{
    RecordSet records;
    OpenQuery(records, sql);
    if (!records.isOpen()) {
        err << "stocklane-cli: " << FirstError(QStringLiteral("the query did not run")) << Qt::endl;
        return 1;
    }
    if (csv) {
        QFile output;
        CsvWriter writer(output);
        if (output.open(stdout, QIODevice::WriteOnly))
            WriteRecordSetCsv(records, writer);
        if (!writer.ok() || !output.flush()) {
            err << "stocklane-cli: cannot write the rows: " << output.errorString() << Qt::endl;
            return 1;
        }
        return 0;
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

// The items below their minimum by vendor: one row per item, a total row
// after each vendor's items and one for all; tab-separated, or CSV.
int RunReorder(bool csv, QTextStream &out, QTextStream &err)
{
    QList<ReorderLine> lines;
    try {
        lines = ReadReorderList();
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("Vendor"),  QStringLiteral("Item"),     QStringLiteral("On hand"),
                        QStringLiteral("Minimum"), QStringLiteral("To order"), QStringLiteral("Cost"),
                        QStringLiteral("Amount")};
    const auto totalRow = [](const QString &vendor, double amount) {
        return QStringList{vendor,    QStringLiteral("Total"), QString(), QString(), QString(),
                           QString(), FigureText(amount)};
    };
    double vendorTotal = 0;
    double total = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ReorderLine &line = lines.at(i);
        rows << QStringList{line.vendor,
                            line.item,
                            FigureText(line.onHand),
                            FigureText(line.minimum),
                            FigureText(line.toOrder),
                            FigureText(line.cost),
                            FigureText(line.amount)};
        vendorTotal += line.amount;
        total += line.amount;
        if (i + 1 == lines.size() || lines.at(i + 1).vendor != line.vendor) {
            rows << totalRow(line.vendor.isEmpty() ? QStringLiteral("No vendor") : line.vendor, vendorTotal);
            vendorTotal = 0;
        }
    }
    rows << totalRow(QStringLiteral("All vendors"), total);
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

int RunExec(const QString &sql, QTextStream &err)
{
    if (!ExecuteStatement(sql)) {
        err << "stocklane-cli: " << FirstError(QStringLiteral("the statement did not run")) << Qt::endl;
        return 1;
    }
    return 0;
}

int RunBackup(const QString &database, const QString &archive, QTextStream &err)
{
    if (!QFileInfo(database).isFile()) {
        err << "stocklane-cli: no database file '" << database << "'" << Qt::endl;
        return 1;
    }
    if (!database.contains(QLatin1String(".mdb"))) {
        err << "stocklane-cli: '" << database << "' is not named as a database (.mdb); nothing backed up"
            << Qt::endl;
        return 1;
    }
    try {
        BackupDatabase(database, archive);
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
    return 0;
}

int RunRestore(const QString &archive, const QString &target, bool force, QTextStream &err)
{
    try {
        if (BackupEntryName(archive).isEmpty()) {
            err << "stocklane-cli: Backup file is empty! ('" << archive << "' holds no .mdb file first)"
                << Qt::endl;
            return 1;
        }
        if (QFileInfo::exists(target) && !force) {
            err << "stocklane-cli: '" << target << "' exists; add --force to replace it" << Qt::endl;
            return 1;
        }
        if (RestoreDatabase(archive, target, ProgramFile(QStringLiteral("TMP"))) != RestoreResult::Restored) {
            err << "stocklane-cli: " << archive << " Restored Not Successfull (it holds no database)"
                << Qt::endl;
            return 1;
        }
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
    return 0;
}

// Recomputes every stock figure of the file from its movements and lists each
// one the bookkeeping holds differently; the file is looked at as it is, not
// set up first. With --repair a file that is not clean is rebuilt afterwards.
int RunCheck(const QString &database, bool repair, QTextStream &out, QTextStream &err)
{
    if (!QFileInfo(database).isFile()) {
        err << "stocklane-cli: no database file '" << database << "'" << Qt::endl;
        return 1;
    }
    try {
        SqliteConnection connection(QFileInfo(database).absoluteFilePath(),
                                    SqliteConnection::StockUpkeep::Leave);
        const StockFigures::CheckReport report = StockFigures::Check(connection);
        if (report.upkeep == StockFigures::Upkeep::NotApplicable) {
            err << "stocklane-cli: '" << database << "' holds no stock movements (no MaterialAction table)"
                << Qt::endl;
            return 1;
        }
        if (!report.reason.isEmpty())
            out << "bookkeeping: " << report.reason << '\n';
        for (const QString &difference : report.differences)
            out << difference << '\n';
        out << report.items << " items and " << report.itemLocations << " item locations checked, "
            << report.differences.size() << " differences" << Qt::endl;
        if (report.clean())
            return 0;
        if (repair) {
            StockFigures::Rebuild(connection);
            out << "stock figures rebuilt from the movements" << Qt::endl;
        }
        return 1;
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
}

// The --server, --database and --user options, taken out of the arguments.
struct ServerOptions
{
    QString server;
    QString database;
    QString user;
    bool given = false;
    bool complete() const { return !server.isEmpty() && !database.isEmpty(); }
    QString connectionString() const
    {
        // The password is left to libpq (~/.pgpass, PGPASSWORD).
        return BuildConnectionString(QStringLiteral("2"), database, user, QString(), server);
    }
};

// False when an option lacks its value.
bool TakeServerOptions(QStringList &args, ServerOptions &options)
{
    for (qsizetype i = 0; i < args.size();) {
        QString *target = nullptr;
        if (args[i] == QLatin1String("--server"))
            target = &options.server;
        else if (args[i] == QLatin1String("--database"))
            target = &options.database;
        else if (args[i] == QLatin1String("--user"))
            target = &options.user;
        if (!target) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        *target = args[i + 1];
        options.given = true;
        args.remove(i, 2);
    }
    return true;
}

int RunServerSetup(const QString &command, const QStringList &args, const ServerOptions &options,
                   QTextStream &out, QTextStream &err)
{
    try {
        PgConnection server(ParseConnectionString(options.connectionString()),
                            PgConnection::SchemaCheck::Skip);
        if (command == QLatin1String("server-init")) {
            ServerSetup::CreateSchema(server);
            out << "schema created in " << options.database << Qt::endl;
        } else {
            const qint64 rows = ServerSetup::ImportFile(args[1], server);
            out << rows << " rows copied from " << args[1] << " to " << options.database << Qt::endl;
        }
        return 0;
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
}

// sql, exec, server-init and server-import on a database server.
int RunOnServer(QStringList args, const ServerOptions &options, QTextStream &out, QTextStream &err)
{
    const QString command = args.value(0);
    const bool csv = command == QLatin1String("sql") && args.value(1) == QLatin1String("--csv");
    if (csv)
        args.removeAt(1);
    const bool statement =
        (command == QLatin1String("sql") || command == QLatin1String("exec")) && args.size() == 2;
    const bool reorderCsv = command == QLatin1String("reorder") && args.value(1) == QLatin1String("--csv");
    if (command == QLatin1String("reorder") && (args.size() == 1 || (reorderCsv && args.size() == 2)) &&
        options.complete()) {
        CurrentUser.LoggedIn = true;
        SetConnectionString(options.connectionString());
        return RunReorder(reorderCsv, out, err);
    }
    if (command == QLatin1String("stocktake") && args.size() >= 2 && options.complete()) {
        CurrentUser.LoggedIn = true;
        SetConnectionString(options.connectionString());
        return RunStocktakeCommand(args[1], args.mid(2), out, err);
    }
    const bool setup = (command == QLatin1String("server-init") && args.size() == 1) ||
                       (command == QLatin1String("server-import") && args.size() == 2);
    if (!options.complete() || (!statement && !setup)) {
        err << kUsage;
        return 1;
    }
    if (setup)
        return RunServerSetup(command, args, options, out, err);
    CurrentUser.LoggedIn = true;
    SetConnectionString(options.connectionString());
    if (command == QLatin1String("sql"))
        return RunSql(args[1], csv, out, err);
    return RunExec(args[1], err);
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    ServerOptions server;
    if (!TakeServerOptions(args, server)) {
        err << kUsage;
        return 1;
    }
    if (server.given)
        return RunOnServer(args, server, out, err);
    const bool csv = args.size() == 4 && args[0] == QLatin1String("sql") && args[1] == QLatin1String("--csv");
    if (csv)
        args.removeAt(1);
    const QString command = args.value(0);
    if (command == QLatin1String("backup") && args.size() == 3)
        return RunBackup(args[1], args[2], err);
    if (command == QLatin1String("restore") &&
        (args.size() == 3 || (args.size() == 4 && args[3] == QLatin1String("--force"))))
        return RunRestore(args[1], args[2], args.size() == 4, err);
    if (command == QLatin1String("check") &&
        (args.size() == 2 || (args.size() == 3 && args[2] == QLatin1String("--repair"))))
        return RunCheck(args[1], args.size() == 3, out, err);
    const bool reorder = command == QLatin1String("reorder") &&
                         (args.size() == 2 || (args.size() == 3 && args[2] == QLatin1String("--csv")));
    if (reorder) {
        if (!QFileInfo(args[1]).isFile()) {
            err << "stocklane-cli: no database file '" << args[1] << "'" << Qt::endl;
            return 1;
        }
        CurrentUser.LoggedIn = true;
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), QFileInfo(args[1]).absoluteFilePath(),
                                                  QString(), QString(), QString()));
        return RunReorder(args.size() == 3, out, err);
    }
    if (command == QLatin1String("stocktake") && args.size() >= 3) {
        if (!QFileInfo(args[2]).isFile()) {
            err << "stocklane-cli: no database file '" << args[2] << "'" << Qt::endl;
            return 1;
        }
        CurrentUser.LoggedIn = true;
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), QFileInfo(args[2]).absoluteFilePath(),
                                                  QString(), QString(), QString()));
        return RunStocktakeCommand(args[1], args.mid(3), out, err);
    }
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
        return RunSql(args[2], csv, out, err);
    return RunExec(args[2], err);
}
