// stocklane-bench: times the program's own data operations on a database and,
// beside each, the same work done straight on the SQLite C API.
//
//   stocklane-bench DATABASE [--runs N] [--save-runs N]
//
// The database is copied into a fresh program folder first, so the saves
// never change the original.

#include "BenchTable.h"
#include "EngineSettingsBench.h"
#include "FigureSetUpBench.h"
#include "ListWindowBench.h"
#include "ProgramQueries.h"
#include "ProgramStatements.h"
#include "RawSqlite.h"
#include "ResidentMemory.h"
#include "WholeStockBench.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/MemoryReuse.h"
#include "data/RecordFunctions.h"
#include "data/RecordSet.h"
#include "data/SqlDialect.h"
#include "data/SqliteConnection.h"
#include "inventory/StockQueries.h"
#include "lists/ColumnTable.h"
#include "lists/ListQueries.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Builds the one-line machine description printed above the tables; a missing /proc file leaves
// "unknown CPU" or 0 GB.
QString MachineDescription()
{
    QString cpu;
    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuInfo.open(QIODevice::ReadOnly)) {
        // Only the first "model name" line is used, so a machine with many cores still gives one
        // CPU name.
        for (const QByteArray &line : cpuInfo.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    qint64 memoryKb = 0;
    QFile memInfo(QStringLiteral("/proc/meminfo"));
    if (memInfo.open(QIODevice::ReadOnly))
        memoryKb = memInfo.readLine().simplified().split(' ').value(1).toLongLong();
    return QStringLiteral("%1, %2 cores, %3 GB RAM, %4, SQLite %5")
        .arg(cpu.isEmpty() ? QStringLiteral("unknown CPU") : cpu)
        .arg(QThread::idealThreadCount())
        .arg(memoryKb / 1024.0 / 1024.0, 0, 'f', 0)
        .arg(QSysInfo::prettyProductName(), QString::fromLatin1(sqlite3_libversion()));
}

// The rows that the benchmark looks at: the busiest item and location, the
// category with most items, an item name to search for.
struct Subjects
{
    // Item key with the most MaterialAction rows, with its row count next to it.
    qint32 busiestItem = 0;
    qint64 busiestItemMovements = 0;
    // Location most often named as either end of a movement, with that count.
    qint32 busiestLocation = 0;
    qint64 busiestLocationMovements = 0;
    // Non-root category holding the most items.
    qint32 category = 0;
    qint64 items = 0;
    qint64 movements = 0;
    qint64 locations = 0;
    qint64 categories = 0;
    // Material name used by the find row; stays empty when no name qualifies.
    QString nameToFind;
};

// Picks the subjects with direct SQL on the C API connection; on an empty table the matching
// fields stay 0.
Subjects FindSubjects(RawDatabase &raw)
{
    Subjects s;
    RawStatement item(raw, "select MaterialKey, count(*) from MaterialAction group by MaterialKey "
                           "order by 2 desc limit 1");
    if (item.step()) {
        s.busiestItem = static_cast<qint32>(sqlite3_column_int64(item.handle(), 0));
        s.busiestItemMovements = sqlite3_column_int64(item.handle(), 1);
    }
    // union all counts a movement between two locations once for each end; 0 stands for no
    // location and is left out.
    RawStatement location(raw,
                          "select Location, count(*) from (select ToLocation as Location from MaterialAction "
                          "where ToLocation <> 0 union all select FromLocation from MaterialAction where "
                          "FromLocation <> 0) group by Location order by 2 desc limit 1");
    if (location.step()) {
        s.busiestLocation = static_cast<qint32>(sqlite3_column_int64(location.handle(), 0));
        s.busiestLocationMovements = sqlite3_column_int64(location.handle(), 1);
    }
    // Categories=0 is the root of the category tree, so it is excluded here.
    s.category = static_cast<qint32>(raw.scalar("select Categories from Material where Categories <> 0 "
                                                "group by Categories order by count(*) desc limit 1"));
    s.items = raw.scalar("select count(*) from Material");
    s.movements = raw.scalar("select count(*) from MaterialAction");
    s.locations = raw.scalar("select count(*) from Location");
    s.categories = raw.scalar("select count(*) from MaterialGroup");
    // Find criteria quote text with apostrophes: take a name without one,
    // near the end of the fetched order.
    RawStatement name(raw, "select MaterialName from Material where MaterialName not like '%''%' "
                           "order by PKey desc limit 1");
    if (name.step())
        s.nameToFind =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(name.handle(), 0)));
    return s;
}

// Holds the C API connection, the subjects and the rows collected so far; each measure method
// appends to m_rows, and table() formats whatever has been appended. measureListQuery (also called
// by measureQueries) must run before measureInMemoryWork or measureListWindow, because they read
// m_listQueryMs as their limit.
class Benchmark
{
public:
    Benchmark(const QString &databasePath, int runs, int saveRuns)
        : m_raw(Text(databasePath)), m_runs(runs), m_saveRuns(saveRuns), m_databasePath(databasePath)
    {
        // The limits read with the page cache the program's connection takes.
        m_raw.setPageCacheKib(PageCacheKib(QFileInfo(databasePath).size(), PhysicalMemoryBytes()));
        // Subjects are picked after the page cache is set, on the same connection the limit rows
        // later read with.
        m_subjects = FindSubjects(m_raw);
        // Two column sets: the item list's columns and the location view's columns.
        LoadMaterialColumns(m_itemColumns, false);
        LoadMaterialColumns(m_locationColumns, true);
    }

    const Subjects &subjects() const { return m_subjects; }

    // Memory first, while the process is still small.
    // First the resident growth of a cold first load, as the user meets it:
    // it includes the page cache that the kept idle connection fills. Then
    // the heap bytes the held list itself takes, on a second load after the
    // caches are warm.
    void measureItemListMemory()
    {
        // Same list query as the list query rows, so the memory figures belong to the list being
        // timed.
        const QString sql = QueryStringMaterial(m_itemColumns).query;
        {
            RecordSet warm; // opens the idle connection outside the measurement
            OpenOrFail(warm, QStringLiteral("select PKey from Material where PKey=1"));
        }
        // Resident size is read in kB, so the differences below are divided by 1024 to give MB.
        const qint64 before = ResidentMemory::currentKb();
        // When the peak cannot be reset, peakKb is the process's peak so far and the report says
        // so.
        const bool peakReset = ResidentMemory::resetPeak();
        auto list = std::make_unique<RecordSet>();
        OpenOrFail(*list, sql);
        const qint64 peak = ResidentMemory::peakKb();
        const qint64 held = ResidentMemory::currentKb();
        const int rows = list->recordCount();
        const int fields = list->fieldCount();
        // Freed before the heap measurement so that load starts from the allocator's own baseline.
        list.reset();

        const qint64 heapBefore = ResidentMemory::heapInUseBytes();
        list = std::make_unique<RecordSet>();
        OpenOrFail(*list, sql);
        // Difference of heap bytes in use across the second open: what the held list adds with the
        // caches already filled.
        const qint64 heapHeld = ResidentMemory::heapInUseBytes() - heapBefore;

        // Value bytes come from reading the same query on the C API: text as UTF-8 byte counts, 8
        // bytes per number, 0 for null.
        const RawReadResult values = ReadEveryValue(m_raw, Text(TranslateSql(sql)));
        const double valueMb = values.valueBytes / 1048576.0;
        const double heldMb = (held - before) / 1024.0;
        const double peakMb = (peak - before) / 1024.0;
        const double heapMb = heapHeld / 1048576.0;
        // For example, values of 40.0 MB and a heap of 100.0 MB give 2.50× and "ok"; 130.0 MB
        // would give 3.25× and "**miss**".
        m_memoryReport =
            QStringLiteral(
                "Item list held in a RecordSet: %1 rows × %2 fields; values %3 MB (UTF-8 text bytes, "
                "8 bytes per number, nulls 0).\n"
                "- heap held by the RecordSet (warm second load): %4 MB = %5× the values "
                "(target < 3×: %6)\n"
                "- resident growth of the cold first load, while held: %7 MB = %8×; peak during that "
                "load %9 MB = %10×%11 (both include the page cache of the kept idle connection)")
                .arg(rows)
                .arg(fields)
                .arg(valueMb, 0, 'f', 1)
                .arg(heapMb, 0, 'f', 1)
                .arg(heapMb / valueMb, 0, 'f', 2)
                .arg(heapMb / valueMb < 3.0 ? QStringLiteral("ok") : QStringLiteral("**miss**"))
                .arg(heldMb, 0, 'f', 1)
                .arg(heldMb / valueMb, 0, 'f', 2)
                .arg(peakMb, 0, 'f', 1)
                .arg(peakMb / valueMb, 0, 'f', 2)
                .arg(peakReset ? QString() : QStringLiteral(" (peak not resettable: process peak)"));
    }

    void measureListQuery()
    {
        // Kept as the limit of the in-memory sort and find rows and handed to the list window
        // rows.
        m_listQueryMs = queryRow(QStringLiteral("item list, all items"),
                                 QueryStringMaterial(m_itemColumns).query, SortRuns());
    }

    void measureQueries()
    {
        // Node loads are the base query with a where clause added; a category node is " where
        // Categories=<id>".
        const QString base = QueryStringMaterial(m_itemColumns).query;
        measureListQuery();
        itemListAgainstRowsRow();
        // Reference rows have no limit of their own; they put the program query next to the same
        // result worked out from the raw movements.
        queryRow(QStringLiteral("(reference) the same list computed from the movements"),
                 ProgramQueries::ItemListFromMovementsSql());
        queryRow(QStringLiteral("item list, root of the category tree"),
                 base + QStringLiteral(" where Categories=0"));
        queryRow(QStringLiteral("item list, category node %1").arg(m_subjects.category),
                 base + QStringLiteral(" where Categories=") + QString::number(m_subjects.category));
        const QString locationView =
            QueryStringMaterialLocation(m_locationColumns, m_subjects.busiestLocation).query;
        queryRow(LocationViewOperation(m_subjects.busiestLocation, m_subjects.busiestLocationMovements),
                 locationView);
        queryRow(QStringLiteral("(reference) the same view summing the location's movements"),
                 ProgramQueries::LocationViewFromMovementsSql(locationView, m_subjects.busiestLocation));
        // One row per statement the item editor sends for the busiest item.
        for (const NamedStatement &statement :
             ItemEditorStatements(m_subjects.busiestItem, m_subjects.busiestItemMovements))
            queryRow(statement.operation, statement.sql);
        onLocationRow();
        queryRow(
            QStringLiteral("(reference) the same statement summing the location's movements"),
            ProgramQueries::OnLocationFromMovementsSql(m_subjects.busiestItem, m_subjects.busiestLocation));
    }

    // "All items" and the subtrees of Include subgroups.
    void measureWholeStock()
    {
        WholeStockSubjects subjects;
        subjects.largestCategory = m_subjects.category;
        subjects.busiestLocation = m_subjects.busiestLocation;
        // Rows are moved, not copied, into this benchmark's table.
        for (BenchRow &row : MeasureWholeStock(m_raw, m_runs, subjects))
            m_rows.push_back(std::move(row));
    }

    void measureInMemoryWork()
    {
        RecordSet list;
        OpenOrFail(list, QueryStringMaterial(m_itemColumns).query);
        // Each sort is timed on the same list held in memory, so the second sort starts from the
        // first one's order.
        for (const QString &clause : {QStringLiteral("MaterialName"), QStringLiteral("SumQuantity")}) {
            BenchRow row;
            row.operation = QStringLiteral("sort the item list by %1 (limit: the list query)").arg(clause);
            row.rows = list.recordCount();
            row.programMs = MedianMs(SortRuns(), [&] { list.sort(clause); });
            row.limitMs = m_listQueryMs;
            // Target is below 10% of the list query's median.
            row.target = BenchRow::Target::BelowRatio;
            row.targetRatio = 0.10;
            m_rows.push_back(row);
        }
        // The name was chosen without an apostrophe, so wrapping it in single quotes gives a valid
        // criterion.
        const QString criterion =
            QStringLiteral("MaterialName='") + m_subjects.nameToFind + QLatin1Char('\'');
        BenchRow row;
        row.operation = QStringLiteral("find a row by name in the sorted list (limit: the list query)");
        row.rows = list.recordCount();
        row.programMs = MedianMs(m_runs, [&] {
            // Rewinding before each find makes every run search from the first row.
            list.moveFirst();
            // Not finding the chosen name stops the whole benchmark through the exception.
            if (!list.find(criterion))
                throw std::runtime_error("find did not find " + Text(m_subjects.nameToFind));
        });
        row.limitMs = m_listQueryMs;
        row.target = BenchRow::Target::BelowRatio;
        row.targetRatio = 0.10;
        m_rows.push_back(row);
    }

    void measureListWindow()
    {
        ListWindowSubjects subjects;
        subjects.largestCategory = m_subjects.category;
        subjects.busiestLocation = m_subjects.busiestLocation;
        // The list window rows are measured against the list query median, so measureListQuery
        // must have run first.
        subjects.listQueryMs = m_listQueryMs;
        for (const BenchRow &row : MeasureListWindow(m_raw, m_runs, subjects))
            m_rows.push_back(row);
    }

    void measureEngineSettings()
    {
        const QString base = QueryStringMaterial(m_itemColumns).query;
        // Three lookups: a category node, the busiest location's view and the first item editor
        // statement.
        const QList<NamedStatement> lookups{
            {QStringLiteral("item list, category node %1").arg(m_subjects.category),
             base + QStringLiteral(" where Categories=") + QString::number(m_subjects.category)},
            {LocationViewOperation(m_subjects.busiestLocation, m_subjects.busiestLocationMovements),
             QueryStringMaterialLocation(m_locationColumns, m_subjects.busiestLocation).query},
            ItemEditorStatements(m_subjects.busiestItem, m_subjects.busiestItemMovements).first()};
        // Page cache rows start from the database path instead of the open connection.
        for (BenchRow &row : MeasurePageCache(m_databasePath, m_runs, lookups))
            m_rows.push_back(std::move(row));
        SingleRowSubjects single;
        single.item = m_subjects.busiestItem;
        single.location = m_subjects.busiestLocation;
        // Newest movement key, used as the single movement to look up.
        single.movement = static_cast<qint32>(m_raw.scalar("select max(PKey) from MaterialAction"));
        for (BenchRow &row : MeasureSingleRowStatements(m_raw, m_runs, single))
            m_rows.push_back(std::move(row));
    }

    void measureTreeOrder()
    {
        // Counts come from FindSubjects and only label the rows; they are not re-counted here.
        treeOrderRow(QStringLiteral("Location"), m_subjects.locations);
        treeOrderRow(QStringLiteral("MaterialGroup"), m_subjects.categories);
    }

    void measureSaves()
    {
        batchSaveRow();
        singleSaveRows();
    }

    QString table() const { return FormatTable(m_rows); }
    const QString &memoryReport() const { return m_memoryReport; }

private:
    // The sorts and the list query they are held against: at least 7 runs.
    int SortRuns() const { return std::max(m_runs, 7); }

    // Returns the program's median in ms after adding a row that holds it against the C API read
    // of the same SQL.
    double queryRow(const QString &operation, const QString &sql, int runs = 0)
    {
        qint64 rows = 0;
        {
            RecordSet records;
            OpenOrFail(records, sql);
            rows = records.recordCount();
        }
        const std::string translated = Text(TranslateSql(sql));
        const MedianPair times = MedianPairMs(
            runs > 0 ? runs : m_runs,
            [&] {
                RecordSet records;
                OpenOrFail(records, sql);
            },
            [&] { ReadEveryValue(m_raw, translated); });
        m_rows.push_back(WithinRatioRow(operation, rows, times));
        return times.first;
    }

    // The item list against reading the same item rows without any on-hand
    // figure: what the figure adds to the list.
    void itemListAgainstRowsRow()
    {
        // Same items without the on-hand figure, from MaterialList; 3.0 is the ratio passed for
        // the full list against it.
        const QString rowsOnly = QStringLiteral("select PKey , MaterialName, MUnit, Cost from MaterialList ");
        qint64 rows = 0;
        const MedianPair times = MedianPairMs(
            m_runs,
            [&] {
                RecordSet records;
                OpenOrFail(records, QueryStringMaterial(m_itemColumns).query);
                // Each program run sets the count, so the row label shows the item list's row
                // count.
                rows = records.recordCount();
            },
            [&] {
                RecordSet records;
                OpenOrFail(records, rowsOnly);
            });
        m_rows.push_back(WithinRatioRow(
            QStringLiteral("item list, all items (limit: the same rows without the on-hand figure)"), rows,
            times, 3.0));
    }

    void onLocationRow()
    {
        const qint32 item = m_subjects.busiestItem;
        const qint32 location = m_subjects.busiestLocation;
        // C API side reads the SQL the program function sends for the same item and location.
        const std::string translated = Text(TranslateSql(OnLocationQuantitySql(item, location)));
        const MedianPair times = MedianPairMs(
            m_runs, [&] { OnLocationQuantity(item, location); }, [&] { ReadEveryValue(m_raw, translated); });
        m_rows.push_back(
            WithinRatioRow(QStringLiteral("OnLocationQuantity(busiest item %1, busiest location %2)")
                               .arg(item)
                               .arg(location),
                           1, times));
    }

    // The program's tree order against the engine computing the same order
    // (parents first, siblings by name, names indented) in one recursive query.
    void treeOrderRow(const QString &table, qint64 count)
    {
        BenchRow row;
        row.operation =
            QStringLiteral("HierarchyOrder over %1 (select * + order; limit: recursive query)").arg(table);
        row.rows = count;
        // Parents come before their children because each path extends its parent's path with
        // char(1) and a name. Indentation is depth+1 spaces from a ten-space string, then '-':
        // depth 2 gives three spaces and "-Name", and a depth of 10 or more stays at ten spaces.
        const std::string sql =
            "WITH RECURSIVE tree(GroupID, GroupName, Parent, path, depth) AS ("
            " SELECT GroupID, GroupName, Parent, GroupName, 0 FROM " +
            Text(table) +
            " WHERE Parent = 0"
            " UNION ALL SELECT g.GroupID, g.GroupName, g.Parent, t.path || char(1) || g.GroupName, t.depth + "
            "1"
            " FROM " +
            Text(table) +
            " AS g JOIN tree AS t ON g.Parent = t.GroupID)"
            " SELECT GroupID, CASE WHEN depth = 0 THEN GroupName"
            " ELSE substr('          ', 1, depth + 1) || '-' || GroupName END, Parent, path"
            " FROM tree ORDER BY path COLLATE NOCASE";
        const MedianPair times = MedianPairMs(
            m_runs,
            [&] {
                RecordSet groups;
                // Program side reads the whole table and orders it in memory, so both the read and
                // the ordering are in its time.
                OpenOrFail(groups, QStringLiteral("select * from ") + table);
                HierarchyOrder(groups, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                               QStringLiteral("Parent"), QStringLiteral("Ierarch"));
            },
            [&] { ReadEveryValue(m_raw, sql); });
        row.programMs = times.first;
        row.limitMs = times.second;
        m_rows.push_back(row);
    }

    // The columns the movement dialog writes for a receiving.
    void fillMovement(RecordSet &records, int n) const
    {
        // A fixed timestamp, the same text kRawInsert writes, so both sides insert equal rows.
        const QDateTime now = QDateTime(QDate(2024, 12, 31), QTime(12, 0));
        records.setValue(QStringLiteral("MaterialKey"), m_subjects.busiestItem);
        records.setValue(QStringLiteral("TypeAct"), 0);
        records.setValue(QStringLiteral("DateAct"), now);
        // Quantity cycles through 1 to 5 with n.
        records.setValue(QStringLiteral("Quantity"), 1.0 + n % 5);
        records.setValue(QStringLiteral("Price"), 2.5);
        records.setValue(QStringLiteral("Company"), 1);
        records.setValue(QStringLiteral("FromLocation"), 0);
        records.setValue(QStringLiteral("ToLocation"), m_subjects.busiestLocation);
        records.setValue(QStringLiteral("Rent"), 0);
        records.setValue(QStringLiteral("DateBack"), now);
    }

    // Parameters 1, 2 and 3 are MaterialKey, Quantity and ToLocation; the other columns are
    // literals matching fillMovement.
    static constexpr const char *kRawInsert =
        "insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, Company, FromLocation, "
        "ToLocation, Rent, DateBack) values (?, 0, '2024-12-31 12:00:00', ?, 2.5, 1, 0, ?, 0, '2024-12-31 "
        "12:00:00')";

    void bindMovement(RawStatement &insert, int n) const
    {
        // Same values as fillMovement, so each raw row matches the program's row for the same n.
        insert.bind(1, static_cast<std::int64_t>(m_subjects.busiestItem));
        insert.bind(2, 1.0 + n % 5);
        insert.bind(3, static_cast<std::int64_t>(m_subjects.busiestLocation));
    }

    void batchSaveRow()
    {
        // Each run adds kBatch rows to the copy, so later runs insert into a larger MaterialAction
        // table.
        constexpr int kBatch = 10000;
        BenchRow row;
        row.operation =
            QStringLiteral("SaveChanges of %1 new movements in one batch (fill + save)").arg(kBatch);
        row.rows = kBatch;
        const MedianPair times = MedianPairMs(
            m_saveRuns,
            [&] {
                RecordSet records;
                OpenOrFail(records, kNewMovementSql);
                for (int n = 0; n < kBatch; ++n) {
                    records.addNew();
                    fillMovement(records, n);
                }
                // One SaveChanges writes all the rows added since the open.
                SaveChanges(records);
            },
            [&] {
                // One transaction around the whole batch on the C API side.
                m_raw.execute("BEGIN");
                RawStatement insert(m_raw, kRawInsert);
                for (int n = 0; n < kBatch; ++n) {
                    bindMovement(insert, n);
                    insert.run();
                }
                m_raw.execute("COMMIT");
            });
        row.programMs = times.first;
        row.limitMs = times.second;
        m_rows.push_back(row);

        // For reading the row above: the part of it spent filling the rows in
        // memory, before SaveChanges writes them.
        BenchRow fill;
        fill.operation = QStringLiteral("(reference) of which filling %1 new rows in memory").arg(kBatch);
        fill.rows = kBatch;
        // Same fill as in the row above without SaveChanges, so the difference between the two is
        // the time of the write itself.
        fill.programMs = MedianMs(m_saveRuns, [&] {
            RecordSet records;
            OpenOrFail(records, kNewMovementSql);
            for (int n = 0; n < kBatch; ++n) {
                records.addNew();
                fillMovement(records, n);
            }
        });
        // Set against the C API batch time so both rows read against the same limit.
        fill.limitMs = row.limitMs;
        m_rows.push_back(fill);
    }

    void singleSaveRows()
    {
        constexpr int kSaves = 1000;
        // Translated once outside the timed runs and shared by both C API variants.
        const std::string select = Text(TranslateSql(kNewMovementSql));
        // The limit: the same select and one-row transaction on a connection
        // that stays open.
        const MedianPair times = MedianPairMs(
            m_saveRuns,
            [&] {
                for (int n = 0; n < kSaves; ++n) {
                    // A new RecordSet for each save: one query open, one row added and saved per
                    // movement.
                    RecordSet records;
                    OpenOrFail(records, kNewMovementSql);
                    records.addNew();
                    fillMovement(records, n);
                    SaveChanges(records);
                }
            },
            [&] {
                for (int n = 0; n < kSaves; ++n)
                    rawSingleSave(m_raw, select, n);
            });
        m_rows.push_back(WithinRatioRow(
            QStringLiteral("%1 single-movement saves, each OpenQuery + SaveChanges").arg(kSaves), kSaves,
            times));

        // For reading the row above: what opening a connection per save costs.
        BenchRow reopen;
        reopen.operation = QStringLiteral("(reference) the same on the C API with a new connection per save");
        reopen.rows = kSaves;
        reopen.programMs = MedianMs(m_saveRuns, [&] {
            for (int n = 0; n < kSaves; ++n) {
                // Opens the main database's file again on every save and closes it when db goes
                // out of scope.
                RawDatabase db(sqlite3_db_filename(m_raw.handle(), "main"));
                rawSingleSave(db, select, n);
            }
        });
        // Limit stays the kept-connection time, so the row shows what reopening adds to it.
        reopen.limitMs = times.second;
        m_rows.push_back(reopen);
    }

    void rawSingleSave(RawDatabase &db, const std::string &select, int n) const
    {
        // The select is read in full before each insert, as the program opens its query before
        // saving.
        ReadEveryValue(db, select);
        db.execute("BEGIN");
        RawStatement insert(db, kRawInsert);
        bindMovement(insert, n);
        insert.run();
        db.execute("COMMIT");
    }

    // Declared first so it is opened before the constructor body sets its page cache and finds the
    // subjects.
    RawDatabase m_raw;
    int m_runs;
    int m_saveRuns;
    QString m_databasePath;
    Subjects m_subjects;
    ColumnTable m_itemColumns;
    ColumnTable m_locationColumns;
    std::vector<BenchRow> m_rows;
    double m_listQueryMs = 0;
    QString m_memoryReport;
};

// A program folder with a settings file like a user's, so the data layer
// reads what it reads in real use.
// The set-up of the stock figures alone: the row of FigureSetUpRow.
int MeasureFigureSetUpOnly(const QString &source, const QString &folder, int runs)
{
    // Errors thrown by the measurement are printed and turned into exit code 1, as in main.
    try {
        Print(QStringLiteral("Machine: %1").arg(MachineDescription()));
        Print(QStringLiteral("Medians of %1 runs; %2\n")
                  .arg(runs)
                  .arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
        Print(FormatTable({FigureSetUpRow(source, folder, runs)}));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stocklane-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

// If the settings file cannot be opened, nothing is written and no error is given.
void PrepareProgramFolder(const QString &folder, const QString &database)
{
    QFile settings(QDir(folder).filePath(QStringLiteral("stocklan.ini")));
    if (settings.open(QIODevice::WriteOnly)) {
        QTextStream out(&settings);
        // CRLF line ends throughout; the Database key points at the copied file.
        out << "[ProjectMain]\r\nDatabase=" << database << "\r\nWeb=0\r\nMainTop=0\r\nMainLeft=0\r\n"
            << "MainHeight=7000\r\nMainWidth=10000\r\nWindowState=2\r\n[Main_Font]\r\nFontName=DejaVu "
               "Sans\r\n"
            << "FontSize=9\r\n[MaterialList]\r\nTreeView=1\r\nMaterialGroup=gr1\r\n";
    }
}

// The size of the pages a database file uses (free pages not counted).
double UsedMegabytes(const QString &path)
{
    RawDatabase db(Text(path));
    // For example, 2000 pages with 100 free at 4096 bytes each give 1900 × 4096 / 1048576 = 7.4
    // MB.
    const std::int64_t pages = db.scalar("PRAGMA page_count") - db.scalar("PRAGMA freelist_count");
    return static_cast<double>(pages * db.scalar("PRAGMA page_size")) / 1048576.0;
}

int Usage()
{
    std::fputs("usage: stocklane-bench DATABASE [--runs N] [--save-runs N]"
               " [--only list-window|whole-stock|engine-settings|figure-set-up]\n",
               stderr);
    // Exit code 2 marks bad arguments, apart from the code 1 used for failures while running.
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The list window rows build the window offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Called before QApplication is created and before any database work.
    KeepFreedMemoryForReuse();
    QApplication application(argc, argv);
    // Skips the program name; the first remaining argument is the database.
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return Usage();
    const QString source = arguments.takeFirst();
    int runs = 5;
    int saveRuns = 3;
    // The list window rows alone (with the list query they compare with),
    // for measuring work on the window.
    bool listWindowOnly = false;
    bool wholeStockOnly = false;
    bool engineSettingsOnly = false; // the page cache and single-row statement rows alone
    bool figureSetUpOnly = false;
    // Options come in pairs; a single word left over fails the check after the loop.
    while (arguments.size() >= 2) {
        const QString option = arguments.takeFirst();
        const QString text = arguments.takeFirst();
        // A text that is not a number gives 0, which --runs and --save-runs refuse.
        const int value = text.toInt();
        if (option == QLatin1String("--only") && text == QLatin1String("list-window"))
            listWindowOnly = true;
        else if (option == QLatin1String("--only") && text == QLatin1String("whole-stock"))
            wholeStockOnly = true;
        else if (option == QLatin1String("--only") && text == QLatin1String("engine-settings"))
            engineSettingsOnly = true;
        else if (option == QLatin1String("--only") && text == QLatin1String("figure-set-up"))
            figureSetUpOnly = true;
        else if (option == QLatin1String("--runs") && value > 0)
            runs = value;
        else if (option == QLatin1String("--save-runs") && value > 0)
            saveRuns = value;
        else
            return Usage();
    }
    // Also catches a leftover lone word and a source file that does not exist.
    if (!arguments.isEmpty() || !QFile::exists(source))
        return Usage();

    // The temporary folder and the copy in it are removed when home goes out of scope at the end
    // of main.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // The data layer is pointed at the temporary folder as its program folder.
    qputenv("STOCKLANE_HOME", home.path().toLocal8Bit());
    const QString database = home.filePath(QStringLiteral("stocklan.mdb"));
    if (!QFile::copy(source, database)) {
        std::fputs("stocklane-bench: cannot copy the database\n", stderr);
        return 1;
    }
    // Makes the copy readable and writable by its owner, whatever permissions it was copied with,
    // so the saves can write to it.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    PrepareProgramFolder(home.path(), database);
    SetConnectionString(
        BuildConnectionString(QStringLiteral("1"), database, QString(), QString(), QString()));
    CurrentUser.LoggedIn = true;

    // Checked before the other --only flags, so it wins over them; it skips the first-open timing
    // and the Benchmark altogether.
    if (figureSetUpOnly)
        return MeasureFigureSetUpOnly(source, home.path(), runs);

    try {
        // A file made before the stock figures were kept gets them on its
        // first open; time that and what it adds to the file.
        const double sizeBefore = UsedMegabytes(database);
        QElapsedTimer setUp;
        setUp.start();
        {
            RecordSet first;
            OpenOrFail(first, QStringLiteral("select PKey from Material where PKey=1"));
        }
        // Covers the data layer's first open together with any stock figure set-up it does.
        const qint64 setUpMs = setUp.elapsed();
        const double sizeAfter = UsedMegabytes(database);

        // Built after the first open, so its subjects and limits see the file as set up.
        Benchmark benchmark(database, runs, saveRuns);
        const Subjects &s = benchmark.subjects();
        Print(QStringLiteral("Database %1: %2 items, %3 movements, %4 locations, %5 categories")
                  .arg(QFileInfo(source).fileName())
                  .arg(s.items)
                  .arg(s.movements)
                  .arg(s.locations)
                  .arg(s.categories));
        Print(QStringLiteral("Machine: %1").arg(MachineDescription()));
        Print(QStringLiteral("First open (stock figures set up from the movements when the file has none): "
                             "%1 ms; pages in use %2 MB before, %3 MB after")
                  .arg(setUpMs)
                  .arg(sizeBefore, 0, 'f', 1)
                  .arg(sizeAfter, 0, 'f', 1));
        Print(
            QStringLiteral("Medians of %1 runs (saves: %2 runs), program and limit measured in alternation, "
                           "each after one unmeasured run; %3\n")
                .arg(runs)
                .arg(saveRuns)
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
        // Only one branch runs: engine settings come before list window, and list window before
        // whole stock, when more than one --only is given. Each runs measureListQuery first for
        // its limit.
        if (engineSettingsOnly) {
            benchmark.measureListQuery();
            benchmark.measureEngineSettings();
            Print(benchmark.table());
        } else if (listWindowOnly) {
            benchmark.measureListQuery();
            benchmark.measureListWindow();
            Print(benchmark.table());
        } else if (wholeStockOnly) {
            benchmark.measureListQuery();
            benchmark.measureWholeStock();
            Print(benchmark.table());
        } else {
            // Memory runs first while the process is still small; the saves run last because they
            // add rows to the copy.
            benchmark.measureItemListMemory();
            benchmark.measureQueries();
            benchmark.measureWholeStock();
            benchmark.measureInMemoryWork();
            benchmark.measureListWindow();
            benchmark.measureEngineSettings();
            benchmark.measureTreeOrder();
            benchmark.measureSaves();
            Print(benchmark.table());
            Print(QString());
            // The figure set-up row starts from the original source file again.
            Print(FormatTable({FigureSetUpRow(source, home.path(), runs)}));
            Print(QString());
            Print(benchmark.memoryReport());
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stocklane-bench: %s\n", error.what());
        return 1;
    }
    // Reached only on success; the error path returns before it.
    CloseDatabaseConnections();
    return 0;
}
