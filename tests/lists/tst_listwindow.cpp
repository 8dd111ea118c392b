// The list window: loading, views and trees, node loads, the grid's sort
// and navigator, the stored view and node, closing.

#include "ListWindowFixture.h"
#include "ScriptedPrompts.h"
#include "data/ItemMinimum.h"
#include "lists/FilterConditions.h"
#include "lists/ListNavigator.h"
#include "shell/MainForm1.h"
#include "shell/OverdueRents.h"
#include "shell/RecordWidgets.h"
#include "shell/SubgroupsOption.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace ListWindowFixture;

// Qt Test case for the list window. QTEST_MAIN runs each private slot with init before it and
// cleanup after it, once per data row where there is one. Every slot whose name ends in _data
// fills rows that the slot of the same name reads back with QFETCH.
class TestListWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensAtTheStoredViewAndNode();
    void kindSetsCaptionButtonsAndColumns_data();
    void kindSetsCaptionButtonsAndColumns();
    void emptyNodeShowsOneBlankRow();
    void nameColumnTakesTheFreeWidth();
    void headerClickSortsAndTheSortIsKept();
    void navigatorStopsAtTheEnds();
    void gridDrawsItsCells();
    void locationViewShowsOnLocationQuantities();
    void rentViewButtons();
    void overdueRentsAreMarked_data();
    void overdueRentsAreMarked();
    void wholeStockNodesListWhatTheirSqlSays_data();
    void wholeStockNodesListWhatTheirSqlSays();
    void allItemsTakesTheFilter();
    void belowMinimumListsWhatTheRuleSays_data();
    void belowMinimumListsWhatTheRuleSays();
    void itemsBelowMinimumStandOutInEveryItemList();
    void exportCarriesEveryItemsMinimum();
    void includeSubgroupsIsAViewMenuOption();
    void storedFilterIsAppliedSilently();
    void filterWrittenElsewhereIsAppliedOnTheNextLoad();
    void exportToCsvFollowsTheGrid();

    void lettersAreCreatedOnce();
    void groupBeforeItsParentIsLeftOut();
    void storedDeepNodeIsShownWithItsAncestorsOnly();
    void expandingMakesTheChildrenInTableOrder();
    void companyTreeLoadsCategoriesLazily();

    void badStoredSettings_data();
    void badStoredSettings();
    void failingQueryKeepsTheGrid();
    void afterEditReselectsTheRecord();

    void closingStoresViewNodeAndCategory();
    void closingTheItemListEndsTheProgram();
    void mainWindowOpensTheLists();

private:
    // Passed to FreshProgramFolder in init. The slots read it as the number of times a login was
    // asked for: 0 after loads that work, and 1 after the failed query in
    // failingQueryKeepsTheGrid.
    int m_logins = 0;
    // Raised by the end-program function installed in init. Closing the item list expects 1, and
    // closing the company list expects 0.
    int m_endings = 0;
    // Made new before each slot and dropped after it. Slots queue save-file answers into it and
    // check that its lists of messages and modal dialogs stayed empty.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TestListWindow::init()
{
    // Runs before every slot and every data row, so the AddGroup and AddItem calls of one slot
    // start from the folder it prepares.
    FreshProgramFolder(m_logins);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_endings = 0;
    // A counter replaces the end-program action, so a slot can check that closing the item list
    // asks for it without the run ending. The lambda captures this.
    PersonListF::setEndProgramFunction([this] { ++m_endings; });
}

void TestListWindow::cleanup()
{
    // Removed after each slot so that no lambda holding this stays installed. The next init
    // installs a new one.
    PersonListF::setEndProgramFunction(nullptr);
    m_prompts.reset();
}

// No settings are stored at first, so the window opens on Categories at its root. Clicking Tools
// and closing stores view "1" and key "gr<id>" under MaterialList, and a second window opens
// straight at that node.
void TestListWindow::opensAtTheStoredViewAndNode()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Hammer", tools);
    AddItem("Loose");
    {
        ListWindow list("Material");
        QCOMPARE(list.views()->currentText(), QStringLiteral("Categories"));
        QCOMPARE(list.tree()->root()->text(0), QStringLiteral("Item Categories"));
        QVERIFY(list.tree()->root()->font(0).bold());
        // The root lists only the item without a category, so Hammer in Tools is not shown.
        QCOMPARE(list.names(), QStringList{"Loose"});
        QCOMPARE(list.headers(), QStringList({"Item Name", "Unit", "Cost", "On Hand"}));
        // headers() starts at "Item Name" while model column 0 stays hidden, which is why the
        // other slots index the shown columns from 1.
        QVERIFY(list.grid()->isColumnHidden(0));
        QVERIFY(list.clickNode("gr" + QString::number(tools)));
        QCOMPARE(list.names(), QStringList{"Hammer"});
        QCOMPARE(Control<QLabel>(list.window(), "StatusPanel1")->text(), QStringLiteral("Tools"));
        // count() reads "current/total": here the only row of one.
        QCOMPARE(list.count(), QStringLiteral("1/1"));
        list.close();
    }
    QCOMPARE(Setting("MaterialList", "GroupMaterial"), QStringLiteral("1"));
    QCOMPARE(Setting("MaterialList", "MaterialGroup"), "gr" + QString::number(tools));

    ListWindow again("Material");
    QCOMPARE(again.tree()->selectedNode(), again.tree()->node("gr" + QString::number(tools)));
    QCOMPARE(again.names(), QStringList{"Hammer"});
}

void TestListWindow::kindSetsCaptionButtonsAndColumns_data()
{
    // One row per list kind: the window caption, the text of the first view, whether the receive
    // and send buttons show, whether transfer shows, and the help topic the window carries as a
    // property.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("firstView");
    QTest::addColumn<bool>("movements");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<int>("helpTopic");

    QTest::newRow("items") << "Material"
                           << "Items"
                           << "Locations" << true << true << 1015;
    QTest::newRow("companies") << "Company"
                               << "Companies"
                               << "Categories" << true << false << 1012;
    QTest::newRow("persons") << "Person"
                             << "Persons"
                             << "Categories" << false << false << 1010;
    QTest::newRow("users") << "User"
                           << "Users"
                           << "ABC...Z" << false << false << 1100;
    QTest::newRow("documents") << "Document"
                               << "Document"
                               << "Categories" << false << false << 2900;
}

void TestListWindow::kindSetsCaptionButtonsAndColumns()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, firstView);
    QFETCH(bool, movements);
    QFETCH(bool, transfer);
    QFETCH(int, helpTopic);

    ListWindow list(kind);
    QCOMPARE(list.window().windowTitle(), caption);
    QCOMPARE(list.views()->itemText(0), firstView);
    QCOMPARE(list.window().property("tag").toString(), kind);
    QCOMPARE(list.window().property("helpTopic").toInt(), helpTopic);
    // The window is found again through its kind, the same string it carries as its "tag"
    // property.
    QCOMPARE(PersonListF::openWindowOfKind(kind), &list.window());
    QVERIFY(list.views()->font().bold());
    // The list of the stored view (Categories, id 1) is shown.
    QCOMPARE(list.views()->currentData().toInt(), 1);
    QVERIFY(list.grid()->records().isOpen());
    // All five kinds show these eight buttons. Only the movement and transfer buttons differ from
    // row to row.
    for (const char *name :
         {"cmdNew", "cmdEdit", "cmdDelete", "cmdFind", "cmdPrint", "cmdFilter", "cmdOptions", "cmdHelp"})
        QVERIFY2(!list.button(name)->isHidden(), name);
    QCOMPARE(!list.button("cmdReceiv")->isHidden(), movements);
    QCOMPARE(!list.button("cmdSend")->isHidden(), movements);
    QCOMPARE(!list.button("cmdTransfer")->isHidden(), transfer);
    QVERIFY(list.button("chkGantt")->isHidden());
    QCOMPARE(list.button("cmdReceiv")->toolTip(), QStringLiteral("Item Receiving (Ctrl+Shift+R)"));
    QCOMPARE(list.views()->toolTip(), QStringLiteral("Show only department or group"));
    // Readable at the defaults: the group buttons show their whole captions,
    // and the name column is wider than the others until a width is stored.
    for (const char *name : {"cmdNewGroup", "cmdEditGroup", "cmdDeleteGroup"}) {
        const QToolButton *group = list.button(name);
        // Only visible group buttons are measured, because a hidden button's width tells nothing
        // about its caption.
        if (group->isVisible())
            QVERIFY2(group->width() >= group->sizeHint().width(), name);
    }
    // Column 1 is the name column. With no stored width it must come out wider than the header's
    // default section size.
    QVERIFY(list.grid()->columnWidth(1) > list.grid()->horizontalHeader()->defaultSectionSize());
    QVERIFY(m_prompts->messages().isEmpty());
}

namespace {

// Adds the widths of the columns that are not hidden. For example, hidden column 0 plus widths
// 200, 60, 80 and 80 gives 420. The result is compared with the viewport width to tell whether the
// columns overflow or fill the grid exactly.
int ShownColumnsWidth(const ListGrid *grid)
{
    int width = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        width += grid->isColumnHidden(column) ? 0 : grid->columnWidth(column);
    return width;
}

} // namespace

void TestListWindow::nameColumnTakesTheFreeWidth()
{
    // One name this long makes the name column's own width larger than a 500-pixel window can
    // hold, so the narrow case scrolls.
    AddItem("A rather long item name that a maximised list shows whole");
    {
        ListWindow list("Material");
        ListGrid *grid = list.grid();
        // A narrow window: the name column has its own width, the grid scrolls.
        list.window().resize(500, 400);
        QApplication::processEvents();
        // Kept as the name column's width without stretching, so it can be compared after each
        // resize.
        const int ownWidth = grid->columnWidth(1);
        QVERIFY(ShownColumnsWidth(grid) > grid->viewport()->width());
        // A wide window: the columns end at the grid's right edge.
        list.window().resize(1400, 700);
        QApplication::processEvents();
        QCOMPARE(ShownColumnsWidth(grid), grid->viewport()->width());
        QVERIFY(grid->columnWidth(1) > ownWidth);
        // Following the window is not a width of the user's to store.
        QVERIFY(!grid->sizesChangedSinceStored());
        // Narrow again: the name column is back at its own width.
        list.window().resize(500, 400);
        QApplication::processEvents();
        QCOMPARE(grid->columnWidth(1), ownWidth);
        // A wider other column takes its room from the name column.
        list.window().resize(1400, 700);
        QApplication::processEvents();
        const int filled = grid->columnWidth(1);
        // In a filled grid, widening column 2 by 40 shrinks column 1 by the same 40. The total
        // then still equals the viewport width.
        grid->setColumnWidth(2, grid->columnWidth(2) + 40);
        QCOMPARE(grid->columnWidth(1), filled - 40);
        // The user's own width of the name column stays.
        grid->setColumnWidth(1, 150);
        list.window().resize(1300, 700);
        QApplication::processEvents();
        QCOMPARE(grid->columnWidth(1), 150);
        list.close();
    }
    // A stored width wins over the free room.
    const QString stored = ReadSetting(ProgramFile("ProjectGr.ini"), "GridColumnMaterialList", "Column1", QString());
    QVERIFY(!stored.isEmpty());
    ListWindow again("Material");
    again.window().resize(1400, 700);
    QApplication::processEvents();
    QVERIFY2(std::abs(again.grid()->columnWidth(1) - 150) <= 1, qPrintable(QString::number(again.grid()->columnWidth(1))));
}

void TestListWindow::emptyNodeShowsOneBlankRow()
{
    const qint32 empty = AddGroup("MaterialGroup", "Empty");
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr" + QString::number(empty)));
    // An empty node still shows one data row. That row has key 0, and count() reads "1/1".
    QCOMPARE(list.grid()->dataRowCount(), 1);
    QCOMPARE(list.grid()->rowKey(1), 0);
    QCOMPARE(list.count(), QStringLiteral("1/1"));
    // Blank, not "0" in the number columns.
    for (int column = 1; column <= 4; ++column)
        QCOMPARE(list.grid()->cellText(1, column), QString());
    // Sorting the blank row keeps it blank.
    list.pressHeader(3);
    QCOMPARE(list.grid()->cellText(1, 3), QString());
    // After sorting, either nothing is pending or the record set still holds its single blank
    // record.
    QVERIFY(!list.grid()->records().hasPendingChanges() || list.grid()->records().recordCount() == 1);
}

void TestListWindow::headerClickSortsAndTheSortIsKept()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("beta", 0, 3);
    AddItem("Alpha", 0, 9);
    AddItem("gamma", 0, 1);
    AddItem("Saw", tools, 1);
    AddItem("axe", tools, 2);
    ListWindow list("Material");
    // Before any sort, the three items without a group show in the order they were added.
    QCOMPARE(list.names(), QStringList({"beta", "Alpha", "gamma"}));
    QWidget *ascending = Control<QWidget>(list.window(), "imgAsc");
    QWidget *descending = Control<QWidget>(list.window(), "imgDesc");

    list.pressHeader(1);
    QCOMPARE(list.names(), QStringList({"Alpha", "beta", "gamma"}));
    // SortDirection holds "asc", and the pctSort picture shows with imgAsc rather than imgDesc.
    QCOMPARE(list.grid()->SortDirection, QStringLiteral("asc"));
    QVERIFY(Control<QWidget>(list.window(), "pctSort")->isVisible());
    QVERIFY(ascending->isVisible() && !descending->isVisible());
    QCOMPARE(list.headers().at(0), QStringLiteral("Item Name"));
    // A sort puts the current row back at the first row.
    QCOMPARE(list.grid()->currentRow(), 1);

    list.pressHeader(1);
    // A second press on the same header reverses the order and swaps the arrow pictures.
    QCOMPARE(list.names(), QStringList({"gamma", "beta", "Alpha"}));
    QVERIFY(descending->isVisible() && !ascending->isVisible());

    // Another node is shown in the same order; so is a view whose list has
    // the field.
    QVERIFY(list.clickNode("gr" + QString::number(tools)));
    // The descending name order carries over to Tools. Compared without case, "Saw" comes before
    // "axe" descending, while plain character codes would put "axe" first.
    QCOMPARE(list.names(), QStringList({"Saw", "axe"}));
    list.pressHeader(3);
    // Column 3 is Cost. Sorting ascending gives Saw (1) and then axe (2), the same order by
    // chance, as the inline comment records.
    QCOMPARE(list.names(), QStringList({"Saw", "axe"})); // cost 1, 2
    list.chooseView("Types");
    // The cost sort carries over to the Types view, which lists all five items: gamma 1, Saw 1,
    // axe 2, beta 3, Alpha 9.
    QCOMPARE(list.names(), QStringList({"gamma", "Saw", "axe", "beta", "Alpha"}));
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestListWindow::navigatorStopsAtTheEnds()
{
    for (int item = 1; item <= 5; ++item)
        AddItem(QStringLiteral("Item %1").arg(item));
    ListWindow list("Material");
    QCOMPARE(list.count(), QStringLiteral("1/5"));
    // Previous on the first row does nothing, so the count stays at 1/5. Next on the last row does
    // the same further down.
    QTest::mouseClick(list.button("cmdPrevious"), Qt::LeftButton);
    QCOMPARE(list.count(), QStringLiteral("1/5"));
    QTest::mouseClick(list.button("cmdNext"), Qt::LeftButton);
    QCOMPARE(list.count(), QStringLiteral("2/5"));
    QTest::mouseClick(list.button("cmdLast"), Qt::LeftButton);
    QCOMPARE(list.count(), QStringLiteral("5/5"));
    QCOMPARE(list.grid()->currentRow(), 5);
    QTest::mouseClick(list.button("cmdNext"), Qt::LeftButton);
    QCOMPARE(list.count(), QStringLiteral("5/5"));
    QTest::mouseClick(list.button("cmdFirst"), Qt::LeftButton);
    QCOMPARE(list.count(), QStringLiteral("1/5"));
    // Keys move the current row too, and the count follows.
    list.grid()->setFocus();
    QTest::keyClick(list.grid(), Qt::Key_Down);
    QCOMPARE(list.count(), QStringLiteral("2/5"));
    // StatusPanel2 follows the current row and shows the name of its item.
    QCOMPARE(Control<QLabel>(list.window(), "StatusPanel2")->text(), QStringLiteral("Item 2"));

    // The selected row is grey while the grid has no focus.
    const QColor grey(192, 192, 192);
    // hasFocus is only true inside the active window, so the window must be active before the
    // focus checks below can pass.
    QVERIFY(QTest::qWaitForWindowActive(&list.window()));
    list.grid()->setFocus();
    QTRY_VERIFY(list.grid()->hasFocus());
    QVERIFY(list.grid()->palette().color(QPalette::Active, QPalette::Highlight) != grey);
    list.tree()->setFocus();
    QTRY_VERIFY(!list.grid()->hasFocus());
    // With focus in the tree, the grid's active Highlight turns to grey 192,192,192.
    QCOMPARE(list.grid()->palette().color(QPalette::Active, QPalette::Highlight), grey);
}

// The grid draws its cells itself: the selected row highlighted, the others
// white with their text, figures to the right, and a text wider than its
// column cut short instead of running past it.
void TestListWindow::gridDrawsItsCells()
{
    ListTestFiles::Write("MaterialList.ini", "3\r\n1\r\n"); // Cost, then Item Name last
    AddItem("Short");
    AddItem(QString(300, QLatin1Char('W')));
    ListWindow list("Material");
    ListGrid *grid = list.grid();
    // A name column narrower than the list leaves room right of the columns.
    grid->setColumnWidth(1, grid->columnWidth(1) - 100);
    // Grid rows count from 1, so selecting row 1 highlights model row 0, the row that cell(0, 2)
    // reads.
    grid->selectRow(1);
    const QImage image = grid->viewport()->grab().toImage();
    // Takes a model index, which counts rows from 0. The -2 at the right and bottom leaves out the
    // grid line on a cell's last pixel column and row.
    const auto cell = [grid](int row, int column) {
        // Inside the grid lines.
        return grid->visualRect(grid->model()->index(row, column)).adjusted(1, 1, -2, -2);
    };
    // Counts the pixels in the area, edges included, for which the test function returns true.
    const auto count = [&image](const QRect &area, auto wanted) {
        int pixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                pixels += wanted(image.pixelColor(x, y)) ? 1 : 0;
        }
        return pixels;
    };
    const auto white = [](const QColor &colour) { return colour == QColor(Qt::white); };
    const auto dark = [](const QColor &colour) { return colour.lightness() < 128; };

    const QRect selected = cell(0, 2);
    QVERIFY(!white(image.pixelColor(selected.right(), selected.center().y())));
    const QRect plain = cell(1, 2);
    QVERIFY(white(image.pixelColor(plain.right(), plain.top())));
    QVERIFY(count(plain, dark) > 0);
    // Nothing of the long name shows right of its column.
    const QRect beyond(plain.right() + 3, plain.top(), image.width() - plain.right() - 3, plain.height());
    QVERIFY(beyond.width() > 20);
    QCOMPARE(count(beyond, dark), 0);
    // A figure stands at the right of its cell.
    const QRect cost = cell(1, 1);
    // An item added without a cost shows 0.00 in the Cost column.
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("0.00"));
    // The left half of the cost cell has no dark pixels while the right half has some, so the
    // figure is aligned to the right.
    const int half = cost.width() / 2;
    QCOMPARE(count(QRect(cost.left(), cost.top(), half, cost.height()), dark), 0);
    QVERIFY(count(QRect(cost.left() + half, cost.top(), cost.width() - half, cost.height()), dark) > 0);

    // Grid lines on the last pixel column and row of every cell, selected or
    // not, and none below the last row.
    QStyleOptionViewItem option;
    option.initFrom(grid);
    // The line colour comes from the same style hint, so pixels can be compared with it exactly.
    const QColor line = QColor::fromRgba(
        static_cast<QRgb>(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid)));
    QVERIFY(line != QColor(Qt::white));
    // The last pixel column of grid column 2, where its vertical grid line is drawn.
    const int lineX = grid->columnViewportPosition(2) + grid->columnWidth(2) - 1;
    for (int row : {0, 1}) {
        const int lineY = grid->rowViewportPosition(row) + grid->rowHeight(row) - 1;
        QCOMPARE(image.pixelColor(lineX, lineY - 3), line);
        QCOMPARE(image.pixelColor(lineX - 3, lineY), line);
        // The pixel diagonally inside the cell corner is not line-coloured, so each line is one
        // pixel wide at the cell's edge.
        QVERIFY(image.pixelColor(lineX - 1, lineY - 1) != line);
    }
    // Four pixels below the last row's bottom edge, where no vertical line may continue.
    const int belowLast = grid->rowViewportPosition(1) + grid->rowHeight(1) + 4;
    QVERIFY(belowLast < image.height());
    QVERIFY(image.pixelColor(lineX, belowLast) != line);
}

void TestListWindow::locationViewShowsOnLocationQuantities()
{
    const qint32 shelf = AddGroup("Location", "Shelf");
    const qint32 item = AddItem("Bolt");
    AddItem("Nut");
    // A receiving (TypeAct 0) of 7 Bolts to the shelf, from location 0. Nut has no movement and
    // stays off every location.
    Execute(QStringLiteral(
                "insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,ToLocation,FromLocation) "
                "values (%1,0,'2024-01-02 00:00:00',7,%2,0)")
                .arg(item)
                .arg(shelf));
    // Stored view "8" opens the tree whose root reads "Items by Locations".
    SetSetting("MaterialList", "GroupMaterial", "8");
    ListWindow list("Material");
    QCOMPARE(list.tree()->root()->text(0), QStringLiteral("Items by Locations"));
    // The root lists nothing.
    QCOMPARE(list.grid()->rowKey(1), 0);
    QVERIFY(list.clickNode("gr" + QString::number(shelf)));
    QCOMPARE(list.names(), QStringList{"Bolt"});
    // The item list's column file (written at load) and the sum last.
    QCOMPARE(list.headers(), QStringList({"Item Name", "Unit", "Cost", "On Hand", "On Location"}));
    // Column 5, On Location, shows the 7 received to the shelf.
    QCOMPARE(list.grid()->cellText(1, 5), QStringLiteral("7"));
    QVERIFY(!Control<QWidget>(list.window(), "pctButtonGroup2")->isHidden());
}

void TestListWindow::rentViewButtons()
{
    // Stored view "10" opens the rent tree, whose root reads "Rented Items" and which has two
    // child nodes.
    SetSetting("MaterialList", "GroupMaterial", "10");
    ListWindow list("Material");
    QCOMPARE(list.tree()->root()->text(0), QStringLiteral("Rented Items"));
    QCOMPARE(list.childTexts("gr"), QStringList({"Received on rent", "Shipped on loan"}));
    QVERIFY(Control<QWidget>(list.window(), "pctButtonGroup2")->isHidden());
    // Names of the eleven buttons that are not hidden, in the listed order.
    const auto shown = [&list] {
        QStringList names;
        for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdFind", "cmdReceiv", "cmdSend",
                                 "cmdTransfer", "cmdPrint", "cmdFilter", "cmdOptions", "cmdHelp"}) {
            if (!list.button(name)->isHidden())
                names << QString::fromLatin1(name);
        }
        return names;
    };
    QVERIFY(list.clickNode("gr2"));
    // Each rent node hides every button but find, print, help and one movement button: send for
    // gr2, receive for gr1.
    QCOMPARE(shown(), QStringList({"cmdFind", "cmdSend", "cmdPrint", "cmdHelp"}));
    QCOMPARE(list.headers(), QStringList({"Date", "Item Name", "Quantity", "Company/Person", "Date return"}));
    QVERIFY(list.clickNode("gr1"));
    QCOMPARE(shown(), QStringList({"cmdFind", "cmdReceiv", "cmdPrint", "cmdHelp"}));
    // Back in another view every button is there again.
    list.chooseView("Categories");
    // 11 is every button checked by shown().
    QCOMPARE(shown().size(), 11);
}

// A rent or loan past its return date is drawn in the warning colours and
// counted in the status bar; one due today or later, or without a return
// date, is not. A returned one leaves the rent view.
void TestListWindow::overdueRentsAreMarked_data()
{
    // Days from today to the return date. An invalid QVariant stores NULL.
    QTest::addColumn<QVariant>("dueInDays"); // invalid: no return date
    QTest::addColumn<bool>("returned");
    QTest::addColumn<bool>("overdue");
    QTest::newRow("due yesterday") << QVariant(-1) << false << true;
    QTest::newRow("due a year ago") << QVariant(-365) << false << true;
    QTest::newRow("due today") << QVariant(0) << false << false;
    QTest::newRow("due tomorrow") << QVariant(1) << false << false;
    QTest::newRow("returned after its date") << QVariant(-1) << true << false;
    QTest::newRow("no return date") << QVariant() << false << false;
}

void TestListWindow::overdueRentsAreMarked()
{
    QFETCH(QVariant, dueInDays);
    QFETCH(bool, returned);
    QFETCH(bool, overdue);
    // Adds an item and one action for it: Quantity -1, Rent 1, and DateBack set to today plus
    // dueIn at midnight, or NULL. kind becomes TypeAct. For example, dueIn -1 writes yesterday's
    // ISO date.
    const auto lend = [](const QString &name, const QString &dated, const QVariant &dueIn, int kind) {
        const qint32 item = AddItem(name);
        const QString due = dueIn.isValid()
                                ? QLatin1Char('\'') +
                                      QDate::currentDate().addDays(dueIn.toInt()).toString(Qt::ISODate) +
                                      QStringLiteral(" 00:00:00'")
                                : QStringLiteral("NULL");
        Execute(
            QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Rent,DateBack) "
                           "values (%1,%2,'%3 00:00:00',-1,1,%4)")
                .arg(item)
                .arg(kind)
                .arg(dated, due));
    };
    // The first row is current (highlighted); the row under test comes second.
    lend("Ladder", "2024-01-01", QVariant(), 1);
    // A returned Drill is stored with TypeAct 11 instead of 1, and the check below expects it to
    // drop out of the list.
    lend("Drill", "2024-02-01", dueInDays, returned ? 11 : 1);
    SetSetting("MaterialList", "GroupMaterial", "10");
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr2"));
    const auto itemNames = [&list] {
        QStringList names;
        for (int row = 1; row <= list.grid()->dataRowCount(); ++row)
            names << list.grid()->cellText(row, 2);
        return names;
    };
    // Column 2 is Item Name, because Date comes first among the rent columns.
    QCOMPARE(itemNames(), returned ? QStringList{"Ladder"} : QStringList({"Ladder", "Drill"}));
    auto *status = Control<QLabel>(list.window(), "StatusOverdue");
    QVERIFY(!status->isHidden());
    QCOMPARE(status->text(), overdue ? QStringLiteral("1 overdue") : QStringLiteral("0 overdue"));
    // Ladder has no return date, so its row is never warned.
    QVERIFY(!list.grid()->rowWarned(1));
    QCOMPARE(list.grid()->rowWarned(2), overdue);
    if (!returned) {
        ListGrid *grid = list.grid();
        const QImage image = grid->viewport()->grab().toImage();
        // Model row 1 is grid row 2, the Drill row. The top-right inner pixel shows the cell's
        // background.
        const QRect cell = grid->visualRect(grid->model()->index(1, 2)).adjusted(1, 1, -2, -2);
        QCOMPARE(image.pixelColor(cell.right(), cell.top()),
                 overdue ? OverdueColours().background : QColor(Qt::white));
    }

    // A sort by name moves the mark with its row.
    if (!returned) {
        // Sorting by name ascending puts Drill first, and its warning moves with it to row 1.
        list.pressHeader(2);
        QCOMPARE(itemNames(), QStringList({"Drill", "Ladder"}));
        QCOMPARE(list.grid()->rowWarned(1), overdue);
        QVERIFY(!list.grid()->rowWarned(2));
    }

    // Other views count nothing.
    list.chooseView("Categories");
    // StatusOverdue is shown only in the rent view.
    QVERIFY(status->isHidden());
    QVERIFY(!list.grid()->rowWarned(1));
}

namespace {

// Two trees three levels deep and one more top group each, items in every
// level, and stock spread over the locations by receivings, a transfer and a
// shipping. The ids by name.
struct StockTrees
{
    // Keys are group, location and item names. All are different here, so one hash serves for all
    // three.
    QHash<QString, qint32> id;

    StockTrees()
    {
        // The stock that results, per location: Store has Hammer 5 and Bit 4; Shelf has Drill 2;
        // Bin has Bit 6; Yard has Drill 1 and Loose 1, while Rake nets to 0. So the Store subtree
        // holds Hammer 5, Drill 2 and Bit 10.
        id["Tools"] = AddGroup("MaterialGroup", "Tools");
        id["Drills"] = AddGroup("MaterialGroup", "Drills", id["Tools"]);
        id["Bits"] = AddGroup("MaterialGroup", "Bits", id["Drills"]);
        id["Garden"] = AddGroup("MaterialGroup", "Garden");
        id["Store"] = AddGroup("Location", "Store");
        id["Shelf"] = AddGroup("Location", "Shelf", id["Store"]);
        id["Bin"] = AddGroup("Location", "Bin", id["Shelf"]);
        id["Yard"] = AddGroup("Location", "Yard");
        id["Hammer"] = AddItem("Hammer", id["Tools"]);
        id["Drill"] = AddItem("Drill", id["Drills"]);
        id["Bit"] = AddItem("Bit", id["Bits"]);
        id["Rake"] = AddItem("Rake", id["Garden"]);
        id["Loose"] = AddItem("Loose");
        move("Hammer", 0, 5, 0, "Store");
        move("Drill", 0, 3, 0, "Shelf");
        move("Drill", 2, 1, "Shelf", "Yard");
        move("Bit", 0, 10, 0, "Bin");
        move("Bit", 2, 4, "Bin", "Store");
        move("Rake", 0, 2, 0, "Yard");
        move("Rake", 1, -2, "Yard", 0); // shipped: none left anywhere
        move("Loose", 0, 1, 0, "Yard");
    }

    // Adds one MaterialAction row. kind becomes TypeAct (2 is used for moves between two
    // locations, 1 for the shipping). from and to are location names, or the integer 0 for none.
    void move(const char *item, int kind, double quantity, const QVariant &from, const QVariant &to)
    {
        const auto location = [this](const QVariant &name) {
            // An integer QVariant, the literal 0 passed by the calls, means no location and gives
            // key 0. Any other value is looked up by name, and an unknown name also gives 0.
            return name.typeId() == QMetaType::Int ? 0 : id.value(name.toString());
        };
        Execute(
            QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,FromLocation,"
                           "ToLocation) values (%1,%2,'2024-01-02 00:00:00',%3,%4,%5)")
                .arg(id.value(item))
                .arg(kind)
                .arg(quantity)
                .arg(location(from))
                .arg(location(to)));
    }

    QString ids(const QStringList &names) const
    {
        QStringList list;
        for (const QString &name : names)
            list << QString::number(id.value(name));
        // For example, {"Shelf","Bin"} gives "<Shelf id>,<Bin id>" for a SQL in (...) list.
        return list.join(',');
    }
};

// Key and figure of every row a statement gives, sorted by key.
QStringList RowsOf(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    QStringList rows;
    // If the query did not open, the loop ends at once and the result is empty.
    for (; records.isOpen() && !records.eof(); records.moveNext())
        rows << ValueText(records.value(0)) + QLatin1Char(':') +
                    (records.fieldCount() > 1 ? ValueText(records.value(1)) : QString());
    rows.sort();
    return rows;
}

} // namespace

// "All items" lists every item; under Include subgroups a category node lists
// its whole subtree (also below groups not yet expanded) and a location node
// the items with stock in its subtree, that stock summed. The expected rows
// come from statements over the tables themselves: the movements, not the
// kept figures.
void TestListWindow::wholeStockNodesListWhatTheirSqlSays_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("node"); // a group's name, "root" or "all"
    QTest::addColumn<bool>("subgroups");
    // "*" stands for every row of Material. An empty list stands for the items with Categories=0,
    // which is what the root lists without subgroups.
    QTest::addColumn<QStringList>("groups"); // whose records the node lists
    const QStringList everyLocation{"Store", "Shelf", "Bin", "Yard"};
    QTest::newRow("all items") << "Categories"
                               << "all" << false << QStringList{"*"};
    QTest::newRow("all items, subgroups") << "Categories"
                                          << "all" << true << QStringList{"*"};
    QTest::newRow("category alone") << "Categories"
                                    << "Tools" << false << QStringList{"Tools"};
    QTest::newRow("top category and below") << "Categories"
                                            << "Tools" << true << QStringList{"Tools", "Drills", "Bits"};
    QTest::newRow("middle category and below") << "Categories"
                                               << "Drills" << true << QStringList{"Drills", "Bits"};
    QTest::newRow("lowest category") << "Categories"
                                     << "Bits" << true << QStringList{"Bits"};
    QTest::newRow("category root alone") << "Categories"
                                         << "root" << false << QStringList{};
    QTest::newRow("category root and below") << "Categories"
                                             << "root" << true << QStringList{"*"};
    QTest::newRow("location alone") << "Locations"
                                    << "Store" << false << QStringList{"Store"};
    QTest::newRow("top location and below") << "Locations"
                                            << "Store" << true << QStringList{"Store", "Shelf", "Bin"};
    QTest::newRow("middle location and below") << "Locations"
                                               << "Shelf" << true << QStringList{"Shelf", "Bin"};
    QTest::newRow("location whose stock left") << "Locations"
                                               << "Yard" << true << QStringList{"Yard"};
    QTest::newRow("location root and below") << "Locations"
                                             << "root" << true << everyLocation;
}

void TestListWindow::wholeStockNodesListWhatTheirSqlSays()
{
    QFETCH(QString, view);
    QFETCH(QString, node);
    QFETCH(bool, subgroups);
    QFETCH(QStringList, groups);
    const StockTrees trees;
    SubgroupsOption::instance().setOn(subgroups);
    ListWindow list("Material");
    list.chooseView(view);
    // "grall" is the All items node, "gr" the tree's root, and any other value is "gr" followed by
    // the group's id.
    const QString key = node == "all"    ? QStringLiteral("grall")
                        : node == "root" ? QStringLiteral("gr")
                                         : "gr" + QString::number(trees.id.value(node));
    QVERIFY(list.clickNode(key));

    QString expected;
    if (view == "Categories") {
        expected = groups == QStringList{"*"} ? QStringLiteral("select PKey from Material")
                   : groups.isEmpty()
                       ? QStringLiteral("select PKey from Material where Categories=0")
                       : "select PKey from Material where Categories in (" + trees.ids(groups) + ")";
    } else {
        const QString at = trees.ids(groups);
        // Each movement to one of the locations adds its quantity. Each movement from one adds
        // -Quantity for a transfer (TypeAct 2), or the stored quantity otherwise, since shippings
        // are stored negative. For example, Rake in Yard is +2 and -2, so the having clause drops
        // it.
        expected = "select MaterialKey, sum(q) from (select MaterialKey, Quantity as q from MaterialAction "
                   "where ToLocation in (" +
                   at +
                   ") union all select MaterialKey, "
                   "iif(TypeAct=2, -Quantity, Quantity) from MaterialAction where FromLocation in (" +
                   at + ")) group by MaterialKey having sum(q) <> 0";
    }
    QStringList shown;
    // Only the Locations view shows a summed figure, and it shows it in the last column.
    const bool figures = view == "Locations";
    for (int row = 1; row <= list.grid()->dataRowCount(); ++row) {
        // Rows with key 0 are skipped, since that is the blank row of an empty node.
        if (list.grid()->rowKey(row) > 0)
            shown << QString::number(list.grid()->rowKey(row)) + QLatin1Char(':') +
                         (figures ? list.grid()->cellText(row, list.grid()->model()->columnCount() - 1)
                                  : QString());
    }
    shown.sort();
    const QStringList rows = RowsOf(expected);
    // The statement must itself find rows unless the node is meant to list nothing, so an empty
    // grid cannot pass against an empty expectation.
    QVERIFY(!rows.isEmpty() || groups.isEmpty());
    QCOMPARE(shown, rows);
    // The option lives in a single shared instance, so it is turned off for the slots that follow.
    SubgroupsOption::instance().setOn(false);
}

// A filter in force narrows "All items" as it narrows any node.
void TestListWindow::allItemsTakesTheFilter()
{
    // Cheap (cost 1, in Misc) and Dear (cost 50, no group). The stored filter keeps only costs
    // above 10.
    AddItem("Cheap", AddGroup("MaterialGroup", "Misc"), 1);
    AddItem("Dear", 0, 50);
    SetSetting("FilterMaterial", "chkCost", "1");
    SetSetting("FilterMaterial", "cmbCost", ">");
    SetSetting("FilterMaterial", "txtCost", "10");
    SetSetting("FilterMaterial", "FilterStatus", "On");
    ListWindow list("Material");
    QCOMPARE(list.tree()->topLevelItem(0)->text(0), QStringLiteral("All items"));
    QCOMPARE(list.tree()->topLevelItem(1)->text(0), QStringLiteral("Below minimum"));
    // All items and Below minimum come before the category root at the top level.
    QCOMPARE(list.tree()->topLevelItem(2), list.tree()->root());
    QVERIFY(list.clickNode("grall"));
    QCOMPARE(list.names(), QStringList{"Dear"});
    // No login was asked for, so the filtered All items query ran without failing.
    QCOMPARE(m_logins, 0);
    // Only the item list's categories have it.
    list.chooseView("Types");
    QVERIFY(!list.tree()->node("grall"));
    ListWindow companies("Company");
    QVERIFY(!companies.tree()->node("grall"));
}

namespace {

// One item per case: its movements' quantities (receivings, or shippings
// when negative), its minimum and its order quantity (empty: none).
struct MinimumCase
{
    const char *name;
    QList<double> movements;
    QString minimum;
    QString orderQuantity;
};

const QList<MinimumCase> &MinimumCases()
{
    // Worked results for the rule. Below: 3 on hand against 5 gives 2 to order. Below, ordered in
    // twelves: 4-1=3, with a shortfall of 2 and an order quantity of 12, gives 12. Negative stock:
    // -2 against 1 gives 3. Fractional: 0.5 against 0.75 gives 0.25. At minimum: 5 against 5 is
    // not below.
    static const QList<MinimumCase> cases = {
        {"No movements", {}, "5", ""},
        {"At minimum", {5}, "5", "20"},
        {"Below", {3}, "5", ""},
        {"Below, ordered in twelves", {4, -1}, "5", "12"},
        {"Above", {8}, "5", "12"},
        {"Negative stock", {-2}, "1", ""},
        {"Fractional minimum", {0.5}, "0.75", ""},
        {"No minimum", {}, "", "10"},
        {"Never given a minimum", {}, "", ""},
    };
    return cases;
}

// Adds the cases' items, and a minimum for an item deleted since; the keys
// by name.
QHash<QString, qint32> AddMinimumCases()
{
    QHash<QString, qint32> keys;
    // A single Store location: receivings go into it and shippings come out of it.
    const qint32 store = AddGroup("Location", "Store");
    for (const MinimumCase &item : MinimumCases()) {
        const qint32 key = AddItem(item.name);
        keys.insert(item.name, key);
        for (const double quantity : item.movements)
            Execute(QStringLiteral(
                        "insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,FromLocation,"
                        "ToLocation) values (%1,%2,'2024-01-02 00:00:00',%3,%4,%5)")
                        .arg(key)
                        .arg(quantity < 0 ? 1 : 0)
                        .arg(quantity)
                        .arg(quantity < 0 ? store : 0)
                        .arg(quantity < 0 ? 0 : store));
        // An ItemMinimum row is written only when the case has a minimum or an order quantity, so
        // "Never given a minimum" has no row at all.
        if (!item.minimum.isEmpty() || !item.orderQuantity.isEmpty())
            Execute(
                QStringLiteral("insert into ItemMinimum (MatKey, Minimum, OrderQuantity) values (%1, %2, %3)")
                    .arg(key)
                    .arg(item.minimum.isEmpty() ? QStringLiteral("NULL") : item.minimum,
                         item.orderQuantity.isEmpty() ? QStringLiteral("NULL") : item.orderQuantity));
    }
    // This minimum row points at an item deleted afterwards, so a node that lists it would show a
    // record that no longer exists.
    const qint32 gone = AddItem("Deleted meanwhile");
    Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum) values (%1, 100)").arg(gone));
    Execute(QStringLiteral("delete from Material where PKey=%1").arg(gone));
    return keys;
}

QVariant NullOr(const QString &number)
{
    // An empty text gives an invalid QVariant, standing for a NULL field. "0.75" gives 0.75.
    return number.isEmpty() ? QVariant() : QVariant(number.toDouble());
}

double Summed(const QList<double> &movements)
{
    // For example, {4, -1} sums to 3.
    double sum = 0;
    for (const double quantity : movements)
        sum += quantity;
    return sum;
}

} // namespace

// The node lists exactly the items the rule finds below their minimum, with
// the quantity to order the rule gives; the cases are rows of one list.
void TestListWindow::belowMinimumListsWhatTheRuleSays_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("toOrder");
    QTest::newRow("no movements count 0") << "No movements" << true << "5";
    QTest::newRow("exactly at minimum") << "At minimum" << false << "";
    QTest::newRow("below") << "Below" << true << "2";
    QTest::newRow("below, order quantity") << "Below, ordered in twelves" << true << "12";
    QTest::newRow("above") << "Above" << false << "";
    QTest::newRow("negative stock") << "Negative stock" << true << "3";
    QTest::newRow("fractional minimum") << "Fractional minimum" << true << "0.25";
    QTest::newRow("order quantity, no minimum") << "No minimum" << false << "";
    QTest::newRow("no row at all") << "Never given a minimum" << false << "";
}

void TestListWindow::belowMinimumListsWhatTheRuleSays()
{
    QFETCH(QString, item);
    QFETCH(bool, listed);
    QFETCH(QString, toOrder);
    AddMinimumCases();
    ListWindow list("Material");
    QVERIFY(list.clickNode("grmin"));
    ListGrid *grid = list.grid();
    const int columns = grid->model()->columnCount();
    QCOMPARE(grid->model()->headerData(columns - 2, Qt::Horizontal).toString(), QStringLiteral("Minimum"));
    QCOMPARE(grid->model()->headerData(columns - 1, Qt::Horizontal).toString(), QStringLiteral("To order"));
    QStringList names = list.names();
    // Five cases are below their minimum: No movements, Below, the twelves case, Negative stock
    // and Fractional.
    QCOMPARE(names.size(), 5); // neither the others nor the deleted item
    // Grid rows count from 1. An absent name gives indexOf -1, so the row comes out as 0.
    const qsizetype row = names.indexOf(item) + 1;
    QCOMPARE(row > 0, listed);
    if (listed)
        QCOMPARE(grid->cellText(int(row), columns - 1), toOrder);

    // The same answer as the rule in plain C++.
    for (const MinimumCase &each : MinimumCases()) {
        if (QLatin1String(each.name) != item)
            continue;
        // No movements gives an invalid on-hand value. For "No movements" with minimum 5 the rule
        // must still list it and order 5.
        const QVariant onHand = each.movements.isEmpty() ? QVariant() : QVariant(Summed(each.movements));
        QCOMPARE(IsBelowMinimum(onHand, NullOr(each.minimum)), listed);
        if (listed)
            QCOMPARE(FigureText(QuantityToOrder(onHand, NullOr(each.minimum), NullOr(each.orderQuantity))),
                     toOrder);
    }
    QCOMPARE(m_logins, 0);
    QVERIFY(m_prompts->messages().isEmpty());
}

// The rows of items below their minimum are drawn in the warning colour in
// every node of the item list, and the status bar counts them after each
// load; the other lists and the rent view count nothing.
void TestListWindow::itemsBelowMinimumStandOutInEveryItemList()
{
    const QHash<QString, qint32> keys = AddMinimumCases();
    ListWindow list("Material");
    QVERIFY(list.clickNode("grall"));
    auto *status = Control<QLabel>(list.window(), "StatusBelowMinimum");
    QVERIFY(!status->isHidden());
    // After the All items load, the status bar counts the five cases below their minimum.
    QCOMPARE(status->text(), QStringLiteral("5 items below minimum"));
    ListGrid *grid = list.grid();
    QStringList warned;
    for (int row = 1; row <= grid->dataRowCount(); ++row) {
        if (grid->rowWarned(row))
            warned << grid->cellText(row, 1);
    }
    warned.sort();
    QCOMPARE(warned, QStringList({"Below", "Below, ordered in twelves", "Fractional minimum",
                                  "Negative stock", "No movements"}));
    // names() indexes from 0, and the +1 turns that into a grid row.
    const int belowRow = int(list.names().indexOf("Below")) + 1;
    const int aboveRow = int(list.names().indexOf("Above")) + 1;
    const QImage image = grid->viewport()->grab().toImage();
    const auto cellColour = [&](int row) {
        // The lambda takes a grid row, and the model index uses row - 1.
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1)).adjusted(1, 1, -2, -2);
        return image.pixelColor(cell.right(), cell.top());
    };
    // The current row is drawn highlighted, so a row's warning colour is checked only when it is
    // not the current one.
    if (belowRow != grid->currentRow())
        QCOMPARE(cellColour(belowRow), OverdueColours().background);
    if (aboveRow != grid->currentRow())
        QCOMPARE(cellColour(aboveRow), QColor(Qt::white));

    // A receiving brings one back; the next load counts again.
    Execute(QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,FromLocation,"
                           "ToLocation) values (%1,0,'2024-01-03 00:00:00',10,0,0)")
                .arg(keys.value("Below")));
    QVERIFY(list.clickNode("grmin"));
    QCOMPARE(status->text(), QStringLiteral("4 items below minimum"));
    QVERIFY(!list.names().contains("Below"));
    // Every row of the Below minimum node is drawn as warned.
    for (int row = 1; row <= grid->dataRowCount(); ++row)
        QVERIFY(grid->rowWarned(row));

    list.chooseView("Rent");
    QVERIFY(status->isHidden());
    ListWindow companies("Company");
    QVERIFY(Control<QLabel>(companies.window(), "StatusBelowMinimum")->isHidden());
}

// The item list's export ends with the minimum and the order quantity of
// every item, once each, whether the list shows them or not; the column shown
// reads the same figures.
void TestListWindow::exportCarriesEveryItemsMinimum()
{
    ListTestFiles::Write("MaterialList.ini", "1\r\n13\r\n"); // Item Name, Minimum
    AddMinimumCases();
    ListWindow list("Material");
    QVERIFY(list.clickNode("grall"));
    QCOMPARE(list.headers(), QStringList({"Item Name", "Minimum"}));
    const int below = int(list.names().indexOf("Fractional minimum")) + 1;
    QCOMPARE(list.grid()->cellText(below, 2), QStringLiteral("0.75"));

    const QString path = TestHome::path(QStringLiteral("items.csv"));
    // The queued name answers the save prompt that the export button raises.
    m_prompts->queueFileName(path);
    QTest::mouseClick(list.button("cmdExportCsv"), Qt::LeftButton);
    // The byte order mark is dropped and the text split at CRLF, leaving the header and the data
    // lines.
    QStringList lines = QString::fromUtf8(ListTestFiles::Read(QStringLiteral("items.csv")))
                            .remove(QChar(0xFEFF))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QStringLiteral("Item Name,Minimum,Order quantity"));
    for (const char *line : {"Fractional minimum,0.75,", "\"Below, ordered in twelves\",5,12", "No minimum,,10",
                             "Never given a minimum,,", "No movements,5,"})
        QVERIFY2(lines.contains(QLatin1String(line)), line);
    // One line per case. The deleted item's minimum does not appear.
    QCOMPARE(lines.size(), MinimumCases().size());

    // The other lists export what they show.
    ListWindow companies("Company");
    // The company is added after the window opened, and the click on the root reloads so that Acme
    // is listed.
    AddCompany("Acme");
    QVERIFY(companies.clickNode("gr"));
    m_prompts->queueFileName(path);
    QTest::mouseClick(companies.button("cmdExportCsv"), Qt::LeftButton);
    // The company list's export has no Minimum column.
    QVERIFY(!ListTestFiles::Read(QStringLiteral("items.csv")).contains("Minimum"));
    QVERIFY(m_prompts->messages().isEmpty());
}

// The option is checked in the View menu, stored in the settings, read back
// by the next main window, and an open item list shows its node anew.
void TestListWindow::includeSubgroupsIsAViewMenuOption()
{
    const StockTrees trees;
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr" + QString::number(trees.id["Tools"])));
    QCOMPARE(list.names(), QStringList{"Hammer"});
    {
        // Each main window lives only inside its braces. The second reads back the True stored by
        // the first.
        MainForm1 mainForm{MainFormServices()};
        auto *option = mainForm.findChild<QAction *>("mnuIncludeSubgroups");
        QVERIFY(option);
        QVERIFY(option->isCheckable());
        QVERIFY(!option->isChecked());
        QCOMPARE(option->text(), QStringLiteral("Include subgroups"));
        option->trigger();
        QCOMPARE(Setting("MaterialList", "IncludeSubgroups"), QStringLiteral("True"));
        // Triggering the option reloads the open list, which now shows the whole Tools subtree.
        QCOMPARE(list.names(), QStringList({"Hammer", "Drill", "Bit"}));
    }
    {
        MainForm1 mainForm{MainFormServices()};
        auto *option = mainForm.findChild<QAction *>("mnuIncludeSubgroups");
        QVERIFY(option->isChecked());
        option->trigger();
        QCOMPARE(Setting("MaterialList", "IncludeSubgroups"), QStringLiteral("False"));
        QCOMPARE(list.names(), QStringList{"Hammer"});
    }
    // Written by another program instance: the next node load reads it.
    SetSetting("MaterialList", "IncludeSubgroups", "True");
    QVERIFY(list.clickNode("gr" + QString::number(trees.id["Drills"])));
    QCOMPARE(list.names(), QStringList({"Drill", "Bit"}));
    SubgroupsOption::instance().setOn(false);
}

void TestListWindow::storedFilterIsAppliedSilently()
{
    AddItem("Cheap", 0, 1);
    AddItem("Dear", 0, 50);
    SetSetting("FilterMaterial", "chkCost", "1");
    SetSetting("FilterMaterial", "cmbCost", ">");
    SetSetting("FilterMaterial", "txtCost", "10");
    SetSetting("FilterMaterial", "FilterStatus", "On");
    ListWindow list("Material");
    QCOMPARE(list.names(), QStringList{"Dear"});
    // The filter button is green while a stored filter is applied.
    QCOMPARE(list.button("cmdFilter")->palette().color(QPalette::Button), QColor(0, 255, 0));
    // The node condition begins with the root's condition, with the filter after it.
    QVERIFY(list.window().NodeCondition.startsWith(" where Categories=0"));
    QVERIFY(m_prompts->modalDialogs().isEmpty());

    // Both zero-level alternatives are narrowed by the filter.
    list.chooseView("Zero level items");
    QVERIFY(list.clickNode("gr1"));
    QCOMPARE(list.names(), QStringList{"Dear"});

    // The rent view ignores it rather than failing.
    list.chooseView("Rent");
    QVERIFY(list.clickNode("gr1"));
    QVERIFY(list.grid()->records().isOpen());
    // The rent view leaves the filter out, and its button shows grey 192,192,192.
    QCOMPARE(list.button("cmdFilter")->palette().color(QPalette::Button), QColor(192, 192, 192));
    QCOMPARE(m_logins, 0);
}

// The window keeps the stored filter it read; a filter written meanwhile
// (by the picker's or another window's filter dialog) is applied by the next
// node load, and so is its removal.
void TestListWindow::filterWrittenElsewhereIsAppliedOnTheNextLoad()
{
    AddItem("Cheap", 0, 1);
    AddItem("Dear", 0, 50);
    ListWindow list("Material");
    QCOMPARE(list.names(), QStringList({"Cheap", "Dear"}));
    QVERIFY(list.clickNode("gr"));
    QCOMPARE(list.names(), QStringList({"Cheap", "Dear"}));

    // The fields are written through the same filter read and write helpers the filter dialogs
    // use, into the settings file the window reads.
    const FilterDefinition &definition = MaterialFilterDefinition();
    FilterFields fields = ReadFilterFields(definition, SettingsFilePath());
    fields.insert("chkCost", "1");
    fields.insert("cmbCost", ">");
    fields.insert("txtCost", "10");
    WriteFilterFields(definition, fields, SettingsFilePath());
    QVERIFY(list.clickNode("gr"));
    QCOMPARE(list.names(), QStringList{"Dear"});
    // A second load of the same node keeps the filter.
    QVERIFY(list.clickNode("gr"));
    QCOMPARE(list.names(), QStringList{"Dear"});

    // Turning the stored status off lets the next load list both items again.
    WriteFilterStatus(definition.section, false, SettingsFilePath());
    QVERIFY(list.clickNode("gr"));
    QCOMPARE(list.names(), QStringList({"Cheap", "Dear"}));
}

// The export holds the grid's columns, captions and rows in the order shown.
void TestListWindow::exportToCsvFollowsTheGrid()
{
    ListTestFiles::Write("MaterialList.ini", "3\r\n1\r\n"); // Cost, then Item Name
    AddItem("Nut", 0, 12);
    AddItem("Bolt, M6", 0, 0.25);
    // A name that starts with "=" checks that the export prefixes it, so a spreadsheet does not
    // read it as a formula.
    AddItem("=2+2", 0, -4);
    ListWindow list("Material");
    // Column 2 is Item Name. Ascending, "=2+2" sorts before "Bolt, M6" and "Nut", so column 1
    // reads costs -4.00, 0.25, 12.00.
    list.pressHeader(2);
    QCOMPARE(list.headers(), QStringList({"Cost", "Item Name"}));
    QCOMPARE(list.names(), QStringList({"-4.00", "0.25", "12.00"}));

    QToolButton *exportButton = list.button("cmdExportCsv");
    QCOMPARE(exportButton->toolTip(), QStringLiteral("Export to CSV"));
    const QString path = TestHome::path(QStringLiteral("items.csv"));
    m_prompts->queueFileName(path);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // The suggested file name ends in "/Items.csv".
    QVERIFY(m_prompts->fileRequests().last().request.fileName.endsWith(QStringLiteral("/Items.csv")));
    // The UTF-8 byte order mark comes first. Figures lose the grid's two decimals, the
    // formula-like name gets a leading apostrophe, the name with a comma is quoted, and two empty
    // fields for minimum and order quantity end every row.
    QCOMPARE(ListTestFiles::Read(QStringLiteral("items.csv")), QByteArray("\xEF\xBB\xBF"
                                                                          "Cost,Item Name,Minimum,Order quantity\r\n"
                                                                          "-4,'=2+2,,\r\n"
                                                                          "0.25,\"Bolt, M6\",,\r\n"
                                                                          "12,Nut,,\r\n"));
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestListWindow::lettersAreCreatedOnce()
{
    AddItem("Anchor");
    AddItem("Bell");
    // Stored view "2" opens the letter tree checked below.
    SetSetting("MaterialList", "GroupMaterial", "2");
    {
        ListWindow list("Material");
        // A to Z, and after them the node of the names that begin with no letter.
        QCOMPARE(list.tree()->root()->childCount(), 27);
        QCOMPARE(list.tree()->root()->child(0)->text(0), QStringLiteral("A"));
        QCOMPARE(list.tree()->root()->child(25)->text(0), QStringLiteral("Z"));
        QCOMPARE(list.tree()->root()->child(26)->text(0), QStringLiteral("#"));
        RecordSet letters;
        OpenQuery(letters, "select * from MaterialABC where GroupName='B'");
        // The row for B holds B's character code, 66, and a time stamp.
        QCOMPARE(letters.value("code").toInt(), 66);
        QVERIFY(!letters.value("TimeRecord").isNull());
        QVERIFY(list.clickNode("gr" + letters.value("GroupID").toString()));
        QCOMPARE(list.names(), QStringList{"Bell"});
        list.chooseView("Categories");
        // Switching away and back brings the letter node and its list back.
        list.chooseView("ABC...Z");
        // The letter node is restored; dragging is not armed in letter views.
        QCOMPARE(list.names(), QStringList{"Bell"});
        // Pressing on the first row's name cell must not arm a drag in a letter view.
        QTest::mousePress(list.grid()->viewport(), Qt::LeftButton, {},
                          list.grid()->visualRect(list.grid()->model()->index(0, 1)).center());
        QVERIFY(!list.grid()->dragArmed());
        QTest::mouseRelease(list.grid()->viewport(), Qt::LeftButton);
    }
    ListWindow again("Company");
    again.chooseView("ABC...Z");
    QCOMPARE(again.tree()->root()->childCount(), 27);
    RecordSet count;
    OpenQuery(count, "select count(*) from MaterialABC");
    // The company window's letter tree reuses the 26 letter rows instead of adding more, and the
    // "#" node has no row.
    QCOMPARE(count.value(0).toInt(), 26);
}

void TestListWindow::groupBeforeItsParentIsLeftOut()
{
    // Taken in the order of Parent: "Late" (parent 3) comes before its
    // parent "Middle" (parent 4) exists, so it is left out with its child.
    const qint32 top = AddGroup("MaterialGroup", "Top");
    const qint32 late = AddGroup("MaterialGroup", "Late", 0);
    const qint32 middle = AddGroup("MaterialGroup", "Middle", 0);
    const qint32 under = AddGroup("MaterialGroup", "Under Late", late);
    Execute(QStringLiteral("update MaterialGroup set Parent=%1 where GroupID=%2").arg(middle).arg(late));
    // Middle is given a parent key beyond every group made here, so Middle, Late and Under Late
    // never find a place.
    Execute(QStringLiteral("update MaterialGroup set Parent=%1 where GroupID=%2").arg(top + 10).arg(middle));
    // A loop of two groups and a group whose parent is missing.
    const qint32 loopA = AddGroup("MaterialGroup", "Loop A");
    const qint32 loopB = AddGroup("MaterialGroup", "Loop B", loopA);
    Execute(QStringLiteral("update MaterialGroup set Parent=%1 where GroupID=%2").arg(loopB).arg(loopA));
    AddGroup("MaterialGroup", "Orphan", 999);
    // A group with a NULL name, shown as a node with blank text.
    Execute(QStringLiteral("insert into MaterialGroup (GroupName,Parent) values (NULL,0)"));
    const qint32 blank = LastKey("MaterialGroup", "GroupID");
    // A group under a kept one is kept, made when its parent is expanded.
    const qint32 kept = AddGroup("MaterialGroup", "Kept", top);

    ListWindow list("Material");
    // Under the root: the blank group, then Top. Every other top-level group is left out.
    QCOMPARE(list.childTexts("gr"), QStringList({"", "Top"}));
    QVERIFY(!list.tree()->node("gr" + QString::number(late)));
    QVERIFY(!list.tree()->node("gr" + QString::number(under)));
    QVERIFY(!list.tree()->node("gr" + QString::number(loopA)));
    QVERIFY(!list.tree()->findNode("Orphan"));
    QVERIFY(!list.tree()->findNode("Loop B"));
    list.tree()->expandAll();
    QStringList shown;
    // After expandAll the iterator walks every node in display order, writing each as "key=text".
    for (QTreeWidgetItemIterator node(list.tree()); *node; ++node)
        shown << ListTree::keyOf(*node) + "=" + (*node)->text(0);
    // The two fixed nodes and the root come first. Then the blank group, Top, and Kept under Top,
    // which is made when Top is expanded.
    QCOMPARE(shown, QStringList({"grall=All items", "grmin=Below minimum", "gr=Item Categories",
                                 "gr" + QString::number(blank) + "=", "gr" + QString::number(top) + "=Top",
                                 "gr" + QString::number(kept) + "=Kept"}));
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestListWindow::storedDeepNodeIsShownWithItsAncestorsOnly()
{
    // Top > Middle > Deep, Top > Side > Side child, Other > Other child.
    const qint32 top = AddGroup("MaterialGroup", "Top");
    const qint32 other = AddGroup("MaterialGroup", "Other");
    const qint32 middle = AddGroup("MaterialGroup", "Middle", top);
    const qint32 side = AddGroup("MaterialGroup", "Side", top);
    const qint32 deep = AddGroup("MaterialGroup", "Deep", middle);
    const qint32 sideChild = AddGroup("MaterialGroup", "Side child", side);
    const qint32 otherChild = AddGroup("MaterialGroup", "Other child", other);
    AddItem("Chisel", deep);
    AddItem("Vice", otherChild);
    // The stored node is three levels down, under Top and Middle.
    SetSetting("MaterialList", "MaterialGroup", "gr" + QString::number(deep));

    ListWindow list("Material");
    ListTree *tree = list.tree();
    QTreeWidgetItem *deepNode = tree->selectedNode();
    QCOMPARE(ListTree::keyOf(deepNode), "gr" + QString::number(deep));
    QCOMPARE(deepNode->text(0), QStringLiteral("Deep"));
    QCOMPARE(list.names(), QStringList{"Chisel"});
    QCOMPARE(ListTree::keyOf(deepNode->parent()), "gr" + QString::number(middle));
    QCOMPARE(ListTree::keyOf(deepNode->parent()->parent()), "gr" + QString::number(top));
    // The chain ends at the tree's root: root > Top > Middle > Deep.
    QCOMPARE(deepNode->parent()->parent()->parent(), tree->root());
    QVERIFY(deepNode->parent()->isExpanded());
    QVERIFY(deepNode->parent()->parent()->isExpanded());
    QVERIFY(!deepNode->isExpanded());
    // Both children of Top exist, because Top is expanded to show the chain.
    QCOMPARE(list.childTexts("gr" + QString::number(top)), QStringList({"Middle", "Side"}));

    // The branches beside the chain are there, collapsed, their children not
    // made yet but offered for expanding.
    for (const qint32 branch : {side, other}) {
        QTreeWidgetItem *node = tree->node("gr" + QString::number(branch));
        QVERIFY(node);
        QVERIFY(!node->isExpanded());
        QCOMPARE(node->childCount(), 0);
        QCOMPARE(node->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }
    // Deep has no child groups, so it shows no expand arrow.
    QCOMPARE(deepNode->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    // Expanding a branch makes its children; asking for a node by key makes it.
    QTreeWidgetItem *otherNode = tree->node("gr" + QString::number(other));
    otherNode->setExpanded(true);
    QCOMPARE(otherNode->childCount(), 1);
    QCOMPARE(ListTree::keyOf(otherNode->child(0)), "gr" + QString::number(otherChild));
    QCOMPARE(otherNode->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QVERIFY(list.clickNode("gr" + QString::number(otherChild)));
    QCOMPARE(list.names(), QStringList{"Vice"});
    // Asking for a node by key builds Side child under Side without expanding Side.
    QTreeWidgetItem *sideChildNode = tree->node("gr" + QString::number(sideChild));
    QVERIFY(sideChildNode);
    QCOMPARE(sideChildNode->text(0), QStringLiteral("Side child"));
    QCOMPARE(ListTree::keyOf(sideChildNode->parent()), "gr" + QString::number(side));
    QVERIFY(!sideChildNode->parent()->isExpanded());
    // An unknown key and a key with a leading zero find nothing, so keys must match their text
    // exactly.
    QVERIFY(!tree->node("gr999"));
    QVERIFY(!tree->node("gr0" + QString::number(deep)));
}

void TestListWindow::expandingMakesTheChildrenInTableOrder()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    QList<qint32> ids;
    for (const char *name : {"Saws", "Drills", "Planes", "Clamps"})
        ids << AddGroup("MaterialGroup", name, tools);
    // Blades under Saws gives Saws a child of its own.
    AddGroup("MaterialGroup", "Blades", ids[0]);

    ListWindow list("Material");
    ListTree *tree = list.tree();
    QTreeWidgetItem *toolsNode = tree->node("gr" + QString::number(tools));
    QCOMPARE(toolsNode->childCount(), 0);
    // Right on the current node expands it, as the user does.
    QVERIFY(list.clickNode("gr" + QString::number(tools)));
    // Right on the current collapsed node expands it and makes its children.
    QTest::keyClick(tree, Qt::Key_Right);
    QVERIFY(toolsNode->isExpanded());
    QStringList made;
    for (int child = 0; child < toolsNode->childCount(); ++child)
        made << ListTree::keyOf(toolsNode->child(child)) + "=" + toolsNode->child(child)->text(0);
    // The groups were added as Saws, Drills, Planes, Clamps but appear by name. Saws ends up at
    // index 3.
    QCOMPARE(
        made,
        QStringList({"gr" + QString::number(ids[3]) + "=Clamps", "gr" + QString::number(ids[1]) + "=Drills",
                     "gr" + QString::number(ids[2]) + "=Planes", "gr" + QString::number(ids[0]) + "=Saws"}));
    QCOMPARE(toolsNode->child(3)->childCount(), 0);
    // Saws has Blades, not yet made, so it still offers an expand arrow. Clamps has none.
    QCOMPARE(toolsNode->child(3)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(toolsNode->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Collapsing and expanding again makes nothing twice.
    toolsNode->setExpanded(false);
    toolsNode->setExpanded(true);
    // Expanding again adds no second set of four children.
    QCOMPARE(toolsNode->childCount(), 4);
}

void TestListWindow::companyTreeLoadsCategoriesLazily()
{
    const qint32 suppliers = AddGroup("CompanyGroup", "Suppliers");
    const qint32 local = AddGroup("CompanyGroup", "Local", suppliers);
    AddGroup("CompanyGroup", "Nobody");
    const qint32 acme = AddCompany("Acme", suppliers);
    // Acme Branch is a company under Acme, in the same category.
    const qint32 branch = AddCompany("Acme Branch", suppliers, acme);
    const qint32 free = AddCompany("Freelance");
    AddItem("Widget");
    // Every item gets Acme as its vendor, so only Acme's node lists the Widget.
    Execute(QStringLiteral("update Material set Vendor=%1").arg(acme));
    // Stored view "4" opens the vendor tree. Category nodes use keys "grcat<id>" and companies
    // "gr<id>".
    SetSetting("MaterialList", "GroupMaterial", "4");

    ListWindow list("Material");
    const QString category = "grcat" + QString::number(suppliers);
    // Under the root: the categories by name, then the company that has no category.
    QCOMPARE(list.childTexts("gr"), QStringList({"Nobody", "Suppliers", "Freelance"}));
    QTreeWidgetItem *node = list.tree()->node(category);
    QVERIFY(node->font(0).bold());
    QCOMPARE(node->foreground(0).color(), QColor(0, 0, 255));
    // A category's subcategories are made at once. Its companies are not made yet.
    QCOMPARE(list.childTexts(category), QStringList{"Local"});
    QVERIFY(list.tree()->node("grcat" + QString::number(local)));
    // The root of the vendor tree lists nothing.
    QCOMPARE(list.grid()->rowKey(1), 0);
    QVERIFY(list.clickNode("gr" + QString::number(free)));
    QCOMPARE(list.grid()->rowKey(1), 0);

    // A click on a category leaves the grid; a double click fills it into
    // the tree, purple, and leaves the grid too.
    QVERIFY(list.clickNode(category));
    QCOMPARE(list.window().selectedNodeKey(), category);
    QCOMPARE(list.grid()->rowKey(1), 0);
    list.doubleClickNode(category);
    // The double click adds the category's companies after its subcategories, and Acme's branch
    // beneath Acme.
    QCOMPARE(list.childTexts(category), QStringList({"Local", "Acme"}));
    QCOMPARE(list.childTexts("gr" + QString::number(acme)), QStringList{"Acme Branch"});
    QVERIFY(list.tree()->node("gr" + QString::number(branch)));
    QCOMPARE(node->foreground(0).color(), QColor(192, 0, 192));
    QVERIFY(node->isExpanded());
    QVERIFY(list.clickNode("gr" + QString::number(acme)));
    QCOMPARE(list.names(), QStringList{"Widget"});

    // The category is remembered with the node and opened again.
    list.close();
    // ProjCategory keeps the filled category's key, and the next window fills it again.
    QCOMPARE(Setting("MaterialList", "ProjCategory"), category);
    ListWindow again("Material");
    QCOMPARE(again.childTexts(category), QStringList({"Local", "Acme"}));
    QCOMPARE(again.names(), QStringList{"Widget"});
}

void TestListWindow::badStoredSettings_data()
{
    // One row per bad stored value: the setting's key, its value, whether a view still ends up
    // selected, and whether the grid opens.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("viewSelected");
    QTest::addColumn<bool>("gridOpen");

    QTest::newRow("view not offered") << "GroupMaterial"
                                      << "6" << false << false;
    QTest::newRow("view not a number") << "GroupMaterial"
                                       << "abc" << false << false;
    QTest::newRow("node deleted") << "MaterialGroup"
                                  << "gr9999" << true << false;
    // A node key with a quote and a percent sign, which is not a group id.
    QTest::newRow("node key not a key") << "MaterialGroup"
                                        << "gr'%" << true << false;
}

void TestListWindow::badStoredSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, viewSelected);
    QFETCH(bool, gridOpen);

    AddItem("Loose");
    SetSetting("MaterialList", key, value);
    ListWindow list("Material");
    QCOMPARE(list.views()->currentIndex() >= 0, viewSelected);
    QCOMPARE(list.grid()->records().isOpen(), gridOpen);
    // With the grid not open, the count label is empty.
    QCOMPARE(list.count(), QString());
    QVERIFY(m_prompts->messages().isEmpty());
    // Choosing a view or a node repairs it.
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));
    QCOMPARE(list.names(), QStringList{"Loose"});
}

void TestListWindow::failingQueryKeepsTheGrid()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Loose");
    ListWindow list("Material");
    QCOMPARE(list.names(), QStringList{"Loose"});
    // A column file naming a field the list cannot deliver makes the query
    // fail: the login is asked for and the grid keeps what it showed.
    Execute("alter table Material rename column Cost to Price2");
    QVERIFY(list.clickNode("gr" + QString::number(tools)));
    QCOMPARE(m_logins, 1);
    QCOMPARE(list.names(), QStringList{"Loose"});
    QVERIFY(list.grid()->records().isOpen());
}

void TestListWindow::afterEditReselectsTheRecord()
{
    for (int item = 1; item <= 100; ++item)
        AddItem(QStringLiteral("Item %1").arg(item, 3, 10, QLatin1Char('0')));
    // With the 100 keys in a row, the last key minus 80 is the 20th item, which is why row 20 is
    // expected below.
    const qint32 edited = LastKey("Material") - 80;
    ListWindow list("Material");
    Execute(QStringLiteral("update Material set MaterialName='Renamed' where PKey=%1").arg(edited));
    // With 0 as the third argument, the edited record is reselected and also becomes the top row.
    // With 12, the top row is 12.
    list.window().AfterEdit("gr", edited, 0, false);
    QCOMPARE(list.grid()->currentRow(), 20);
    QCOMPARE(list.grid()->cellText(20, 1), QStringLiteral("Renamed"));
    QCOMPARE(list.grid()->topRow(), 20);
    QCOMPARE(list.count(), QStringLiteral("20/100"));
    list.window().AfterEdit("gr", edited, 12, false);
    QCOMPARE(list.grid()->topRow(), 12);
    // An empty node key does nothing; an unknown one neither.
    list.window().AfterEdit(QString(), edited, 0, false);
    list.window().AfterEdit("gr777", edited, 0, false);
    QCOMPARE(list.grid()->currentRow(), 20);

    // RefereshGrid keeps the position.
    list.grid()->selectRow(7);
    list.grid()->setTopRow(3);
    // Reloading keeps both the selected row and the first row shown.
    list.window().RefereshGrid();
    QCOMPARE(list.grid()->currentRow(), 7);
    QCOMPARE(list.grid()->topRow(), 3);
}

void TestListWindow::closingStoresViewNodeAndCategory()
{
    // A CompanyType group named Big, shown by the Types view.
    const qint32 tools = AddGroup("CompanyType", "Big");
    AddCompany("Acme");
    {
        ListWindow list("Company");
        list.chooseView("Types");
        QVERIFY(list.clickNode("gr" + QString::number(tools)));
        list.grid()->setColumnWidth(1, 150);
        list.close();
        // Closing the company list does not end the program, and the list is no longer found as
        // open.
        QCOMPARE(m_endings, 0);
        QVERIFY(!PersonListF::openWindowOfKind("Company"));
        // Shown again, the same window loads again.
        list.window().show();
        QCOMPARE(list.views()->currentText(), QStringLiteral("Types"));
        QCOMPARE(list.window().selectedNodeKey(), "gr" + QString::number(tools));
        QCOMPARE(list.grid()->columnWidth(1), 150);
    }
    // "3" is the stored id of the Types view chosen above.
    QCOMPARE(Setting("CompanyList", "GroupCompany"), QStringLiteral("3"));
    QCOMPARE(Setting("CompanyList", "CompanyType"), "gr" + QString::number(tools));
    QVERIFY(Setting("CompanyList", "ProjCategory") == "<none>");
    QVERIFY(ReadSetting(ProgramFile("ProjectGr.ini"), "GridColumnCompanyList", "Column1", QString()).toInt() >
            0);
}

void TestListWindow::closingTheItemListEndsTheProgram()
{
    ListWindow list("Material");
    list.close();
    // Closing the item list calls the end-program function once and stores the default view "1".
    QCOMPARE(m_endings, 1);
    QCOMPARE(Setting("MaterialList", "GroupMaterial"), QStringLiteral("1"));
}

void TestListWindow::mainWindowOpensTheLists()
{
    // The counter from init is removed for this slot. The last check expects the main form hidden
    // once the item list closes.
    PersonListF::setEndProgramFunction(nullptr);
    MainFormServices services;
    // Login is always granted. Each list window is a PersonListF whose pbRegim is set to the kind
    // asked for.
    services.requireLogin = [] { return true; };
    services.createListWindow = [](const QString &kind) -> QWidget * {
        auto *list = new PersonListF;
        list->pbRegim = kind;
        return list;
    };
    MainForm1 mainForm(services);
    mainForm.show();
    mainForm.openListWindow("Company");
    PersonListF *companies = PersonListF::openWindowOfKind("Company");
    QVERIFY(companies);
    QVERIFY(companies->grid()->hasFocus() || companies->isVisible());
    QMdiSubWindow *frame = mainForm.mdiArea()->activeSubWindow();
    QCOMPARE(frame->widget(), companies);
    // The company button turns green while its list is open.
    QCOMPARE(Control<QToolButton>(mainForm, "cmdCompany")->palette().color(QPalette::Button),
             ColourOfValue(ColourByName("green")));

    // Activating the company list puts it back to its normal state.
    frame->showMaximized();
    mainForm.openListWindow("Material");
    mainForm.mdiArea()->setActiveSubWindow(frame);
    // Activating the list again through the MDI area takes it out of the maximised state.
    QVERIFY(!(frame->windowState() & Qt::WindowMaximized));
    // Once active it may be maximised: the workspace hides and shows the list
    // while maximising it, which is no activation.
    frame->showMaximized();
    QCoreApplication::processEvents();
    QCOMPARE(mainForm.mdiArea()->activeSubWindow(), frame);
    QVERIFY(frame->isMaximized());
    // Coming back to the program from another window activates no child.
    QWidget elsewhere;
    // A second top-level window takes activation away from the program.
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY(elsewhere.isActiveWindow());
    mainForm.activateWindow();
    QTRY_VERIFY(mainForm.isActiveWindow());
    QCoreApplication::processEvents();
    QCOMPARE(mainForm.mdiArea()->activeSubWindow(), frame);
    QVERIFY(frame->isMaximized());
    // The next activation puts it back again.
    mainForm.openListWindow("Material");
    mainForm.mdiArea()->setActiveSubWindow(frame);
    QVERIFY(!(frame->windowState() & Qt::WindowMaximized));

    // Closing the item list ends the program at once.
    PersonListF *items = PersonListF::openWindowOfKind("Material");
    QVERIFY(items);
    // The item list sits inside its MDI frame, and closing that frame closes the list.
    items->parentWidget()->close();
    QVERIFY(!mainForm.isVisible());
}

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
