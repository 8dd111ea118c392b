// stocklane-bench-stocktake: a stocktake of the location with most items,
// its review against the review's statement run straight on SQLite, and its
// apply against a plain loop inserting as many movements in one transaction.
//
//   stocklane-bench-stocktake DATABASE [--runs N]
//
// The database is copied into a fresh folder first; the original is never
// written.

#include "BenchTable.h"
#include "RawSqlite.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/SqlDialect.h"
#include "data/SqliteConnection.h"
#include "stocktake/Stocktake.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

double ElapsedMs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A new stocktake of the location with every line counted one more than its
// figure, so that applying it writes one receiving per line.
StocktakeNumber CountedStocktake(RawDatabase &raw, qint32 location)
{
    StocktakeScope scope;
    scope.location = location;
    const StocktakeNumber number = Stocktakes::Start(scope);
    raw.execute(Text(QStringLiteral("update StocktakeLine set Counted = Expected + 1 where StocktakeKey = %1")
                         .arg(number)));
    return number;
}

// The same number of movements as a stocktake's apply writes, inserted by a
// plain prepared statement in one transaction.
void InsertMovements(RawDatabase &raw, StocktakeNumber number)
{
    RawStatement lines(
        raw, Text(QStringLiteral("select StocktakeLine.MaterialKey, StocktakeLine.Location, "
                                 "Material.Cost from StocktakeLine LEFT JOIN Material ON "
                                 "Material.PKey = StocktakeLine.MaterialKey where StocktakeKey = %1")
                      .arg(number)));
    const std::string date = Text(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    raw.execute("BEGIN IMMEDIATE");
    RawStatement insert(
        raw, "insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, Company, "
             "FromLocation, ToLocation, Rent, DateBack) values (?, 0, ?, 1, ?, 0, 0, ?, 0, ?)");
    while (lines.step()) {
        insert.bind(1, static_cast<std::int64_t>(sqlite3_column_int64(lines.handle(), 0)));
        insert.bind(2, date);
        insert.bind(3, sqlite3_column_double(lines.handle(), 2));
        insert.bind(4, static_cast<std::int64_t>(sqlite3_column_int64(lines.handle(), 1)));
        insert.bind(5, date);
        insert.run();
    }
    lines.reset();
    raw.execute("COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int runs = 5;
    if (arguments.size() == 4 && arguments[2] == QLatin1String("--runs"))
        runs = arguments[3].toInt();
    else if (arguments.size() != 2)
        return Fail(QStringLiteral("usage: stocklane-bench-stocktake DATABASE [--runs N]"));
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("stocktake.mdb"));
    if (!QFile::copy(arguments[1], copy))
        return Fail(QStringLiteral("cannot copy %1 into %2").arg(arguments[1], folder.path()));
    qputenv("STOCKLANE_HOME", QFile::encodeName(folder.path()));
    CurrentUser.LoggedIn = true;
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), copy, {}, {}, {}));

    try {
        // The program's first connection sets its tables up in the copy.
        CloseDatabaseConnections();
        {
            SqliteConnection setUp(copy);
        }
        RawDatabase raw(Text(copy));
        raw.setPageCacheKib(PageCacheKib(QFileInfo(copy).size(), PhysicalMemoryBytes()));
        const qint32 location = static_cast<qint32>(
            raw.scalar("select Location from StockOnLocation where abs(Quantity) > 0.000000001 "
                       "group by Location order by count(*) desc limit 1"));

        std::vector<BenchRow> rows;
        QElapsedTimer timer;
        timer.start();
        const StocktakeNumber reviewed = CountedStocktake(raw, location);
        BenchRow start;
        start.operation = QStringLiteral("(reference) stocktake start of location %1").arg(location);
        start.programMs = ElapsedMs(timer);
        const qint64 lineCount = Stocktakes::Lines(reviewed).size();
        start.rows = lineCount;
        rows.push_back(start);

        const std::string review = Text(TranslateSql(Stocktakes::LinesStatement(reviewed)));
        const MedianPair reviewTimes = MedianPairMs(
            runs, [&] { Stocktakes::Lines(reviewed); }, [&] { ReadEveryValue(raw, review); });
        rows.push_back(
            WithinRatioRow(QStringLiteral("stocktake review (every line counted)"), lineCount, reviewTimes));

        // Each run applies a stocktake of its own (the first one reviewed
        // above), beside the plain loop on another stocktake's lines.
        std::vector<double> applyMs;
        std::vector<double> loopMs;
        qint64 written = 0;
        for (int run = 0; run < runs; ++run) {
            const StocktakeNumber number = run == 0 ? reviewed : CountedStocktake(raw, location);
            timer.restart();
            written = Stocktakes::Apply(number, UncountedLines::LeaveOut);
            applyMs.push_back(ElapsedMs(timer));
            const StocktakeNumber other = CountedStocktake(raw, location);
            timer.restart();
            InsertMovements(raw, other);
            loopMs.push_back(ElapsedMs(timer));
            Stocktakes::Apply(other, UncountedLines::LeaveOut); // closed for the next start
        }
        rows.push_back(WithinRatioRow(QStringLiteral("stocktake apply: one receiving per line, lines kept"),
                                      written, {Median(applyMs), Median(loopMs)}, 2.0));
        Print(FormatTable(rows));
        bool met = true;
        for (const BenchRow &row : rows)
            met = met && (row.target == BenchRow::Target::None || row.meetsTarget());
        return met ? 0 : 1;
    } catch (const std::exception &error) {
        return Fail(QString::fromUtf8(error.what()));
    }
}
