#include "StockFigures.h"

#include "DataError.h"
#include "SqliteConnection.h"
#include "StockScript.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace StockFigures {

namespace {

std::function<void(const QString &)> &NoticeFunction()
{
    static std::function<void(const QString &)> notice = [](const QString &message) {
        qWarning().noquote() << message;
    };
    return notice;
}

struct SchemaObject
{
    QString type; // table, index, trigger, view
    QString name;
};

// The objects the script creates, in its order, read from their CREATE lines.
const std::vector<SchemaObject> &ScriptObjects()
{
    static const std::vector<SchemaObject> objects = [] {
        std::vector<SchemaObject> found;
        static const QRegularExpression create(
            QStringLiteral(R"(^CREATE\s+(TABLE|INDEX|TRIGGER|VIEW)\s+(\w+))"),
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        auto it = create.globalMatch(QString::fromUtf8(StockScriptText()));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            found.push_back({match.captured(1).toLower(), match.captured(2)});
        }
        return found;
    }();
    return objects;
}

// The version the script writes into StockState.
qint64 ScriptVersion()
{
    static const qint64 version = [] {
        static const QRegularExpression insert(
            QStringLiteral(R"(INSERT INTO StockState \(Id, Version, Movements\) VALUES \(1, (\d+), 0\))"));
        return insert.match(QString::fromUtf8(StockScriptText())).captured(1).toLongLong();
    }();
    return version;
}

// Objects of earlier designs that the current one replaces.
const QStringList &ObsoleteIndexes()
{
    static const QStringList names = {QStringLiteral("MaterialAction_Material")};
    return names;
}

QString Quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString NameList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) +
                      QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

qint64 Scalar(SqliteConnection &connection, const QString &sql)
{
    SqliteStatement statement(connection.handle(), sql);
    return statement.step() ? sqlite3_column_int64(statement.handle(), 0) : 0;
}

// type and name of every object of the file named in names.
std::vector<SchemaObject> PresentObjects(SqliteConnection &connection, const QStringList &names)
{
    std::vector<SchemaObject> present;
    SqliteStatement statement(connection.handle(),
                              QStringLiteral("SELECT type, name FROM sqlite_master WHERE name IN (") +
                                  NameList(names) + QLatin1Char(')'));
    while (statement.step()) {
        present.push_back(
            {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 0))),
             QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 1)))});
    }
    return present;
}

QStringList ScriptObjectNames()
{
    QStringList names;
    for (const SchemaObject &object : ScriptObjects())
        names << object.name;
    return names;
}

// The figures as summing the movements gives them, one row per item (key,
// number of non-null terms, their sum) and per item and location (key,
// location, sum). The triggers of stock.sql keep the same arithmetic.
const QString kComputedTotals =
    QStringLiteral("SELECT MaterialKey, count(Term) AS Counted, total(Term) AS Total "
                   "FROM (SELECT MaterialKey, CASE WHEN TypeAct = 2 THEN 0.0 ELSE Quantity END AS Term "
                   "FROM MaterialAction WHERE MaterialKey = CAST(MaterialKey AS INTEGER)) GROUP BY MaterialKey");
const QString kComputedOnLocation = QStringLiteral(
    "SELECT MaterialKey, Location, total(Qty) AS Quantity FROM ("
    "SELECT MaterialKey, ToLocation AS Location, Quantity AS Qty FROM MaterialAction "
    "WHERE MaterialKey = CAST(MaterialKey AS INTEGER) AND ToLocation = CAST(ToLocation AS INTEGER) AND ToLocation <> 0 "
    "UNION ALL "
    "SELECT MaterialKey, FromLocation, CASE WHEN TypeAct = 2 THEN -Quantity ELSE Quantity END "
    "FROM MaterialAction "
    "WHERE MaterialKey = CAST(MaterialKey AS INTEGER) AND FromLocation = CAST(FromLocation AS INTEGER) AND FromLocation <> 0) "
    "GROUP BY MaterialKey, Location");

SetUpProgress *&InstalledProgress()
{
    static SetUpProgress *progress = nullptr;
    return progress;
}

// The steps of a set-up with their share of its time and the engine's
// progress calls they make per movement, as measured on 2,000,000
// movements; the calls within a step move the bar along it. The script's
// share is its two index builds over the movements.
struct Step
{
    double share;
    double callsPerMovement;
};
enum StepIndex { DropOld, Script, Totals, OnLocation, Indexes, StepCount };
constexpr Step kSteps[StepCount] = {
    {0.01, 0.001}, {0.78, 0.006}, {0.05, 0.005}, {0.11, 0.0075}, {0.05, 0.002},
};
constexpr int kProgressTotal = 1000;
constexpr int kInstructionsPerCall = 4096;

// Reports progress from the engine's progress handler during one set-up and
// turns a cancel into an interrupt of the running statement.
class ProgressTracker
{
public:
    ProgressTracker(SqliteConnection &connection, SetUpProgress *progress, qint64 movements)
        : m_connection(connection), m_progress(progress), m_movements(std::max<qint64>(movements, 1))
    {
        if (!m_progress)
            return;
        m_progress->started(connection.path());
        m_sinceReport.start();
        sqlite3_progress_handler(connection.handle(), kInstructionsPerCall, &ProgressTracker::Called, this);
        report();
    }
    ~ProgressTracker()
    {
        if (!m_progress)
            return;
        sqlite3_progress_handler(m_connection.handle(), 0, nullptr, nullptr);
        m_progress->finished();
    }
    ProgressTracker(const ProgressTracker &) = delete;
    ProgressTracker &operator=(const ProgressTracker &) = delete;

    void enter(StepIndex step)
    {
        m_step = step;
        m_calls = 0;
        if (m_progress)
            report();
        throwIfCancelled();
    }
    // The set-up is done: the bar at its end.
    void complete()
    {
        if (m_progress)
            m_progress->advanced(kProgressTotal, kProgressTotal);
    }
    void throwIfCancelled() const
    {
        if (m_cancelled)
            throw SetUpCancelled(QStringLiteral("cancelled"));
    }

private:
    static int Called(void *self) { return static_cast<ProgressTracker *>(self)->called(); }

    int called()
    {
        ++m_calls;
        // A repaint per call would cost more than the work; about 20 a second.
        if (m_sinceReport.elapsed() >= 50)
            report();
        return m_cancelled ? 1 : 0;
    }

    void report()
    {
        if (m_cancelled)
            return;
        m_sinceReport.restart();
        double done = 0;
        for (int i = 0; i < m_step; ++i)
            done += kSteps[i].share;
        const double expected = kSteps[m_step].callsPerMovement * double(m_movements);
        done += kSteps[m_step].share * std::min(0.95, double(m_calls) / std::max(expected, 1.0));
        if (!m_progress->advanced(int(done * kProgressTotal), kProgressTotal))
            m_cancelled = true;
    }

    SqliteConnection &m_connection;
    SetUpProgress *m_progress;
    qint64 m_movements;
    StepIndex m_step = DropOld;
    qint64 m_calls = 0;
    bool m_cancelled = false;
    QElapsedTimer m_sinceReport;
};

// Runs one statement of the set-up; an interrupt from a cancel becomes
// SetUpCancelled.
void Execute(SqliteConnection &connection, ProgressTracker &tracker, const QString &sql)
{
    try {
        connection.execute(sql);
    } catch (const DataError &) {
        tracker.throwIfCancelled();
        throw;
    }
}

void ExecuteScript(SqliteConnection &connection, ProgressTracker &tracker, const char *script)
{
    char *error = nullptr;
    if (sqlite3_exec(connection.handle(), script, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : SqliteErrorText(connection.handle());
        sqlite3_free(error);
        tracker.throwIfCancelled();
        throw DataError(message);
    }
}

// An index by name and the statement that creates it.
struct IndexStatement
{
    QString name;
    QString sql; // the CREATE INDEX statement
};

// The indexes of the figure tables but the key the fill of StockOnLocation
// upserts into, read after the script made them.
std::vector<IndexStatement> DeferredFigureIndexes(SqliteConnection &connection)
{
    std::vector<IndexStatement> indexes;
    SqliteStatement statement(connection.handle(),
                              QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                             "sql IS NOT NULL AND tbl_name IN ('StockTotal', 'StockOnLocation') "
                                             "AND name <> 'StockOnLocation_Key'"));
    while (statement.step()) {
        indexes.push_back(
            {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 0))),
             QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 1)))});
    }
    return indexes;
}

// Inside a write transaction: replaces every object of the script and fills
// the tables.
void RebuildInTransaction(SqliteConnection &connection, ProgressTracker &tracker)
{
    QStringList names = ScriptObjectNames();
    names << ObsoleteIndexes();
    std::vector<SchemaObject> present = PresentObjects(connection, names);
    // Triggers and views first, tables last (a table takes its own indexes
    // and triggers with it).
    const QStringList order = {QStringLiteral("trigger"), QStringLiteral("view"), QStringLiteral("index"),
                               QStringLiteral("table")};
    tracker.enter(DropOld);
    for (const QString &type : order) {
        for (const SchemaObject &object : present) {
            if (object.type == type)
                Execute(connection, tracker,
                        QStringLiteral("DROP %1 IF EXISTS %2").arg(type.toUpper(), Quoted(object.name)));
        }
    }
    tracker.enter(Script);
    ExecuteScript(connection, tracker, StockScriptText());
    // The figure tables are filled without their indexes but the key the
    // fill upserts into (in its order); the others are then built from
    // sorted rows: inserting into an index whose order is not the fill's
    // (by location) touches a page at random per row.
    const std::vector<IndexStatement> deferred = DeferredFigureIndexes(connection);
    for (const IndexStatement &index : deferred)
        Execute(connection, tracker, QStringLiteral("DROP INDEX %1").arg(Quoted(index.name)));
    tracker.enter(Totals);
    Execute(connection, tracker,
            QStringLiteral("INSERT INTO StockTotal (MaterialKey, Counted, Total) ") + kComputedTotals);
    tracker.enter(OnLocation);
    // The sums into and out of each location in two passes over the
    // movement indexes the script built, each already in the order of its
    // GROUP BY: no sort of all the terms as one statement would need.
    Execute(connection, tracker,
            QStringLiteral("INSERT INTO StockOnLocation (MaterialKey, Location, Quantity) "
                           "SELECT MaterialKey, ToLocation, total(Quantity) FROM MaterialAction "
                           "WHERE MaterialKey = CAST(MaterialKey AS INTEGER) "
                           "AND ToLocation = CAST(ToLocation AS INTEGER) AND ToLocation <> 0 "
                           "GROUP BY MaterialKey, ToLocation"));
    Execute(connection, tracker,
            QStringLiteral("INSERT INTO StockOnLocation (MaterialKey, Location, Quantity) "
                           "SELECT MaterialKey, FromLocation, "
                           "total(CASE WHEN TypeAct = 2 THEN -Quantity ELSE Quantity END) FROM MaterialAction "
                           "WHERE MaterialKey = CAST(MaterialKey AS INTEGER) "
                           "AND FromLocation = CAST(FromLocation AS INTEGER) AND FromLocation <> 0 "
                           "GROUP BY MaterialKey, FromLocation "
                           "ON CONFLICT (MaterialKey, Location) DO UPDATE SET Quantity = Quantity + excluded.Quantity"));
    tracker.enter(Indexes);
    for (const IndexStatement &index : deferred)
        Execute(connection, tracker, index.sql);
    Execute(connection, tracker,
            QStringLiteral("UPDATE StockState SET Movements = (SELECT count(*) FROM MaterialAction)"));
    tracker.throwIfCancelled();
}

void Rollback(SqliteConnection &connection)
{
    if (sqlite3_get_autocommit(connection.handle()) == 0)
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// Runs a set-up or rebuild in one write transaction with the set-up's page
// cache, reporting progress; on any failure (a cancel included) the
// transaction is rolled back. rebuild says, once the lock is held, whether
// there is still something to do.
// Set-ups running on this thread: the progress shown during one handles
// events, and a command started from them must not open the file again.
thread_local int t_setUpsRunning = 0;

template <typename RebuildWhen>
void RunSetUp(SqliteConnection &connection, RebuildWhen rebuild)
{
    if (t_setUpsRunning > 0)
        throw DataError(QStringLiteral("the stock figures of a file are being set up; try again when that is done"));
    ++t_setUpsRunning;
    const auto leave = qScopeGuard([] { --t_setUpsRunning; });
    const qint64 cacheBefore = Scalar(connection, QStringLiteral("PRAGMA cache_size"));
    const auto restoreCache = qScopeGuard([&] {
        const QByteArray pragma = "PRAGMA cache_size = " + QByteArray::number(cacheBefore);
        sqlite3_exec(connection.handle(), pragma.constData(), nullptr, nullptr, nullptr);
    });
    connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(SetUpCacheKiB()));
    try {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        if (!rebuild()) {
            connection.execute(QStringLiteral("COMMIT"));
            return;
        }
        ProgressTracker tracker(connection, InstalledProgress(),
                                Scalar(connection, QStringLiteral("SELECT max(rowid) FROM MaterialAction")));
        RebuildInTransaction(connection, tracker);
        connection.execute(QStringLiteral("COMMIT"));
        tracker.complete();
    } catch (const DataError &) {
        Rollback(connection);
        throw;
    }
}

bool SameFigure(double stored, double computed)
{
    return std::fabs(stored - computed) <= 1e-9 * std::max(1.0, std::fabs(computed));
}

QString Number(double value)
{
    return QString::number(value, 'g', 15);
}

QString NullableNumber(sqlite3_stmt *statement, int column)
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL
               ? QStringLiteral("none")
               : Number(sqlite3_column_double(statement, column));
}

} // namespace

Upkeep Inspect(SqliteConnection &connection, QString *reason)
{
    QString found;
    const auto result = [&](Upkeep upkeep) {
        if (reason)
            *reason = found;
        return upkeep;
    };
    if (Scalar(connection,
               QStringLiteral(
                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'MaterialAction'")) ==
        0)
        return result(Upkeep::NotApplicable);

    const std::vector<SchemaObject> present = PresentObjects(connection, ScriptObjectNames());
    QSet<QString> presentKeys;
    for (const SchemaObject &object : present)
        presentKeys.insert(object.type + QLatin1Char(' ') + object.name.toLower());
    QStringList missing;
    for (const SchemaObject &object : ScriptObjects()) {
        if (!presentKeys.contains(object.type + QLatin1Char(' ') + object.name.toLower()))
            missing << object.name;
    }
    if (missing.contains(QStringLiteral("StockState"))) {
        found = QStringLiteral("no stock figures yet");
        return result(Upkeep::Missing);
    }

    SqliteStatement state(connection.handle(),
                          QStringLiteral("SELECT Version, Movements FROM StockState WHERE Id = 1"));
    if (!state.step()) {
        found = QStringLiteral("the bookkeeping row is missing");
        return result(Upkeep::Damaged);
    }
    const qint64 version = sqlite3_column_int64(state.handle(), 0);
    const qint64 counted = sqlite3_column_int64(state.handle(), 1);
    if (version != ScriptVersion()) {
        found = QStringLiteral("stock figures of version %1, not %2").arg(version).arg(ScriptVersion());
        return result(Upkeep::Missing);
    }
    if (!missing.isEmpty()) {
        found = QStringLiteral("missing: ") + missing.join(QStringLiteral(", "));
        return result(Upkeep::Damaged);
    }
    const qint64 movements = Scalar(connection, QStringLiteral("SELECT count(*) FROM MaterialAction"));
    if (movements != counted) {
        found =
            QStringLiteral("%1 movements in the file, %2 counted in the figures").arg(movements).arg(counted);
        return result(Upkeep::Damaged);
    }
    return result(Upkeep::Sound);
}

void EnsureSound(SqliteConnection &connection)
{
    QString reason;
    Upkeep upkeep = Inspect(connection, &reason);
    if (upkeep == Upkeep::Sound || upkeep == Upkeep::NotApplicable)
        return;
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
        const bool noBookkeeping =
            PresentObjects(connection, {QStringLiteral("StockState"), QStringLiteral("StockTotal"),
                                        QStringLiteral("StockOnLocation")})
                .empty();
        if (noBookkeeping)
            return; // an older file: its stored queries still sum the movements
        throw DataError(
            QStringLiteral("The stock figures of '%1' do not agree with its movements (%2) and the "
                           "file is read-only, so they cannot be rebuilt.")
                .arg(connection.path(), reason));
    }
    try {
        RunSetUp(connection, [&] {
            // Another program may have set the figures up while this one waited.
            upkeep = Inspect(connection, &reason);
            return upkeep == Upkeep::Missing || upkeep == Upkeep::Damaged;
        });
    } catch (const SetUpCancelled &) {
        throw SetUpCancelled(
            QStringLiteral("Setting up the stock figures of '%1' was cancelled. The file was left as it was; "
                           "they are set up when it is next opened.")
                .arg(connection.path()));
    } catch (const DataError &error) {
        throw DataError(QStringLiteral("The stock figures of '%1' could not be set up from its movements: %2")
                            .arg(connection.path(), error.description()));
    }
    if (upkeep == Upkeep::Damaged) {
        NoticeFunction()(
            QStringLiteral("The stock figures of '%1' did not agree with its movements (%2). They "
                           "were rebuilt from the movements.")
                .arg(connection.path(), reason));
    }
}

void Rebuild(SqliteConnection &connection)
{
    RunSetUp(connection, [] { return true; });
}

const QString &ComputedTotalsSql()
{
    return kComputedTotals;
}

const QString &ComputedOnLocationSql()
{
    return kComputedOnLocation;
}

void setSetUpProgress(SetUpProgress *progress)
{
    InstalledProgress() = progress;
}

int SetUpCacheKiB()
{
    // The engine's default. A larger cache makes the sorts of the index
    // builds slower, not faster: the engine then sorts one long list in
    // memory instead of small runs that it merges (measured on 2,000,000
    // movements: 1.5x the time at 256 MiB).
    return 2000;
}
CheckReport Check(SqliteConnection &connection)
{
    CheckReport report;
    report.upkeep = Inspect(connection, &report.reason);
    if (report.upkeep == Upkeep::NotApplicable)
        return report;
    if (!PresentObjects(connection, {QStringLiteral("StockTotal")}).empty()) {
        SqliteStatement totals(
            connection.handle(),
            QStringLiteral(
                "SELECT coalesce(c.MaterialKey, s.MaterialKey), "
                "CASE WHEN c.Counted > 0 THEN c.Total END, CASE WHEN s.Counted > 0 THEN s.Total END "
                "FROM (") +
                kComputedTotals +
                QStringLiteral(
                    ") AS c FULL JOIN StockTotal AS s ON s.MaterialKey = c.MaterialKey ORDER BY 1"));
        while (totals.step()) {
            sqlite3_stmt *row = totals.handle();
            ++report.items;
            const bool computedNull = sqlite3_column_type(row, 1) == SQLITE_NULL;
            const bool storedNull = sqlite3_column_type(row, 2) == SQLITE_NULL;
            if (computedNull && storedNull)
                continue;
            if (computedNull != storedNull ||
                !SameFigure(sqlite3_column_double(row, 2), sqlite3_column_double(row, 1))) {
                report.differences << QStringLiteral("item %1: total %2 kept, %3 from the movements")
                                          .arg(sqlite3_column_int64(row, 0))
                                          .arg(NullableNumber(row, 2), NullableNumber(row, 1));
            }
        }
    }
    if (!PresentObjects(connection, {QStringLiteral("StockOnLocation")}).empty()) {
        SqliteStatement locations(
            connection.handle(),
            QStringLiteral("SELECT coalesce(c.MaterialKey, s.MaterialKey), coalesce(c.Location, s.Location), "
                           "coalesce(c.Quantity, 0.0), coalesce(s.Quantity, 0.0) FROM (") +
                kComputedOnLocation +
                QStringLiteral(") AS c FULL JOIN StockOnLocation AS s "
                               "ON s.MaterialKey = c.MaterialKey AND s.Location = c.Location ORDER BY 1, 2"));
        while (locations.step()) {
            sqlite3_stmt *row = locations.handle();
            ++report.itemLocations;
            const double computed = sqlite3_column_double(row, 2);
            const double stored = sqlite3_column_double(row, 3);
            if (!SameFigure(stored, computed)) {
                report.differences << QStringLiteral("item %1 at location %2: %3 kept, %4 from the movements")
                                          .arg(sqlite3_column_int64(row, 0))
                                          .arg(sqlite3_column_int64(row, 1))
                                          .arg(Number(stored), Number(computed));
            }
        }
    }
    return report;
}

void setNoticeFunction(std::function<void(const QString &message)> notice)
{
    NoticeFunction() = std::move(notice);
}

} // namespace StockFigures
