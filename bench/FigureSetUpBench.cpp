/*
 * Times, over several runs, how long the program takes to set up the stock figures on a database
 * copy that has none, against the plain aggregate statements for the same figures. Each run makes
 * a new stripped copy and reads the aggregates on a raw connection with the set-up's page cache.
 * It then times opening and closing a SqliteConnection on the copy, and checks through Inspect
 * that the figures came out Sound. The two medians go to WithinRatioRow with a ratio of 3.0, and
 * the copy is removed at the end.
 */
#include "FigureSetUpBench.h"

#include "RawSqlite.h"

#include "data/SqliteConnection.h"
#include "data/StockFigures.h"

#include <QElapsedTimer>
#include <QFile>

#include <stdexcept>
#include <vector>

namespace {

// A copy of the file as the program wrote it before the figures were kept:
// the objects of the stock script dropped.
QString OlderCopy(const QString &source, const QString &folder)
{
    const QString copy = folder + QStringLiteral("/older.db");
    // QFile::copy refuses to overwrite an existing file, so the copy left by the previous run must
    // go first.
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        throw std::runtime_error("cannot copy the database");
    // The copy may keep a read-only mode from the source, and it has to be written to.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    RawDatabase raw(Text(copy));
    raw.execute("PRAGMA foreign_keys=OFF");
    // The drop statements are collected first and run only after the reading statement's scope has
    // closed, because SQLite refuses to drop a table while a statement is still pending.
    std::vector<std::string> drops;
    {
        // A false comparison sorts as 0 before a true one, so triggers, views and indexes are
        // dropped before the tables they depend on.
        RawStatement objects(raw, "SELECT type, name FROM sqlite_master WHERE (type IN ('trigger', 'view') "
                                  "AND sql LIKE '%Stock%') OR name IN ('StockTotal', 'StockOnLocation', "
                                  "'StockState', 'MaterialAction_ItemTo', 'MaterialAction_ItemFrom') "
                                  "ORDER BY type = 'table'");
        while (objects.step()) {
            drops.push_back(std::string("DROP ") +
                            reinterpret_cast<const char *>(sqlite3_column_text(objects.handle(), 0)) + " \"" +
                            reinterpret_cast<const char *>(sqlite3_column_text(objects.handle(), 1)) + "\"");
        }
    }
    for (const std::string &drop : drops)
        raw.execute(drop);
    // Compacts the file after the drops.
    raw.execute("VACUUM");
    return copy;
}

} // namespace

BenchRow FigureSetUpRow(const QString &source, const QString &folder, int runs)
{
    std::vector<double> setUps;
    std::vector<double> aggregates;
    qint64 movements = 0;
    for (int run = 0; run < runs; ++run) {
        // A new copy for every run, because the timed open below changes the file.
        const QString copy = OlderCopy(source, folder);
        {
            RawDatabase raw(Text(copy));
            movements = raw.scalar("SELECT count(*) FROM MaterialAction");
            // A negative cache_size is in KiB, so the aggregates read with the same cache the
            // set-up uses.
            raw.execute("PRAGMA cache_size = -" + std::to_string(StockFigures::SetUpCacheKiB()));
            QElapsedTimer timer;
            timer.start();
            ReadEveryValue(raw, Text(StockFigures::ComputedTotalsSql()));
            ReadEveryValue(raw, Text(StockFigures::ComputedOnLocationSql()));
            aggregates.push_back(timer.nsecsElapsed() / 1e6);
        }
        QElapsedTimer timer;
        timer.start();
        {
            // The scope closes the connection before the timer is read, so closing is part of the
            // timed set-up.
            SqliteConnection opened(copy);
        }
        setUps.push_back(timer.nsecsElapsed() / 1e6);
        {
            // A separate connection opened with StockUpkeep::Leave checks the result; anything
            // other than Sound ends the benchmark with an exception.
            SqliteConnection check(copy, SqliteConnection::StockUpkeep::Leave);
            if (StockFigures::Inspect(check) != StockFigures::Upkeep::Sound)
                throw std::runtime_error("the set-up left the figures unsound");
        }
    }
    QFile::remove(folder + QStringLiteral("/older.db"));
    return WithinRatioRow(
        QStringLiteral("first open of a file without stock figures: the set-up (limit: the aggregate "
                       "statements of the same figures)"),
        movements, MedianPair{Median(setUps), Median(aggregates)}, 3.0);
}
