#include "ListWindowBench.h"

#include "RawSqlite.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/SqlDialect.h"
#include "lists/ListGrid.h"
#include "lists/ListNavigator.h"
#include "lists/ListQueries.h"
#include "lists/PersonListF.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/RecordWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <stdexcept>

namespace {

// What the window may add to the work it waits for: its own steps and one
// repaint of the grid, which cost about the same at every size.
constexpr double kNodeExtraMs = 2;        // or 1.3x the node's query, when that is more
constexpr double kOpenExtraMs = 15;       // building the window and its tree
constexpr double kHeaderClickExtraMs = 3; // over the sort itself

std::string Raw(const QString &sql)
{
    return TranslateSql(sql).toStdString();
}

void StoreViewAndNode(int viewId, const QString &treeSource, const QString &nodeKey)
{
    const QString settings = SettingsFilePath();
    WriteSetting(settings, QStringLiteral("MaterialList"), QStringLiteral("GroupMaterial"),
                 QString::number(viewId));
    WriteSetting(settings, QStringLiteral("MaterialList"), treeSource, nodeKey);
}

// A list window shown as the main window shows it, its events handled. Its
// steps stay functions of their own, so that a profiler can single them out.
class OpenList
{
public:
    Q_NEVER_INLINE OpenList()
    {
        m_window.pbRegim = QStringLiteral("Material");
        m_window.resize(1200, 800);
        m_window.show();
        QApplication::processEvents();
        if (!m_window.isLoaded())
            throw std::runtime_error("the item list did not load");
    }

    PersonListF &window() { return m_window; }

    void chooseView(int viewId)
    {
        SelectByItemData(m_window.viewCombo(), viewId);
        QApplication::processEvents();
    }

    Q_NEVER_INLINE ~OpenList() = default;

    // A click on a node: LoadNode and the repaint it causes.
    Q_NEVER_INLINE void loadNode(const QString &key)
    {
        if (!m_window.selectNodeByKey(key))
            throw std::runtime_error("no node " + key.toStdString());
        m_window.LoadNode();
        QApplication::processEvents();
    }

private:
    PersonListF m_window;
};

} // namespace

std::vector<BenchRow> MeasureListWindow(RawDatabase &raw, int runs, const ListWindowSubjects &subjects)
{
    std::vector<BenchRow> rows;
    ColumnTable items;
    LoadMaterialColumns(items, false);
    ColumnTable withOnLocation;
    LoadMaterialColumns(withOnLocation, true);
    const ListBaseQuery base = QueryStringMaterial(items);
    const QString category = QString::number(subjects.largestCategory);

    // Opening the window: the tree of every category and the root's list.
    StoreViewAndNode(1, QStringLiteral("MaterialGroup"), QStringLiteral("gr"));
    const std::string rootSql = Raw(base.query + QStringLiteral(" where Categories=0"));
    qint64 shown = 0;
    MedianPair times = MedianPairMs(
        runs,
        [&] {
            OpenList list;
            shown = list.window().grid()->dataRowCount();
        },
        [&] { ReadEveryValue(raw, rootSql); });
    rows.push_back(BudgetRow(QStringLiteral("list window: open the item list at the root of Categories"),
                             shown, times, kOpenExtraMs));

    StoreViewAndNode(1, QStringLiteral("MaterialGroup"), QStringLiteral("gr") + category);
    const std::string categorySql = Raw(base.query + QStringLiteral(" where Categories=") + category);
    times = MedianPairMs(
        runs,
        [&] {
            OpenList list;
            shown = list.window().grid()->dataRowCount();
        },
        [&] { ReadEveryValue(raw, categorySql); });
    rows.push_back(BudgetRow(QStringLiteral("list window: open the item list at category %1").arg(category),
                             shown, times, kOpenExtraMs));

    // Node loads in an open window.
    OpenList list;
    const auto nodeRow = [&](const QString &operation, const QString &key, const std::string &sql) {
        times = MedianPairMs(
            runs, [&] { list.loadNode(key); }, [&] { ReadEveryValue(raw, sql); });
        rows.push_back(BudgetRow(operation, list.window().grid()->dataRowCount(), times, kNodeExtraMs, 1.3));
    };
    nodeRow(QStringLiteral("list window: node load, root of Categories"), QStringLiteral("gr"), rootSql);
    nodeRow(QStringLiteral("list window: node load, category %1").arg(category),
            QStringLiteral("gr") + category, categorySql);
    list.chooseView(8);
    const QString location = QString::number(subjects.busiestLocation);
    nodeRow(QStringLiteral("list window: node load, Locations view at location %1").arg(location),
            QStringLiteral("gr") + location,
            Raw(QueryStringMaterialLocation(withOnLocation, subjects.busiestLocation).query));
    list.chooseView(11);
    nodeRow(QStringLiteral("list window: node load, Zero level items"), QStringLiteral("gr1"),
            Raw(base.query + QStringLiteral(" where SumQuantity=0 or SumQuantity is null")));

    // All items in the grid, sorted by a header click and walked to the end.
    PersonListF &window = list.window();
    RecordSet all;
    OpenQuery(all, base.query);
    if (!all.isOpen())
        throw std::runtime_error("the item list query failed");
    window.grid()->records() = std::move(all);
    window.grid()->showRecords(QString());
    window.FormatGridHeader();
    QApplication::processEvents();
    const int allRows = window.grid()->dataRowCount();

    // The click beside the sort it makes, on a second copy of the same rows,
    // both turning between ascending and descending as the header does.
    RecordSet sortedAlone;
    OpenQuery(sortedAlone, base.query);
    const QString sortField = base.ShownFields.value(1);
    bool ascending = false;
    const MedianPair clickTimes = MedianPairMs(
        runs,
        [&] {
            window.grid()->sortByColumn(1, base.ShownFields);
            QApplication::processEvents();
        },
        [&] {
            ascending = !ascending;
            sortedAlone.sort(sortField + (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc")));
        });
    rows.push_back(BudgetRow(
        QStringLiteral("list window: header click sorting all items by Item Name (limit: the sort itself)"),
        allRows, clickTimes, kHeaderClickExtraMs));

    std::vector<double> lastTimes;
    for (int run = 0; run <= runs; ++run) {
        window.grid()->selectRow(1);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window.navigator()->moveLast();
        QApplication::processEvents();
        if (run > 0)
            lastTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (window.grid()->currentRow() != allRows)
        throw std::runtime_error("navigator Last did not reach the last row");
    BenchRow last;
    last.operation = QStringLiteral("list window: navigator Last over all items (limit: the list query)");
    last.rows = allRows;
    last.programMs = Median(lastTimes);
    last.limitMs = subjects.listQueryMs;
    last.target = BenchRow::Target::BelowRatio;
    last.targetRatio = 0.10;
    rows.push_back(last);
    return rows;
}
