#pragma once

#include "DataError.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class SqliteConnection;

// The stock figures that triggers on MaterialAction keep in StockTotal (per
// item) and StockOnLocation (per item and location), with StockState holding
// the bookkeeping's version and the number of movements it has seen. The
// tables, triggers and the views that read them come from schema/stock.sql.
namespace StockFigures {

// What a quick look at a file finds (no figure is recomputed).
enum class Upkeep {
    NotApplicable, // no MaterialAction table: not a stock database
    Sound,         // every object there, this version, the movement count agrees
    Missing,       // no bookkeeping, or one of an older version: set up quietly
    Damaged,       // bookkeeping there but incomplete or out of step with the movements
};

// Reads sqlite_master, StockState and count(*) of MaterialAction. The reason
// says what was found wrong (empty when sound).
Upkeep Inspect(SqliteConnection &connection, QString *reason = nullptr);

// Runs on every connection the program opens: when Inspect finds the
// bookkeeping missing or damaged, it takes the write lock, looks again and
// rebuilds (drops the objects, runs the script, fills the tables from the
// movements) in one transaction. A rebuild of a damaged bookkeeping is
// reported through the notice function. A read-only file that needs a
// rebuild is left alone when it has no bookkeeping at all (its own stored
// queries still sum the movements); otherwise DataError is thrown, so no
// figure is ever read from stale tables. Throws DataError on failure.
void EnsureSound(SqliteConnection &connection);

// Drops and recreates the bookkeeping and fills it from the movements, in
// one transaction of its own. Throws DataError.
void Rebuild(SqliteConnection &connection);

// Every figure recomputed from the movements and compared with the tables.
struct CheckReport
{
    Upkeep upkeep = Upkeep::NotApplicable;
    QString reason;           // what Inspect found wrong
    qint64 items = 0;         // items with a figure, computed or stored
    qint64 itemLocations = 0; // item-location pairs compared
    QStringList differences;  // one line per figure that differs
    bool clean() const { return upkeep == Upkeep::Sound && differences.isEmpty(); }
};
CheckReport Check(SqliteConnection &connection);

// How a rebuild of damaged figures is told to the user; the default writes
// a warning to the log. The shell shows a message.
void setNoticeFunction(std::function<void(const QString &message)> notice);

// Told how a set-up or rebuild goes: on a large file filling the figures from
// the movements takes a while. Called on the thread that opens the file,
// from inside the engine's work, so an implementation must not use the
// database.
class SetUpProgress
{
public:
    virtual ~SetUpProgress() = default;
    virtual void started(const QString &path) = 0;
    // done out of total; false cancels: the transaction is rolled back, the
    // file stays as it was and the set-up throws SetUpCancelled.
    virtual bool advanced(int done, int total) = 0;
    // After the set-up, whether it finished, failed or was cancelled.
    virtual void finished() = 0;
};

// Installs the progress shown during set-ups (not owned); nullptr shows none.
void setSetUpProgress(SetUpProgress *progress);

// A set-up the user cancelled; the file was left as it was.
class SetUpCancelled : public DataError
{
public:
    using DataError::DataError;
};

// The figures as summing the movements gives them: per item (MaterialKey,
// Counted, Total) and per item and location (MaterialKey, Location,
// Quantity). A set-up fills the tables with the same arithmetic.
const QString &ComputedTotalsSql();
const QString &ComputedOnLocationSql();

// The engine's page cache (in KiB) a set-up runs with, whatever the
// connection had: the size its sorts run fastest with.
int SetUpCacheKiB();

} // namespace StockFigures
