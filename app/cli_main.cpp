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
//   stocklane-cli import items|companies DBFILE FILE.csv [--existing update|skip|add]
//                [--skip-bad-rows] [--separator C] [--problems FILE]
//                                           the file's rows checked, then imported in one
//                                           transaction after a backup; exit 2 when rows
//                                           have problems (listed as CSV), 3 when the file
//                                           cannot be read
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
//   stocklane-cli import items|companies SERVER FILE.csv [options as above]
//
//   stocklane-cli labels DBFILE|SERVER --pdf FILE [--layout NAME] [--items KEY,...] [--price]
//                                           bar code labels of the items (all
//                                           with a bar code when none are given)
//                                           on a stored sheet or a preset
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
#include "labels/LabelQueries.h"
#include "labels/LabelSheet.h"
#include "importing/ImportEngine.h"
#include "settings/ProgramFolder.h"

#include "CliOutput.h"
#include "StocktakeCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
                      "       stocklane-cli labels DBFILE --pdf FILE [--layout NAME] [--items KEY,...] [--price]\n"
                      "       stocklane-cli import items|companies DBFILE|SERVER FILE.csv\n"
                      "                    [--existing update|skip|add] [--skip-bad-rows]\n"
                      "                    [--separator C] [--problems FILE]\n"
                      "       stocklane-cli sql [--csv] SERVER \"SELECT ...\"\n"
                      "       stocklane-cli exec SERVER \"DELETE ...\"\n"
                      "       stocklane-cli reorder SERVER [--csv]\n"
                      "       stocklane-cli stocktake start|count|review|apply|list SERVER ...\n"
                      "       stocklane-cli labels SERVER --pdf FILE [--layout NAME] [--items KEY,...] [--price]\n"
                      "       stocklane-cli server-init SERVER\n"
                      "       stocklane-cli server-import DBFILE SERVER\n"
                      "where SERVER is --server HOST[:PORT] --database NAME [--user ROLE]\n";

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
    for (const QVariantList &cells : ReorderListTable(lines)) {
        QStringList texts;
        for (const QVariant &cell : cells)
            texts << (cell.typeId() == QMetaType::Double ? FigureText(cell.toDouble()) : cell.toString());
        rows << texts;
    }
    return PrintRows(rows, csv, out, err);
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

// The options of the labels command after "labels" (and the database file).
struct LabelOptions
{
    QString pdf;
    QString layout = QStringLiteral("A4 3 x 8");
    QList<qint32> items; // none: every item with a bar code
    bool price = false;
};

// Reads --pdf, --layout, --items and --price; false on anything else or a
// key that is no whole number above 0.
bool TakeLabelOptions(const QStringList &args, LabelOptions &options)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        if (option == QLatin1String("--price")) {
            options.price = true;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const QString value = args[++i];
        if (option == QLatin1String("--pdf")) {
            options.pdf = value;
        } else if (option == QLatin1String("--layout")) {
            options.layout = value;
        } else if (option == QLatin1String("--items")) {
            for (const QString &text : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int key = text.trimmed().toInt(&ok);
                if (!ok || key < 1)
                    return false;
                options.items << key;
            }
            if (options.items.isEmpty())
                return false;
        } else {
            return false;
        }
    }
    return !options.pdf.isEmpty();
}

// Writes the labels, one of each item, in the order given (by name for all
// items). Status 1 with one line on standard error when the layout is
// unknown or does not fit, an item key names no item, no item has a bar
// code, the database cannot be read or the file cannot be written.
int RunLabels(const LabelOptions &options, QTextStream &out, QTextStream &err)
{
    try {
        const std::optional<LabelLayout> layout = FindLayout(options.layout);
        if (!layout) {
            QStringList presets;
            for (const LabelLayout &preset : LabelLayout::presets())
                presets << QLatin1Char('"') + preset.name + QLatin1Char('"');
            err << "stocklane-cli: no label layout named '" << options.layout
                << "' (stored ones or " << presets.join(QStringLiteral(", ")) << ")" << Qt::endl;
            return 1;
        }
        QList<LabelItem> items;
        if (options.items.isEmpty()) {
            items = ReadItemsWithBarCode();
        } else {
            items = ReadLabelItems(options.items);
            QSet<qint32> found;
            for (const LabelItem &item : std::as_const(items))
                found.insert(item.key);
            for (const qint32 key : options.items) {
                if (!found.contains(key)) {
                    err << "stocklane-cli: no item with the key " << key << Qt::endl;
                    return 1;
                }
            }
        }
        LabelCopies copies;
        copies.showPrice = options.price;
        const QList<LabelContent> labels = LabelsFor(items, copies);
        if (labels.isEmpty()) {
            err << "stocklane-cli: none of the items has a bar code" << Qt::endl;
            return 1;
        }
        const QString error = WriteLabelsPdf(options.pdf, *layout, labels);
        if (!error.isEmpty()) {
            err << "stocklane-cli: " << error << Qt::endl;
            return 1;
        }
        out << labels.size() << " labels written to " << options.pdf << Qt::endl;
        return 0;
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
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
    LabelOptions labelOptions;
    if (command == QLatin1String("labels") && TakeLabelOptions(args.mid(1), labelOptions) &&
        options.complete()) {
        CurrentUser.LoggedIn = true;
        SetConnectionString(options.connectionString());
        return RunLabels(labelOptions, out, err);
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

// Exit codes of import beside 0 (imported) and 1 (usage, database).
constexpr int kImportProblems = 2;   // rows have problems (or no column holds the name): nothing imported
constexpr int kImportUnreadable = 3; // the file cannot be read as CSV: nothing imported

// The problems as CSV on standard error, or into the file given.
bool WriteProblems(const QList<ImportProblem> &problems, const QString &file, QTextStream &err)
{
    try {
        if (!file.isEmpty()) {
            SaveCsvFile(file, [&problems](CsvWriter &writer) { WriteImportProblems(problems, writer); });
            return true;
        }
        err.flush();
        QFile output;
        CsvWriter writer(output);
        if (output.open(stderr, QIODevice::WriteOnly))
            WriteImportProblems(problems, writer);
        return writer.ok() && output.flush();
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return false;
    }
}

// import items|companies TARGET FILE.csv [options]: the target is a database
// file, or the server of the options (then args holds no DBFILE).
int RunImport(QStringList args, const ServerOptions &server, QTextStream &out, QTextStream &err)
{
    ImportOptions options;
    QString problemsFile;
    for (qsizetype i = 1; i < args.size();) {
        const QString arg = args[i];
        const bool valued = arg == QLatin1String("--existing") || arg == QLatin1String("--separator") ||
                            arg == QLatin1String("--problems");
        if (!valued && arg != QLatin1String("--skip-bad-rows")) {
            ++i;
            continue;
        }
        if (valued && i + 1 >= args.size()) {
            err << kUsage;
            return 1;
        }
        const QString value = valued ? args[i + 1] : QString();
        if (arg == QLatin1String("--skip-bad-rows")) {
            options.skipRowsWithProblems = true;
        } else if (arg == QLatin1String("--existing")) {
            if (value == QLatin1String("update"))
                options.existing = ExistingRecords::Update;
            else if (value == QLatin1String("skip"))
                options.existing = ExistingRecords::Skip;
            else if (value == QLatin1String("add"))
                options.existing = ExistingRecords::Add;
            else {
                err << kUsage;
                return 1;
            }
        } else if (arg == QLatin1String("--separator")) {
            const QString separator =
                value == QLatin1String("tab") || value == QLatin1String("\\t") ? QStringLiteral("\t") : value;
            if (separator.size() != 1) {
                err << kUsage;
                return 1;
            }
            options.read.separator = separator.front();
        } else {
            problemsFile = value;
        }
        args.remove(i, valued ? 2 : 1);
    }
    const qsizetype expected = server.given ? 3 : 4;
    const QString kind = args.value(1);
    if (args.size() != expected || (kind != QLatin1String("items") && kind != QLatin1String("companies")) ||
        (server.given && !server.complete())) {
        err << kUsage;
        return 1;
    }
    options.kind = kind == QLatin1String("items") ? ImportKind::Items : ImportKind::Companies;
    const QString csv = args.last();
    if (server.given) {
        SetConnectionString(server.connectionString());
    } else {
        const QString database = args[2];
        if (!QFileInfo(database).isFile()) {
            err << "stocklane-cli: no database file '" << database << "'" << Qt::endl;
            return 1;
        }
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), QFileInfo(database).absoluteFilePath(),
                                                  QString(), QString(), QString()));
    }
    CurrentUser.LoggedIn = true;

    const ImportFileSample sample = SampleImportFile(csv, options.read, options.locale);
    if (!sample.readable()) {
        err << "stocklane-cli: " << csv << ": " << sample.errorText << Qt::endl;
        return kImportUnreadable;
    }
    const ImportMapping mapping(options.kind, sample.header);
    const ImportCheck check = CheckImportFile(csv, mapping, options, 0);
    if (check.fileError != CsvError::None) {
        err << "stocklane-cli: " << csv << ": " << check.fileErrorText << Qt::endl;
        return kImportUnreadable;
    }
    if (!check.mappingError.isEmpty()) {
        err << "stocklane-cli: " << csv << ": " << check.mappingError << Qt::endl;
        return kImportProblems;
    }
    if (!check.problems.isEmpty() && !WriteProblems(check.problems, problemsFile, err))
        return 1;
    if (check.problemCount > check.problems.size())
        err << "stocklane-cli: " << check.problemCount - check.problems.size() << " more problems not listed"
            << Qt::endl;
    if (!check.canImport(options.skipRowsWithProblems)) {
        err << "stocklane-cli: " << check.rowsWithProblems << " of " << check.rowCount
            << " rows have problems; nothing imported" << Qt::endl;
        return kImportProblems;
    }
    try {
        out << ImportSummaryText(WriteImport(csv, mapping, options)) << Qt::endl;
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

// Whether the command is "labels", which paints and so needs the GUI
// library: its first word that is no server option.
bool IsLabelsCommand(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "--server" || word == "--database" || word == "--user")
            ++i;
        else
            return word == "labels";
    }
    return false;
}

int main(int argc, char *argv[])
{
    KeepFreedMemoryForReuse();
    std::unique_ptr<QCoreApplication> application;
    if (IsLabelsCommand(argc, argv)) {
        // Labels are painted without a screen. The GUI library's notes on
        // that (no runtime folder, a painter that did not begin) are not for
        // the caller, whose standard error holds one line on failure.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg) {
                fprintf(stderr, "stocklane-cli: %s\n", qPrintable(message));
                abort();
            }
        });
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    ServerOptions server;
    if (!TakeServerOptions(args, server)) {
        err << kUsage;
        return 1;
    }
    if (args.value(0) == QLatin1String("import"))
        return RunImport(args, server, out, err);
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
    LabelOptions labelOptions;
    if (command == QLatin1String("labels") && args.size() >= 2 && !args[1].startsWith(QLatin1String("--")) &&
        TakeLabelOptions(args.mid(2), labelOptions)) {
        if (!QFileInfo(args[1]).isFile()) {
            err << "stocklane-cli: no database file '" << args[1] << "'" << Qt::endl;
            return 1;
        }
        CurrentUser.LoggedIn = true;
        SetConnectionString(BuildConnectionString(QStringLiteral("1"), QFileInfo(args[1]).absoluteFilePath(),
                                                  QString(), QString(), QString()));
        return RunLabels(labelOptions, out, err);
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
