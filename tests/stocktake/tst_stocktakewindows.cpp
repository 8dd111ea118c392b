// The stocktake windows driven as a user does: starting at a location (and
// being refused where a count is open), counting by typing and by scans,
// leaving and continuing, reviewing with goods moved after the start,
// applying once and reading the stocktake afterwards, and the count sheet
// and differences as PDF and CSV.

#include "FakeStocktakeBook.h"
#include "InventoryFixture.h"
#include "ReportPdf.h"
#include "ScriptedPrompts.h"
#include "StocktakeFixture.h"
#include "TestWidgets.h"
#include "reports/ReportPreview.h"
#include "shell/MainForm1.h"
#include "shell/StocktakeService.h"
#include "stocktake/windows/DatabaseStocktakeBook.h"
#include "stocktake/windows/StocktakeCommands.h"
#include "stocktake/windows/StocktakeLinesModel.h"
#include "stocktake/windows/frmCountSheet.h"
#include "stocktake/windows/frmStocktake.h"
#include "stocktake/windows/frmStocktakeReview.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace InventoryFixture;

namespace {

// Reads a file the program wrote as UTF-8 and drops a leading byte order mark, so the first CSV
// record compares as plain text. A file that cannot be opened yields "<unreadable>", which fails
// any comparison against the expected text.
QString ReadUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The shown text of a grid cell by its column heading.
QString Cell(QTableView &grid, int row, int column)
{
    // data() without a role reads the display role, so this is the text the grid shows rather than
    // the stored value.
    return grid.model()->index(row, column).data().toString();
}

// Returns the first row whose item text starts with the name, so marked names such as "Measuring
// tape *" or "Wood glue (not counted)" still match. It returns -1 when no row matches; an index at
// row -1 is invalid, so Cell() then gives an empty string.
int RowOfItem(QTableView &grid, const QString &item)
{
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        if (Cell(grid, row, StocktakeLinesModel::Item).startsWith(item))
            return row;
    }
    return -1;
}

void Click(QWidget &window, const QString &button)
{
    // A real left mouse click on the named push button, so its clicked handling runs as it does
    // for a user.
    QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
}

} // namespace

class TestStocktakeWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startAtLocationAndRefuseSecond();
    void leaveAndContinue();
    void stockMenuOpensOneWindowPerStocktake();
    void countByTyping_data();
    void countByTyping();
    void countByScans();
    void uncountedLinesApart();
    void itemColumnKeepsItsRoom();
    void reviewWithMovementAfterStart();
    void applyOnceThenReadOnly();
    void countSheet_data();
    void countSheet();
    void differencesReport();
    void countAndApplyOverTheDatabase();

private:
    // Starts a stocktake of the store through the command's dialog.
    frmStocktake *startStocktake(qint32 location, bool withSub = false);
    // Records each window the command returns and hands it back unchanged, null included. The
    // QPointer turns null once a window is deleted, so cleanup() deletes only windows still alive.
    frmStocktake *window(frmStocktake *made)
    {
        m_windows << QPointer<frmStocktake>(made);
        return made;
    }

    // Answers modal dialogs, message boxes and file prompts from queued scripts, in the order they
    // were queued. cleanup() fails the test if any prompt came without a script.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Owned by StocktakeBook after init() installs it. The raw pointer lets a test drive and
    // inspect the fake while it is installed.
    FakeStocktakeBook *m_book = nullptr;
    QList<QPointer<frmStocktake>> m_windows;
    qint32 m_store = 0;
    qint32 m_backRoom = 0;
    qint32 m_drill = 0;
    qint32 m_saw = 0;
    qint32 m_glue = 0;
    qint32 m_tape = 0;
};

void TestStocktakeWindows::init()
{
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_store = AddLocation(QStringLiteral("Main store"));
    m_backRoom = AddLocation(QStringLiteral("Back room"));
    auto book = std::make_unique<FakeStocktakeBook>();
    m_book = book.get();
    m_book->locationPaths = {{m_store, QStringLiteral("Main store")},
                             {m_backRoom, QStringLiteral("Back room")}};
    // Each item has a name, a bar code and a cost at which differences are valued: drill 12.5, saw
    // 8, glue 3.2, tape 4. The glue alone is measured in "l".
    m_drill = m_book->addItem(QStringLiteral("Cordless drill"), QStringLiteral("4006381333931"), 12.5);
    m_saw = m_book->addItem(QStringLiteral("Hand saw"), QStringLiteral("4006381333948"), 8);
    m_glue = m_book->addItem(QStringLiteral("Wood glue"), QStringLiteral("4006381333955"), 3.2,
                             QStringLiteral("l"));
    m_tape = m_book->addItem(QStringLiteral("Measuring tape"), QStringLiteral("4006381333962"), 4);
    // The main store holds drills, saws and glue, so a stocktake there has 3 lines. The back room
    // holds only the 6 tapes.
    m_book->move(m_store, m_drill, 10);
    m_book->move(m_store, m_saw, 37);
    m_book->move(m_store, m_glue, 2.5);
    m_book->move(m_backRoom, m_tape, 6);
    // install takes ownership; m_book stays valid until cleanup() installs nullptr.
    StocktakeBook::install(std::move(book));
}

void TestStocktakeWindows::cleanup()
{
    // The windows are deleted before the book is uninstalled, so the book they were opened over is
    // still installed while they go.
    for (const QPointer<frmStocktake> &each : m_windows)
        delete each.data();
    m_windows.clear();
    // Lists every prompt the code raised without a queued script; a non-empty list fails the test.
    QCOMPARE(m_prompts->unscripted(), QStringList());
    m_prompts.reset();
    StocktakeBook::install(nullptr);
}

frmStocktake *TestStocktakeWindows::startStocktake(qint32 location, bool withSub)
{
    // Runs when the command opens its modal start dialog. Returning the dialog's own result passes
    // a refused start, which leaves the dialog open and unaccepted, on to the command.
    m_prompts->queueModal([withSub](QDialog &dialog) {
        Control<QCheckBox>(dialog, QStringLiteral("chkSubLocations"))->setChecked(withSub);
        Click(dialog, QStringLiteral("cmdStart"));
        return dialog.result();
    });
    // Returns the counting window, or null when the dialog was rejected or cancelled.
    return window(StocktakeCommand(location, {}));
}

void TestStocktakeWindows::startAtLocationAndRefuseSecond()
{
    // The location node's location is chosen at first; a category narrows it.
    m_prompts->queueModal([this](QDialog &dialog) {
        auto *location = Control<QComboBox>(dialog, QStringLiteral("cboLocation"));
        // Rejecting here makes StocktakeCommand return null instead of failing inside the handler,
        // so the QVERIFY below reports a wrong default.
        if (location->currentData().toInt() != m_store)
            return int(QDialog::Rejected);
        auto *category = Control<QComboBox>(dialog, QStringLiteral("cboCategory"));
        if (category->currentData().toInt() != 0)
            return int(QDialog::Rejected);
        Click(dialog, QStringLiteral("cmdStart"));
        return dialog.result();
    });
    frmStocktake *counting = window(StocktakeCommand(m_store, {}));
    QVERIFY(counting);
    QCOMPARE(counting->pbNumber, 1);
    QVERIFY(counting->isVisible());
    QCOMPARE(counting->windowTitle(), QStringLiteral("Stocktake 1: Main store"));
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    // Drill, saw and glue: the three items with stock in the main store.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(Control<QLabel>(*counting, QStringLiteral("lblProgress"))->text(),
             QStringLiteral("0 of 3 lines counted"));

    // A second stocktake there: the book's reason, and the dialog stays.
    bool stayedOpen = false;
    m_prompts->queueModal([&stayedOpen](QDialog &dialog) {
        Click(dialog, QStringLiteral("cmdStart"));
        // After Start is refused, the dialog must still be visible and not accepted. Cancel then
        // closes it so the command returns null.
        stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        Click(dialog, QStringLiteral("cmdCancel"));
        return dialog.result();
    });
    // Dismisses the message box that carries the book's reason.
    m_prompts->queueAnswer(PromptAnswer::Ok);
    QVERIFY(!StocktakeCommand(m_store, {}));
    QVERIFY(stayedOpen);
    QCOMPARE(m_prompts->messageTexts(),
             QStringList{QStringLiteral("Stocktake 1 is open at Main store: apply it first.")});

    // Another location is counted at the same time.
    m_prompts->queueModal([this](QDialog &dialog) {
        auto *location = Control<QComboBox>(dialog, QStringLiteral("cboLocation"));
        location->setCurrentIndex(location->findData(m_backRoom));
        Click(dialog, QStringLiteral("cmdStart"));
        return dialog.result();
    });
    // Location 0 lets the handler choose the back room in the combo box; its sheet has the single
    // tape line.
    frmStocktake *backRoom = window(StocktakeCommand(0, {}));
    QVERIFY(backRoom);
    QCOMPARE(backRoom->stocktake().scope.location, m_backRoom);
    QCOMPARE(Control<QTableView>(*backRoom, QStringLiteral("DataGrid1"))->model()->rowCount(), 1);
}

void TestStocktakeWindows::leaveAndContinue()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Hand saw"), StocktakeLinesModel::Counted),
        QStringLiteral("36")));
    Click(*counting, QStringLiteral("cmdClose"));
    // Closing deletes the window, which turns its QPointer null; QTRY_ waits in case the deletion
    // is deferred to the event loop.
    QTRY_VERIFY(m_windows.first().isNull());

    // Continued from the list of open stocktakes; the count was kept.
    QStringList listed;
    m_prompts->queueModal([&listed](QDialog &dialog) {
        auto *stocktakes = Control<QTreeWidget>(dialog, QStringLiteral("lstStocktakes"));
        for (int row = 0; row < stocktakes->topLevelItemCount(); ++row)
            listed << stocktakes->topLevelItem(row)->text(1) + " " + stocktakes->topLevelItem(row)->text(4);
        stocktakes->setCurrentItem(stocktakes->topLevelItem(0));
        Click(dialog, QStringLiteral("cmdContinue"));
        return dialog.result();
    });
    frmStocktake *continued = window(StocktakeCommand(0, {}));
    QVERIFY(continued);
    // The one saw counted shows as 1 of 3 lines.
    QCOMPARE(listed, QStringList{QStringLiteral("Main store 1 of 3")});
    QCOMPARE(continued->pbNumber, 1);
    auto *again = Control<QTableView>(*continued, QStringLiteral("DataGrid1"));
    QCOMPARE(Cell(*again, RowOfItem(*again, "Hand saw"), StocktakeLinesModel::Counted), QStringLiteral("36"));

    // An applied stocktake is listed only when closed ones are asked for.
    m_book->apply(1, UncountedLines::LeaveOut);
    // -1 stays if the handler never runs, so the comparisons below would fail.
    int hidden = -1;
    int shown = -1;
    m_prompts->queueModal([&](QDialog &dialog) {
        auto *stocktakes = Control<QTreeWidget>(dialog, QStringLiteral("lstStocktakes"));
        hidden = stocktakes->topLevelItemCount();
        // Ticking the box refills the list at once, so the count read straight after already
        // includes the applied stocktake.
        Control<QCheckBox>(dialog, QStringLiteral("chkShowClosed"))->setChecked(true);
        shown = stocktakes->topLevelItemCount();
        // Rejecting the list opens nothing, so StocktakeCommand returns null.
        return int(QDialog::Rejected);
    });
    QVERIFY(!StocktakeCommand(0, {}));
    QCOMPARE(hidden, 0);
    QCOMPARE(shown, 1);
}

void TestStocktakeWindows::stockMenuOpensOneWindowPerStocktake()
{
    // A real main window with its MDI area, so the stock menu's action is tested as the shell
    // wires it.
    MainForm1 main{MainFormServices()};
    InstallStocktakeCommandIn(main.mdiArea());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto *stocktake = main.findChild<QAction *>(QStringLiteral("mnuStocktake"));
    QVERIFY(stocktake);
    m_prompts->queueModal([](QDialog &dialog) {
        Click(dialog, QStringLiteral("cmdStart"));
        return dialog.result();
    });
    stocktake->trigger();
    // The started stocktake opens as a single MDI sub-window.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto *counting = qobject_cast<frmStocktake *>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(counting);
    QCOMPARE(counting->windowTitle(), QStringLiteral("Stocktake 1: Back room")); // the first location

    // Continued again: the open window comes to the front, showing the count made meanwhile.
    m_book->setCount(1, 1, 4);
    m_prompts->queueModal([](QDialog &dialog) {
        Click(dialog, QStringLiteral("cmdContinue"));
        return dialog.result();
    });
    stocktake->trigger();
    // The second trigger continues the same stocktake and brings its existing sub-window forward
    // instead of adding one. The progress label also shows the count set through the book after
    // the window opened.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(Control<QLabel>(*counting, QStringLiteral("lblProgress"))->text(),
             QStringLiteral("1 of 1 lines counted"));
    InstallStocktakeCommand({});
}

void TestStocktakeWindows::countByTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved"); // the book's last call; empty: none
    QTest::addColumn<QString>("message");

    QTest::newRow("whole") << "9"
                           << "9"
                           << "setCount %1 9"
                           << "";
    QTest::newRow("fraction") << "2.5"
                              << "2.5"
                              << "setCount %1 2.5"
                              << "";
    // Zero is a count: it is shown, saved and raises progress to 1 of 3, whereas a blank cell
    // counts as nothing.
    QTest::newRow("zero") << "0"
                          << "0"
                          << "setCount %1 0"
                          << "";
    // The -1 reaches the book as a setCount call, yet the cell stays blank and the message is
    // shown.
    QTest::newRow("negative refused") << "-1"
                                      << ""
                                      << "setCount %1 -1"
                                      << "A count cannot be below 0.";
    // Text that is no number never reaches the book, so no call is recorded.
    QTest::newRow("no number") << "lots"
                               << ""
                               << ""
                               << "\"lots\" is no quantity.";
}

void TestStocktakeWindows::countByTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QFETCH(QString, message);

    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    QVERIFY(QTest::qWaitForWindowActive(counting));
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    // Checks that the model's signals and indexes stay consistent through the edit; any breach is
    // reported as a test failure.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int row = RowOfItem(*grid, "Cordless drill");
    // The line key is what the book's setCount call names. It is put into the expected "setCount
    // %1 ..." text.
    const qint32 lineKey = static_cast<StocktakeLinesModel *>(grid->model())->lineAt(row).key;
    // One Ok is queued for the message box raised by the rows that expect a message.
    if (!message.isEmpty())
        m_prompts->queueAnswer(PromptAnswer::Ok);

    // Typed into the cell as a user does: the first key opens the editor,
    // Enter commits (after the event loop's turn).
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, StocktakeLinesModel::Counted));
    QTest::keyClicks(grid, typed.left(1));
    // The first key opened the editor, which took focus, so the rest of the text is typed into it.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && grid->isAncestorOf(editor));
    QTest::keyClicks(editor, typed.mid(1));
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    QCOMPARE(Cell(*grid, row, StocktakeLinesModel::Counted), shown);
    // Starting the stocktake records no call in the fake's list, so an empty expectation requires
    // the list to be empty.
    QCOMPARE(m_book->calls.isEmpty() ? QString() : m_book->calls.last(),
             saved.isEmpty() ? saved : saved.arg(lineKey));
    QCOMPARE(m_prompts->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QTRY_COMPARE(Control<QLabel>(*counting, QStringLiteral("lblProgress"))->text(),
                 QStringLiteral("%1 of 3 lines counted").arg(shown.isEmpty() ? 0 : 1));
}

void TestStocktakeWindows::countByScans()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    QVERIFY(QTest::qWaitForWindowActive(counting));
    auto *scan = Control<QLineEdit>(*counting, QStringLiteral("txtScan"));
    auto *result = Control<QLabel>(*counting, QStringLiteral("lblScanResult"));
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    // The scan box has focus as soon as the window is active, so a scanner's keystrokes land
    // there.
    QCOMPARE(QApplication::focusWidget(), scan);

    // A scanner types the code and Enter; each scan adds one.
    for (int scanned = 0; scanned < 3; ++scanned) {
        QTest::keyClicks(scan, QStringLiteral("4006381333931"));
        QTest::keyClick(scan, Qt::Key_Return);
    }
    // Each Enter scans and then clears the box, so three scans of one code give 3, not one long
    // code.
    QCOMPARE(scan->text(), QString());
    QCOMPARE(Cell(*grid, RowOfItem(*grid, "Cordless drill"), StocktakeLinesModel::Counted),
             QStringLiteral("3"));
    QCOMPARE(result->text(), QStringLiteral("Cordless drill: 3"));
    // The grid's current row follows the last item scanned.
    QCOMPARE(grid->currentIndex().row(), RowOfItem(*grid, "Cordless drill"));

    // A code nobody carries: said beside the box, no message box stops the scanner.
    QTest::keyClicks(scan, QStringLiteral(" 999 "));
    QTest::keyClick(scan, Qt::Key_Return);
    // The book's recorded call is "scan 999", so the spaces around the code are trimmed before the
    // call.
    QCOMPARE(result->text(), QStringLiteral("No item carries the bar code 999."));
    QVERIFY(m_prompts->messages().isEmpty());

    // An item not on the sheet (it lies in the back room's figures) gets a line.
    QTest::keyClicks(scan, QStringLiteral("4006381333962"));
    QTest::keyClick(scan, Qt::Key_Return);
    // The tape is stocked only in the back room, so the store's sheet gains a fourth line for it,
    // marked with " *".
    QCOMPARE(grid->model()->rowCount(), 4);
    const int added = RowOfItem(*grid, "Measuring tape");
    QVERIFY(added >= 0);
    QCOMPARE(Cell(*grid, added, StocktakeLinesModel::Item), QStringLiteral("Measuring tape *"));
    QCOMPARE(Cell(*grid, added, StocktakeLinesModel::Counted), QStringLiteral("1"));
    QCOMPARE(result->text(), QStringLiteral("Measuring tape: 1 (added: not on the sheet)"));
    // Drill and tape are counted, saw and glue are not: 2 of 4.
    QCOMPARE(Control<QLabel>(*counting, QStringLiteral("lblProgress"))->text(),
             QStringLiteral("2 of 4 lines counted"));
    QCOMPARE(m_book->calls, (QStringList{"scan 4006381333931", "scan 4006381333931", "scan 4006381333931",
                                         "scan 999", "scan 4006381333962"}));
}

void TestStocktakeWindows::uncountedLinesApart()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Wood glue"), StocktakeLinesModel::Counted),
        QStringLiteral("2")));
    auto *notCounted = Control<QCheckBox>(*counting, QStringLiteral("chkNotCounted"));
    notCounted->setChecked(true);
    // With the box ticked, counted rows are hidden: the glue, counted as 2, goes, while the
    // uncounted saw and drill stay.
    QVERIFY(grid->isRowHidden(RowOfItem(*grid, "Wood glue")));
    QVERIFY(!grid->isRowHidden(RowOfItem(*grid, "Hand saw")));
    QVERIFY(!grid->isRowHidden(RowOfItem(*grid, "Cordless drill")));
    notCounted->setChecked(false);
    QVERIFY(!grid->isRowHidden(RowOfItem(*grid, "Wood glue")));

    // A blind count hides what is expected.
    QVERIFY(!grid->isColumnHidden(StocktakeLinesModel::OnHand));
    Control<QCheckBox>(*counting, QStringLiteral("chkBlind"))->setChecked(true);
    // A blind count hides the On hand column from the counter.
    QVERIFY(grid->isColumnHidden(StocktakeLinesModel::OnHand));
}

void TestStocktakeWindows::itemColumnKeepsItsRoom()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    QHeaderView *header = grid->horizontalHeader();
    // Sums the widths of the visible columns other than the item column.
    const auto othersWidth = [header] {
        int width = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (column != StocktakeLinesModel::Item && !header->isSectionHidden(column))
                width += header->sectionSize(column);
        }
        return width;
    };
    // Wide: the item names take the room the other columns leave.
    counting->resize(1000, 500);
    // At 1000 pixels wide, the item column takes exactly the viewport width the other columns
    // leave.
    QTRY_COMPARE(header->sectionSize(StocktakeLinesModel::Item) + othersWidth(), grid->viewport()->width());
    // A column hidden gives its room to the items.
    const int before = header->sectionSize(StocktakeLinesModel::Item);
    Control<QCheckBox>(*counting, QStringLiteral("chkBlind"))->setChecked(true);
    // Blind hides On hand, and that column's width goes to the item column.
    QTRY_VERIFY(header->sectionSize(StocktakeLinesModel::Item) > before);
    // Narrow: the grid scrolls sideways rather than squeezing the names away.
    counting->resize(480, 500);
    // At 480 pixels the item column stays 200 pixels wide, and the grid scrolls instead.
    QTRY_COMPARE(header->sectionSize(StocktakeLinesModel::Item), 200);
}

void TestStocktakeWindows::reviewWithMovementAfterStart()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    // While counting, 5 drills are received and 7 saws shipped.
    m_book->move(m_store, m_drill, 5);
    m_book->move(m_store, m_saw, -7);
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Cordless drill"), StocktakeLinesModel::Counted),
        QStringLiteral("14")));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Hand saw"), StocktakeLinesModel::Counted),
        QStringLiteral("30")));

    bool checked = false;
    m_prompts->queueModal([&checked](QDialog &dialog) {
        auto *counted = Control<QTableView>(dialog, QStringLiteral("DataGrid1"));
        auto *uncounted = Control<QTableView>(dialog, QStringLiteral("DataGrid2"));
        // Expected at the start, moved since, on hand now, counted, difference.
        const int drill = RowOfItem(*counted, "Cordless drill");
        const int saw = RowOfItem(*counted, "Hand saw");
        QStringList drillRow;
        QStringList sawRow;
        for (int column :
             {StocktakeLinesModel::Expected, StocktakeLinesModel::Moved, StocktakeLinesModel::OnHand,
              StocktakeLinesModel::Counted, StocktakeLinesModel::Difference}) {
            drillRow << Cell(*counted, drill, column);
            sawRow << Cell(*counted, saw, column);
        }
        // QCOMPARE returns from the function it fails in, so these checks run in a lambda that is
        // called at once. A failure leaves checked false while the handler still returns and
        // closes the dialog; QVERIFY(checked) then fails.
        [&] {
            QCOMPARE(counted->model()->rowCount(), 2);
            // On hand is expected plus moved (10 + 5 = 15, 37 − 7 = 30). The difference is counted
            // minus on hand (14 − 15 = −1, 30 − 30 = 0).
            QCOMPARE(drillRow, (QStringList{"10", "5", "15", "14", "-1"}));
            QCOMPARE(sawRow, (QStringList{"37", "-7", "30", "30", "0"}));
            QCOMPARE(uncounted->model()->rowCount(), 1);
            QCOMPARE(Cell(*uncounted, 0, StocktakeLinesModel::Item), QStringLiteral("Wood glue"));
            QCOMPARE(Control<QLabel>(dialog, QStringLiteral("lblUncounted"))->text(),
                     QStringLiteral("Not counted: 1 line"));
            auto *totals = Control<QLabel>(dialog, QStringLiteral("lblTotals"));
            // Only the drill differs: −1 × 12.50 = −12.50 at cost. The uncounted glue is not
            // adjusted by the default choice.
            QCOMPARE(totals->text(),
                     QStringLiteral("1 adjustment. Value at cost: gains 0.00, losses -12.50, total -12.50"));
            // Counting the glue as 0 writes it off: 2.5 l at 3.20.
            auto *choice = Control<QComboBox>(dialog, QStringLiteral("cboUncounted"));
            choice->setCurrentIndex(choice->findData(static_cast<int>(UncountedLines::CountAsZero)));
            // Counting the glue as 0 adds 2.5 × 3.20 = 8.00 of loss, giving −12.50 − 8.00 =
            // −20.50, and makes a second adjustment.
            QCOMPARE(totals->text(),
                     QStringLiteral("2 adjustments. Value at cost: gains 0.00, losses -20.50, total -20.50"));
            checked = true;
        }();
        // Rejecting the review applies nothing, as the check of the book's calls below confirms.
        return int(QDialog::Rejected);
    });
    Click(*counting, QStringLiteral("cmdReview"));
    QVERIFY(checked);
    QVERIFY(!m_book->calls.join(' ').contains("apply"));
}

void TestStocktakeWindows::applyOnceThenReadOnly()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    // The store now holds 15 drills, so the count of 16 is a gain of 1.
    m_book->move(m_store, m_drill, 5); // received after the start
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Cordless drill"), StocktakeLinesModel::Counted),
        QStringLiteral("16")));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Hand saw"), StocktakeLinesModel::Counted),
        QStringLiteral("37")));

    bool applyStillOffered = true;
    bool choiceFixed = false;
    m_prompts->queueModal([&](QDialog &dialog) {
        auto *choice = Control<QComboBox>(dialog, QStringLiteral("cboUncounted"));
        choice->setCurrentIndex(choice->findData(static_cast<int>(UncountedLines::CountAsZero)));
        Click(dialog, QStringLiteral("cmdApply")); // answered No: nothing written
        Click(dialog, QStringLiteral("cmdApply")); // answered Yes
        // Read after the confirmed apply: the Apply button and the choice must be locked.
        applyStillOffered = Control<QPushButton>(dialog, QStringLiteral("cmdApply"))->isEnabled();
        choiceFixed = !choice->isEnabled() &&
                      choice->currentData().toInt() == static_cast<int>(UncountedLines::CountAsZero);
        return int(QDialog::Accepted);
    });
    // Consumed in order: No to the first confirmation, Yes to the second, and Ok to the message
    // that the stocktake was applied.
    m_prompts->queueAnswer(PromptAnswer::No);
    m_prompts->queueAnswer(PromptAnswer::Yes);
    m_prompts->queueAnswer(PromptAnswer::Ok);
    QSignalSpy applied(counting, &frmStocktake::applied);
    Click(*counting, QStringLiteral("cmdReview"));

    // Only the confirmed apply reaches the book, carrying the uncounted choice made in the combo
    // box.
    QCOMPARE(m_book->calls.filter("apply"), QStringList{QStringLiteral("apply 1 CountAsZero")});
    QCOMPARE(m_prompts->messages().size(), 3);
    QVERIFY(m_prompts->messages().at(0).text.startsWith(
        QStringLiteral("Apply stocktake 1 to Main store?\n\n2 adjustments with a value at cost of 4.50")));
    // The confirmation's default button is No, so pressing Enter alone does not apply.
    QCOMPARE(m_prompts->messages().at(0).defaultButton, PromptAnswer::No);
    QCOMPARE(m_prompts->messages().at(2).text,
             QStringLiteral("Stocktake 1 is applied: 2 adjustments written."));
    // applied is emitted once, for the confirmed apply only.
    QCOMPARE(applied.count(), 1);
    QVERIFY(!applyStillOffered);
    QVERIFY(choiceFixed);
    // The figures are what was counted; the glue was counted as 0.
    QCOMPARE(m_book->figure(m_store, m_drill), 16.0);
    QCOMPARE(m_book->figure(m_store, m_saw), 37.0);
    QCOMPARE(m_book->figure(m_store, m_glue), 0.0);

    // The counting window is read-only now.
    QVERIFY(counting->isReadOnly());
    QVERIFY(!Control<QLineEdit>(*counting, QStringLiteral("txtScan"))->isEnabled());
    const QModelIndex cell = grid->model()->index(0, StocktakeLinesModel::Counted);
    QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsEditable));
    // Besides the flag, setData itself refuses a change to an applied stocktake.
    QVERIFY(!grid->model()->setData(cell, QStringLiteral("1")));
    QVERIFY(Control<QLabel>(*counting, QStringLiteral("lblScope"))
                ->text()
                .endsWith(QStringLiteral("read-only.")));
    // After applying, the review button opens the differences instead of a review that could
    // apply.
    QCOMPARE(Control<QPushButton>(*counting, QStringLiteral("cmdReview"))->text(),
             QStringLiteral("&Differences..."));
}

void TestStocktakeWindows::countSheet_data()
{
    QTest::addColumn<bool>("blind");
    QTest::newRow("with expected") << false;
    QTest::newRow("blind") << true;
}

void TestStocktakeWindows::countSheet()
{
    QFETCH(bool, blind);
    // Started with sub-locations, which the sheet's heading reports.
    frmStocktake *counting = startStocktake(m_store, true);
    QVERIFY(counting);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    const QString csv = folder.filePath(QStringLiteral("sheet.csv"));
    m_prompts->queueModal([blind](QDialog &dialog) {
        Control<QCheckBox>(dialog, QStringLiteral("chkBlind"))->setChecked(blind);
        Click(dialog, QStringLiteral("cmdPdf"));
        Click(dialog, QStringLiteral("cmdCsv"));
        return int(QDialog::Accepted);
    });
    // File names are consumed in order: the PDF's first, then the CSV's.
    m_prompts->queueFileName(pdf);
    m_prompts->queueFileName(csv);
    Click(*counting, QStringLiteral("cmdSheet"));
    QCOMPARE(m_prompts->fileRequests().size(), 2);
    // The first file dialog suggests a name carrying the stocktake's number.
    QCOMPARE(m_prompts->fileRequests().at(0).request.fileName, QStringLiteral("Count sheet 1.pdf"));

    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    QVERIFY2(text.contains(QStringLiteral("Count sheet: stocktake 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Main store and its sub-locations")), qPrintable(text));
    for (const char *expected : {"Location", "Item", "Bar code", "Unit", "Counted", "Cordless drill",
                                 "4006381333931", "Wood glue", "Hand saw"})
        QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
    // The saws' 37 and the glue's 2.5 are what a blind count must not see.
    QCOMPARE(text.contains(QStringLiteral("Expected")), !blind);
    // The leading space keeps a bar code's digits from matching; 37 is the saws' expected count.
    QCOMPARE(text.contains(QStringLiteral(" 37")), !blind);
    QCOMPARE(text.contains(QStringLiteral("2.5")), !blind);

    const QStringList records = ReadUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header plus one record for each of the three lines.
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.first(), blind ? QStringLiteral("Location,Item,Bar code,Unit,Counted")
                                    : QStringLiteral("Location,Item,Bar code,Unit,Expected,Counted"));
    // The counted field is left empty for writing in, so each record ends with a comma. The blind
    // sheet drops the expected column and, with it, the glue's 2.5.
    QVERIFY(records.contains(blind ? QStringLiteral("Main store,Wood glue,4006381333955,l,")
                                   : QStringLiteral("Main store,Wood glue,4006381333955,l,2.5,")));
}

void TestStocktakeWindows::differencesReport()
{
    frmStocktake *counting = startStocktake(m_store);
    QVERIFY(counting);
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    // 2 drills more (25.00 at cost), 3 saws fewer (-24.00), the glue not counted.
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Cordless drill"), StocktakeLinesModel::Counted),
        QStringLiteral("12")));
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Hand saw"), StocktakeLinesModel::Counted),
        QStringLiteral("34")));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("differences.pdf"));
    const QString csv = folder.filePath(QStringLiteral("differences.csv"));
    // Exports both files and opens the preview from inside the review dialog. Rejecting then
    // closes the review without applying.
    m_prompts->queueModal([](QDialog &dialog) {
        auto *choice = Control<QComboBox>(dialog, QStringLiteral("cboUncounted"));
        choice->setCurrentIndex(choice->findData(static_cast<int>(UncountedLines::CountAsZero)));
        Click(dialog, QStringLiteral("cmdPdf"));
        Click(dialog, QStringLiteral("cmdCsv"));
        Click(dialog, QStringLiteral("cmdPreview"));
        return int(QDialog::Rejected);
    });
    QString previewed;
    // The preview opens as a second modal dialog during the first handler's click, so its handler
    // is the next one queued. The cast leaves any other dialog type alone.
    m_prompts->queueModal([&previewed](QDialog &dialog) {
        if (auto *preview = qobject_cast<ReportPreview *>(&dialog))
            previewed = preview->report().title();
        return int(QDialog::Rejected);
    });
    m_prompts->queueFileName(pdf);
    m_prompts->queueFileName(csv);
    Click(*counting, QStringLiteral("cmdReview"));
    QCOMPARE(previewed, QStringLiteral("Stocktake 1: differences"));

    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    QVERIFY2(text.contains(QStringLiteral("Stocktake 1: differences")), qPrintable(text));
    // Gains 25.00, losses -24.00 and -8.00 for 2.5 l of glue counted as 0.
    QVERIFY2(text.contains(QStringLiteral("Gains 25.00, losses -32.00, total -7.00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Wood glue (not counted)")), qPrintable(text));
    // The value column's total under the rows.
    QVERIFY2(text.contains(QStringLiteral("-7.00")), qPrintable(text));
    // Item, unit, book, counted, difference, cost and value: 12 − 10 = 2, and 2 × 12.50 = 25.00.
    QVERIFY2(text.contains(QStringLiteral("Cordless drill pcs 10 12 2 12.50 25.00")), qPrintable(text));

    const QStringList records = ReadUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The CSV writes numbers without fixed decimals (12.5, 25, −8), where the PDF shows 12.50 and
    // 25.00. The uncounted glue is written as counted 0, with its "(not counted)" mark.
    QCOMPARE(records, (QStringList{"Location,Item,Unit,Book,Counted,Difference,Cost,Value",
                                   "Main store,Cordless drill,pcs,10,12,2,12.5,25",
                                   "Main store,Hand saw,pcs,37,34,-3,8,-24",
                                   "Main store,Wood glue (not counted),l,2.5,0,-2.5,3.2,-8"}));
}

void TestStocktakeWindows::countAndApplyOverTheDatabase()
{
    // The windows over the program's own stocktakes: goods received and
    // moved away while counting end as counted, nothing else changes.
    StocktakeBook::install(std::make_unique<DatabaseStocktakeBook>());
    // The figures checked below start from 10 drills in the store, 6 saws on shelf A, 100 screws
    // on shelf B and 4 drills in the back room.
    const StocktakeFixture::Stock stock = StocktakeFixture::MakeStock();
    frmStocktake *counting = startStocktake(stock.store, true);
    QVERIFY(counting);
    auto *grid = Control<QTableView>(*counting, QStringLiteral("DataGrid1"));
    QCOMPARE(grid->model()->rowCount(), 3); // drill, saw, screws; the back room is not counted

    // Both are recorded after the start, so they show as moved rather than expected: 3 drills in,
    // and 1 saw from shelf A to the back room.
    StocktakeFixture::Receive(stock.drill, 3, stock.store);
    StocktakeFixture::Transfer(stock.saw, 1, stock.shelfA, stock.backRoom);
    auto *scan = Control<QLineEdit>(*counting, QStringLiteral("txtScan"));
    // Twelve scans of the drill's bar code add one each.
    for (int scanned = 0; scanned < 12; ++scanned) {
        QTest::keyClicks(scan, QStringLiteral("4006381333931"));
        QTest::keyClick(scan, Qt::Key_Return);
    }
    QCOMPARE(Control<QLabel>(*counting, QStringLiteral("lblScanResult"))->text(),
             QStringLiteral("Drill: 12"));
    // 6 − 1 transferred = 5 on hand, so the count of 5 is no difference.
    QVERIFY(grid->model()->setData(
        grid->model()->index(RowOfItem(*grid, "Saw"), StocktakeLinesModel::Counted), QStringLiteral("5")));

    QStringList drillRow;
    m_prompts->queueModal([&drillRow](QDialog &dialog) {
        auto *counted = Control<QTableView>(dialog, QStringLiteral("DataGrid1"));
        const int drill = RowOfItem(*counted, "Drill");
        for (int column :
             {StocktakeLinesModel::Expected, StocktakeLinesModel::Moved, StocktakeLinesModel::OnHand,
              StocktakeLinesModel::Counted, StocktakeLinesModel::Difference})
            drillRow << Cell(*counted, drill, column);
        Click(dialog, QStringLiteral("cmdApply"));
        return int(QDialog::Accepted);
    });
    m_prompts->queueAnswer(PromptAnswer::Yes);
    m_prompts->queueAnswer(PromptAnswer::Ok);
    Click(*counting, QStringLiteral("cmdReview"));
    // 10 + 3 = 13 on hand against 12 counted gives −1, the only adjustment. The saw matches, and
    // the uncounted screws are left out under the review's default choice.
    QCOMPARE(drillRow, (QStringList{"10", "3", "13", "12", "-1"}));
    QCOMPARE(m_prompts->messages().last().text,
             QStringLiteral("Stocktake 1 is applied: 1 adjustment written."));

    QCOMPARE(StocktakeFixture::Figure(stock.drill, stock.store), 12.0);
    QCOMPARE(StocktakeFixture::Figure(stock.saw, stock.shelfA), 5.0);
    QCOMPARE(StocktakeFixture::Figure(stock.screw, stock.shelfB), 100.0); // left out
    QCOMPARE(StocktakeFixture::Figure(stock.drill, stock.backRoom), 4.0);
    // The transferred saw stays in the back room, which this stocktake does not cover.
    QCOMPARE(StocktakeFixture::Figure(stock.saw, stock.backRoom), 1.0);
    QVERIFY(counting->isReadOnly());
    // The database book, too, leaves the window read-only after applying, with scanning off.
    QVERIFY(!Control<QLineEdit>(*counting, QStringLiteral("txtScan"))->isEnabled());
}

QTEST_MAIN(TestStocktakeWindows)
#include "tst_stocktakewindows.moc"
