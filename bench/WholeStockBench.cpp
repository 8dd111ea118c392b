/*
 * Times the item list's whole-stock node loads ("All items", a category subtree, a location
 * subtree and "Below minimum") against the same statements read straight through the C API. For
 * each node, NodeLoadOf builds the list window's tree, collects the subtree's group ids and turns
 * them into the list query text. MeasureWholeStock then runs each query both ways through
 * MedianPairMs and turns the medians into BenchRows. The "Below minimum" node needs rows in
 * ItemMinimum, so that table is filled before its load is built. The first row compares the "All
 * items" load with and without reading the below-minimum keys.
 */
#include "WholeStockBench.h"

#include "ProgramStatements.h"
#include "RawSqlite.h"

#include "data/RecordSet.h"
#include "data/SqlDialect.h"
#include "lists/ColumnTable.h"
#include "data/Values.h"
#include "lists/ListKinds.h"
#include "lists/ListQueries.h"
#include "lists/ListTree.h"
#include "lists/ListViews.h"

#include <QElapsedTimer>
#include <QSet>

namespace {

// The top-level group above a group (the group itself when it is one).
qint32 TopGroupOf(RawDatabase &raw, const QString &table, qint32 group)
{
    // Walks up the Parent links; for example group 7 with Parent 3, and 3 with Parent 0, returns
    // 3.
    qint32 current = group;
    // The cap of 100 steps ends the walk even if the Parent links form a loop, returning the group
    // it reached last.
    for (int step = 0; step < 100; ++step) {
        const qint64 parent = raw.scalar(
            Text(QStringLiteral("select Parent from %1 where GroupID=%2").arg(table).arg(current)));
        if (parent <= 0)
            return current;
        current = static_cast<qint32>(parent);
    }
    return current;
}

// One node load to time: its row label, the list query text and what collecting the subtree cost.
struct NodeLoad
{
    QString operation;
    QString sql;
    // Count of subtree group ids; stays 0 when subgroups are not included, and then no reference
    // row is written for the load.
    qint64 groups = 0;
    double collectMs = 0; // collecting the subtree's ids from the tree
};

// The list query a node load of the item list sends for the node.
NodeLoad NodeLoadOf(const QString &treeSource, const QString &caption, const QString &nodeKey,
                    bool includeSubgroups)
{
    const ListKind *items = ListKindOf(QStringLiteral("Material"));
    // Location trees get the location column set, every other source the plain item columns.
    ColumnTable columns;
    LoadMaterialColumns(columns, treeSource == QLatin1String("Location"));
    ListTree tree;
    // A fresh tree per call, so each load pays for its own collection from a newly built tree.
    tree.BuildTree(treeSource, caption, 0);
    NodeSubtree subtree;
    subtree.include = includeSubgroups;
    NodeLoad load;
    QElapsedTimer collect;
    // Only groupIdsUnder falls inside the timer; building the tree and the query is left out.
    collect.start();
    if (includeSubgroups)
        subtree.groupIds = tree.groupIdsUnder(nodeKey);
    load.collectMs = static_cast<double>(collect.nsecsElapsed()) / 1e6;
    load.groups = subtree.groupIds.size();
    const NodeQuery query =
        NodeQueryOf(*items, treeSource, nodeKey, QString(), columns, items->baseQuery(columns), subtree);
    load.sql = ListQueryText(query, QString());
    return load;
}

} // namespace

std::vector<BenchRow> MeasureWholeStock(RawDatabase &raw, int runs, const WholeStockSubjects &subjects)
{
    // Subtrees are taken from the top-level group, so they span as much of the tree as the
    // subject's branch allows.
    const qint32 topCategory = TopGroupOf(raw, QStringLiteral("MaterialGroup"), subjects.largestCategory);
    const qint32 topLocation = TopGroupOf(raw, QStringLiteral("Location"), subjects.busiestLocation);

    std::vector<NodeLoad> loads;
    NodeLoad all = NodeLoadOf(QStringLiteral("MaterialGroup"), QStringLiteral("Item Categories"),
                              kAllItemsNodeKey, false);
    all.operation = QStringLiteral("whole stock: All items");
    loads.push_back(all);
    // Node keys for tree groups are "gr" followed by the group id, e.g. "gr12".
    NodeLoad category = NodeLoadOf(QStringLiteral("MaterialGroup"), QStringLiteral("Item Categories"),
                                   QStringLiteral("gr") + QString::number(topCategory), true);
    category.operation = QStringLiteral("whole stock: category %1 with its subgroups (%2 categories)")
                             .arg(topCategory)
                             .arg(category.groups);
    loads.push_back(category);
    NodeLoad location = NodeLoadOf(QStringLiteral("Location"), QStringLiteral("Items by Locations"),
                                   QStringLiteral("gr") + QString::number(topLocation), true);
    location.operation =
        QStringLiteral("whole stock: location %1 with its subgroups (%2 locations, busiest %3 among them)")
            .arg(topLocation)
            .arg(location.groups)
            .arg(subjects.busiestLocation);
    loads.push_back(location);
    // A minimum on every tenth item, when the copy has none yet, so that about
    // a quarter of them are below it.
    if (raw.scalar("select count(*) from ItemMinimum") == 0)
        raw.execute(
            "insert into ItemMinimum (MatKey, Minimum) select PKey, 50 from Material where PKey % 10 = 0");
    NodeLoad below = NodeLoadOf(QStringLiteral("MaterialGroup"), QStringLiteral("Item Categories"),
                                kBelowMinimumNodeKey, false);
    below.operation = QStringLiteral("whole stock: Below minimum (a minimum on every tenth item)");
    loads.push_back(below);

    std::vector<BenchRow> rows;
    // The warning colour's cost in a node load: the "All items" load with the
    // read of the keys below their minimum that marks the rows, against the
    // same load without it (rows are checked against the keys as they are
    // painted, a screenful at a time).
    {
        // The "All items" load is the first pushed, so front() is its query.
        const QString &allSql = loads.front().sql;
        qint64 marked = 0;
        const MedianPair times = MedianPairMs(
            runs,
            [&] {
                RecordSet records;
                OpenOrFail(records, allSql);
                RecordSet keys;
                OpenOrFail(keys, BelowMinimumKeysQuery());
                QSet<qint32> belowKeys;
                for (keys.moveFirst(); !keys.eof(); keys.moveNext())
                    belowKeys.insert(ToLong(keys.value(0)));
                // Set on every run; the row label shows the count from the last one.
                marked = belowKeys.size();
            },
            [&] {
                RecordSet records;
                OpenOrFail(records, allSql);
            });
        // -1 as the row count; 1.1 is the ratio passed for the marked load against the plain one.
        rows.push_back(WithinRatioRow(
            QStringLiteral("whole stock: All items with the below-minimum marking (%1 marked), against without")
                .arg(marked),
            -1, times, 1.1));
    }
    for (const NodeLoad &load : loads) {
        qint64 count = 0;
        {
            // One unmeasured open gives the row count for the label, kept apart from the timed
            // runs.
            RecordSet records;
            OpenOrFail(records, load.sql);
            count = records.recordCount();
        }
        // The C API side reads the statement in its translated SQL form, the form the SQLite
        // engine runs.
        const std::string translated = Text(TranslateSql(load.sql));
        const MedianPair times = MedianPairMs(
            runs,
            [&] {
                RecordSet records;
                OpenOrFail(records, load.sql);
            },
            [&] { ReadEveryValue(raw, translated); });
        rows.push_back(WithinRatioRow(load.operation, count, times));
        // Only the two subtree loads can have groups; "All items" and "Below minimum" were built
        // without subgroups.
        if (load.groups > 0) {
            BenchRow collect;
            collect.operation =
                QStringLiteral("(reference) of which collecting the %1 ids from the tree").arg(load.groups);
            collect.programMs = load.collectMs;
            // The collection time is set against the whole program-side load median, to show its
            // share of it.
            collect.limitMs = times.first;
            rows.push_back(collect);
        }
    }
    return rows;
}
