/*
 * Benchmarks SQLite engine settings and the single-row statements behind the program's editors and
 * dialogs. MeasurePageCache opens one database file three times: with default settings, with a
 * sized page cache, and with that cache plus memory mapping. It times each statement on one setup
 * against the next. MeasureSingleRowStatements times the program's RecordSet path against raw
 * SQLite, first preparing the raw statement on every run and then keeping one prepared. Rows kept
 * only for comparison carry no target, so they never appear as misses.
 */
#include "EngineSettingsBench.h"

#include "RawSqlite.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/SqlDialect.h"
#include "data/SqliteConnection.h"
#include "inventory/ItemQueries.h"
#include "inventory/StockQueries.h"

#include <QFileInfo>

std::vector<BenchRow> MeasurePageCache(const QString &databasePath, int runs,
                                       const QList<NamedStatement> &statements)
{
    // The cache size is derived from the file's size and the machine's physical memory, and the
    // memory map covers the same number of bytes.
    const qint64 kib = PageCacheKib(QFileInfo(databasePath).size(), PhysicalMemoryBytes());
    const qint64 mapBytes = kib * 1024;
    RawDatabase standard(Text(databasePath));
    RawDatabase sized(Text(databasePath));
    sized.setPageCacheKib(kib);
    RawDatabase mapped(Text(databasePath));
    mapped.setPageCacheKib(kib);
    mapped.setMemoryMapBytes(mapBytes);

    std::vector<BenchRow> rows;
    for (const NamedStatement &statement : statements) {
        // Each statement is translated once, before any timing, so translation is not part of a
        // measured run.
        const std::string sql = Text(TranslateSql(statement.sql));
        // One untimed read on the default connection supplies the row count shown in the table.
        const qint64 count = ReadEveryValue(standard, sql).rows;
        BenchRow cache = WithinRatioRow(
            QStringLiteral("page cache %1 MB (limit: the default 2 MB), %2")
                .arg(kib / 1024)
                .arg(statement.operation),
            count,
            MedianPairMs(
                runs, [&] { ReadEveryValue(sized, sql); }, [&] { ReadEveryValue(standard, sql); }));
        // A settings comparison is for information only, so the target is cleared and the row
        // shows no verdict.
        cache.target = BenchRow::Target::None;
        rows.push_back(cache);
        BenchRow map = WithinRatioRow(
            QStringLiteral("memory-mapped reads of %1 MB (limit: the sized cache alone), %2")
                .arg(mapBytes / 1048576)
                .arg(statement.operation),
            count,
            MedianPairMs(
                runs, [&] { ReadEveryValue(mapped, sql); }, [&] { ReadEveryValue(sized, sql); }));
        map.target = BenchRow::Target::None;
        rows.push_back(map);
    }
    return rows;
}

std::vector<BenchRow> MeasureSingleRowStatements(RawDatabase &raw, int runs,
                                                 const SingleRowSubjects &subjects)
{
    const QString item = QString::number(subjects.item);
    const QList<NamedStatement> statements{
        {QStringLiteral("item editor, the item's row, item %1").arg(item), ItemSql(subjects.item)},
        {QStringLiteral("item editor, on hand in total, item %1").arg(item), OnHandTotalSql(subjects.item)},
        {QStringLiteral("movement dialog, a new movement's empty row"), kNewMovementSql},
        // The text the dialog opens a stored movement with.
        {QStringLiteral("movement dialog, movement %1").arg(subjects.movement),
         QStringLiteral("select * from MaterialAction where PKey=") + QString::number(subjects.movement)},
        {QStringLiteral("movement dialog, on hand of item %1 at location %2")
             .arg(item)
             .arg(subjects.location),
         OnLocationQuantitySql(subjects.item, subjects.location)},
    };
    std::vector<BenchRow> rows;
    for (const NamedStatement &statement : statements) {
        const std::string sql = Text(TranslateSql(statement.sql));
        qint64 count = 0;
        const MedianPair times = MedianPairMs(
            runs,
            [&] {
                RecordSet records;
                OpenOrFail(records, statement.sql);
                count = records.recordCount();
            },
            [&] { ReadEveryValue(raw, sql); });
        // The default ratio target of 1.3 applies here.
        rows.push_back(WithinRatioRow(statement.operation, count, times));
        // The raw statement is prepared once, outside the timing, so its preparation does not fall
        // inside the measured runs of the reference row.
        RawStatement kept(raw, sql);
        BenchRow reference =
            WithinRatioRow(QStringLiteral("(reference) the same beside a raw statement kept prepared"), count,
                           MedianPairMs(
                               runs,
                               [&] {
                                   RecordSet records;
                                   OpenOrFail(records, statement.sql);
                               },
                               [&] { ReadEveryValue(kept); }));
        reference.target = BenchRow::Target::None;
        rows.push_back(reference);
    }
    return rows;
}
