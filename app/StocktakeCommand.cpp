/*
 * Carries out the stocktake subcommands of the command-line tool. RunStocktakeCommand picks one of
 * five handlers by name; each handler checks its own arguments, calls into Stocktakes and writes
 * results on out and refusals on err. Count reads a scanner's CSV export, turns its rows into
 * count entries and reports each refused row by its file line. Review and list build a header row
 * plus data rows that PrintRows renders as tab-separated text or CSV. A DataError thrown by the
 * data layer inside a handler becomes one error line and exit status 1.
 */
#include "StocktakeCommand.h"

#include "CliOutput.h"

#include "data/DataError.h"
#include "data/Values.h"
#include "importing/CsvReader.h"
#include "stocktake/Stocktake.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cmath>

namespace {

// Exit status for a refused or failed command; 2 means a count file was processed but some of its
// rows were refused.
constexpr int kRefused = 1;
constexpr int kSomeRowsRefused = 2;

// A figure for scripts: C notation, up to 15 significant digits, no -0.
QString Figure(double value)
{
    // Magnitudes below 1e-12, including -0 and residue such as 1e-17 left by a subtraction, print
    // as 0 rather than in exponent form.
    if (std::abs(value) < 1e-12)
        return QStringLiteral("0");
    // 'g' with 15 digits drops trailing zeros: 2.5 prints as 2.5 and 1/3 as 0.333333333333333.
    return QString::number(value, 'g', 15);
}

QString OptionalFigure(const std::optional<double> &value)
{
    return value ? Figure(*value) : QString();
}

// A quantity of a scanner's file: C notation first (what devices write), then
// the user's locale; nothing when it is no number.
std::optional<double> ReadQuantity(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (ok)
        return value;
    if (!trimmed.isEmpty() && IsNumeric(trimmed))
        return ToDouble(trimmed);
    return std::nullopt;
}

// Whether the first row of a count file names its columns: its quantity is no
// number, or it has a single cell that reads as a column name.
bool IsHeader(const QStringList &row)
{
    // With two or more cells the second cell decides: "code,qty" is a header because qty is no
    // number, while "ABC,3" is data. A single cell is a header only when it matches one of the
    // known names below, ignoring case and spaces, so a lone code stays a count.
    if (row.size() >= 2)
        return !ReadQuantity(row[1]).has_value();
    static const QStringList names{
        QStringLiteral("code"), QStringLiteral("barcode"), QStringLiteral("bar code"), QStringLiteral("ean"),
        QStringLiteral("item"), QStringLiteral("name"),    QStringLiteral("article"),  QStringLiteral("sku")};
    return !row.isEmpty() && names.contains(row[0].trimmed().toLower());
}

std::optional<StocktakeNumber> NumberOf(const QString &text, QTextStream &err)
{
    bool ok = false;
    // Only whole numbers above 0 are accepted: "0", "-3" and "7a" are each refused with one line
    // on err.
    const int number = text.toInt(&ok);
    if (!ok || number <= 0) {
        err << "stocklane-cli: '" << text << "' is no stocktake number" << Qt::endl;
        return std::nullopt;
    }
    return number;
}

int Start(QStringList arguments, QTextStream &out, QTextStream &err)
{
    QString location;
    QString category;
    bool withSub = false;
    // Options may come in any order, and a later --location or --category replaces an earlier one.
    // An unknown option, or one missing its value, ends with the usage line.
    while (!arguments.isEmpty()) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--with-sub")) {
            withSub = true;
        } else if ((option == QLatin1String("--location") || option == QLatin1String("--category")) &&
                   !arguments.isEmpty()) {
            (option == QLatin1String("--location") ? location : category) = arguments.takeFirst();
        } else {
            err << "stocklane-cli: stocktake start takes --location PATH [--with-sub] [--category PATH]"
                << Qt::endl;
            return kRefused;
        }
    }
    if (location.isEmpty()) {
        err << "stocklane-cli: stocktake start needs --location PATH" << Qt::endl;
        return kRefused;
    }
    StocktakeScope scope;
    // Paths are turned into keys here; a key of 0 means there is no such location or category.
    scope.location = Stocktakes::LocationOfPath(location);
    if (scope.location == 0) {
        err << "stocklane-cli: there is no location '" << location << "'" << Qt::endl;
        return kRefused;
    }
    if (!category.isEmpty()) {
        scope.category = Stocktakes::CategoryOfPath(category);
        if (scope.category == 0) {
            err << "stocklane-cli: there is no category '" << category << "'" << Qt::endl;
            return kRefused;
        }
    }
    scope.withSubLocations = withSub;
    // The new stocktake's number goes alone on standard output, so a script can capture it.
    out << Stocktakes::Start(scope) << Qt::endl;
    return 0;
}

int Count(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 2) {
        err << "stocklane-cli: stocktake count takes N FILE.csv" << Qt::endl;
        return kRefused;
    }
    const std::optional<StocktakeNumber> number = NumberOf(arguments[0], err);
    if (!number)
        return kRefused;
    const QString path = arguments[1];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "stocklane-cli: cannot read '" << path << "': " << file.errorString() << Qt::endl;
        return kRefused;
    }
    CsvReader reader(file);
    // A file of one row is all header to the reader; it may be one count.
    const bool opened = reader.open();
    if (!opened && reader.error() != CsvError::HeaderOnly) {
        err << "stocklane-cli: " << path << ": " << reader.errorText() << Qt::endl;
        return kRefused;
    }
    struct Row
    {
        qint64 line = 0;
        QStringList cells;
    };
    QList<Row> rows;
    if (!IsHeader(reader.header()))
        rows << Row{1, reader.header()};
    QStringList cells;
    // When open failed, the header is the only row, so no records are read.
    while (opened && reader.readRecord(cells))
        rows << Row{reader.recordLine(), cells};
    // A read error stops the whole file: nothing has been passed to AddCounts yet, so no row is
    // counted.
    if (reader.error() != CsvError::None && reader.error() != CsvError::HeaderOnly) {
        err << "stocklane-cli: " << path << ": " << reader.errorText() << " (nothing counted)" << Qt::endl;
        return kRefused;
    }

    QList<CountEntry> entries;
    QList<qint64> lines;
    QStringList unreadable;
    for (const Row &row : rows) {
        const QString code = row.cells.value(0).trimmed();
        const QString quantityText = row.cells.value(1).trimmed();
        // An empty quantity counts as 1, so one row stands for one scan; text that reads as no
        // number refuses the row.
        const std::optional<double> quantity =
            quantityText.isEmpty() ? std::optional<double>(1.0) : ReadQuantity(quantityText);
        if (code.isEmpty() || !quantity) {
            // Rows refused here never reach AddCounts; they are listed before those that AddCounts
            // refuses, each as path, line and reason.
            unreadable << QStringLiteral("%1 line %2: %3")
                              .arg(path)
                              .arg(row.line)
                              .arg(code.isEmpty()
                                       ? QStringLiteral("no bar code or item name")
                                       : QStringLiteral("the quantity '%1' is no number").arg(quantityText));
            continue;
        }
        entries << CountEntry{code, *quantity, row.cells.value(2).trimmed()};
        // lines runs parallel to entries so that result i can name its file line; the loop below
        // relies on AddCounts giving one result per entry, in the same order.
        lines << row.line;
    }
    const QList<CountEntryResult> results = Stocktakes::AddCounts(*number, entries);
    int counted = 0;
    QStringList refused = unreadable;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results[i].counted)
            ++counted;
        else
            refused << QStringLiteral("%1 line %2: %3").arg(path).arg(lines[i]).arg(results[i].refusal);
    }
    for (const QString &line : refused)
        err << "stocklane-cli: " << line << '\n';
    err.flush();
    // The summary goes to out after the refusals are flushed on err, for example "12 counts added
    // to stocktake 3, 2 rows refused", which exits with status 2.
    out << counted << " counts added to stocktake " << *number;
    if (!refused.isEmpty())
        out << ", " << refused.size() << " rows refused";
    out << Qt::endl;
    return refused.isEmpty() ? 0 : kSomeRowsRefused;
}

int Review(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Accepted forms are exactly N, or N followed by --csv; anything else gets the usage line.
    const bool csv = arguments.size() == 2 && arguments[1] == QLatin1String("--csv");
    if (arguments.size() != 1 && !csv) {
        err << "stocklane-cli: stocktake review takes N [--csv]" << Qt::endl;
        return kRefused;
    }
    const std::optional<StocktakeNumber> number = NumberOf(arguments[0], err);
    if (!number)
        return kRefused;
    const QList<StocktakeLine> lines = Stocktakes::Lines(*number);
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("Location"), QStringLiteral("Item"),     QStringLiteral("Bar code"),
                        QStringLiteral("Unit"),     QStringLiteral("Expected"), QStringLiteral("Moved"),
                        QStringLiteral("On hand"),  QStringLiteral("Counted"),  QStringLiteral("Difference"),
                        QStringLiteral("Cost"),     QStringLiteral("Value")};
    // Counted lines first, then those not counted, apart.
    for (const bool countedPart : {true, false}) {
        for (const StocktakeLine &line : lines) {
            if (line.isCounted() != countedPart)
                continue;
            // When the difference has no value, the Difference and Value cells stay empty;
            // otherwise Value is difference times cost, so -2 at a cost of 3.5 gives -7.
            const std::optional<double> difference = line.difference();
            rows << QStringList{line.locationPath,
                                line.item,
                                line.barCode,
                                line.unit,
                                Figure(line.expected),
                                Figure(line.moved),
                                Figure(line.onHand),
                                OptionalFigure(line.counted),
                                OptionalFigure(difference),
                                Figure(line.cost),
                                difference ? Figure(*difference * line.cost) : QString()};
        }
    }
    return PrintRows(rows, csv, out, err);
}

int Apply(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // The only extra argument accepted is --uncounted-zero, which selects CountAsZero for lines
    // nobody counted instead of LeaveOut.
    const bool zero = arguments.size() == 2 && arguments[1] == QLatin1String("--uncounted-zero");
    if (arguments.size() != 1 && !zero) {
        err << "stocklane-cli: stocktake apply takes N [--uncounted-zero]" << Qt::endl;
        return kRefused;
    }
    const std::optional<StocktakeNumber> number = NumberOf(arguments[0], err);
    if (!number)
        return kRefused;
    const UncountedLines uncounted = zero ? UncountedLines::CountAsZero : UncountedLines::LeaveOut;
    // The totals are read after Apply, with the same choice for uncounted lines.
    const int written = Stocktakes::Apply(*number, uncounted);
    const StocktakeDifferences differences = Stocktakes::Differences(*number, uncounted);
    out << "stocktake " << *number << " applied: " << written << " adjustments, value at cost "
        << Figure(differences.totalValue) << " (gains " << Figure(differences.gainValue) << ", losses "
        << Figure(differences.lossValue) << ")" << Qt::endl;
    return 0;
}

int List(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const bool csv = arguments.size() == 1 && arguments[0] == QLatin1String("--csv");
    if (!arguments.isEmpty() && !csv) {
        err << "stocklane-cli: stocktake list takes [--csv]" << Qt::endl;
        return kRefused;
    }
    QList<QStringList> rows;
    rows << QStringList{
        QStringLiteral("Number"),        QStringLiteral("Status"),   QStringLiteral("Location"),
        QStringLiteral("Sub-locations"), QStringLiteral("Category"), QStringLiteral("Started"),
        QStringLiteral("Applied"),       QStringLiteral("Lines"),    QStringLiteral("Counted")};
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Started is always formatted; Applied stays empty while its date is invalid.
    for (const StocktakeInfo &info : Stocktakes::List()) {
        rows << QStringList{QString::number(info.number),
                            info.status == StocktakeStatus::Open ? QStringLiteral("open")
                                                                 : QStringLiteral("closed"),
                            info.locationPath,
                            info.scope.withSubLocations ? QStringLiteral("yes") : QStringLiteral("no"),
                            info.categoryPath,
                            info.started.toString(format),
                            info.applied.isValid() ? info.applied.toString(format) : QString(),
                            QString::number(info.lines),
                            QString::number(info.countedLines)};
    }
    return PrintRows(rows, csv, out, err);
}

} // namespace

int RunStocktakeCommand(const QString &subcommand, const QStringList &arguments, QTextStream &out,
                        QTextStream &err)
{
    // A handler that throws DataError gets one line on err and status 1; an unknown subcommand
    // falls through to the usage text.
    try {
        if (subcommand == QLatin1String("start"))
            return Start(arguments, out, err);
        if (subcommand == QLatin1String("count"))
            return Count(arguments, out, err);
        if (subcommand == QLatin1String("review"))
            return Review(arguments, out, err);
        if (subcommand == QLatin1String("apply"))
            return Apply(arguments, out, err);
        if (subcommand == QLatin1String("list"))
            return List(arguments, out, err);
    } catch (const DataError &error) {
        err << "stocklane-cli: " << error.description() << Qt::endl;
        return kRefused;
    }
    // The usage text shows the DBFILE form, even when a server was given.
    err << "usage: " << StocktakeUsage(QStringLiteral("DBFILE"));
    return kRefused;
}

QString StocktakeUsage(const QString &database)
{
    // Each line after the first begins with seven spaces, lining up under the caller's "usage: "
    // prefix.
    const QString head = QStringLiteral("stocklane-cli stocktake ");
    return head + QStringLiteral("start ") + database +
           QStringLiteral(" --location PATH [--with-sub] [--category PATH]\n       ") + head +
           QStringLiteral("count ") + database + QStringLiteral(" N FILE.csv\n       ") + head +
           QStringLiteral("review ") + database + QStringLiteral(" N [--csv]\n       ") + head +
           QStringLiteral("apply ") + database + QStringLiteral(" N [--uncounted-zero]\n       ") + head +
           QStringLiteral("list ") + database + QStringLiteral(" [--csv]\n");
}
