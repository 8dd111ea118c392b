// The list commands through the list window: delete with its guards, the
// group commands, dropping a row on the tree, Find, the movements, New and
// Edit. The movement, catalogue and editor windows are stood in for by
// recorders installed where the program installs the real ones.

#include "ListWindowFixture.h"
#include "ScriptedPrompts.h"
#include "lists/CommandKeys.h"
#include "shell/DialogServices.h"
#include "shell/EditorServices.h"
#include "shell/MainForm1.h"
#include "shell/ScanInput.h"
#include "shell/StocktakeService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QMetaEnum>
#include <QPushButton>
#include <QQueue>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>

using namespace ListWindowFixture;

namespace {

using Setup = std::function<qint32()>; // seeds rows, returns the key of the row to act on

// Formats a key as decimal text for SQL and for tree node keys, e.g. 7 gives "7".
QString Key(qint32 key)
{
    return QString::number(key);
}

// Builds a tree node key from a group id, e.g. 12 gives "gr12"; the tests use the bare "gr" for
// the root node.
QString Gr(qint32 id)
{
    return "gr" + Key(id);
}

// The argument is appended after "from", so it carries both the table and its condition, e.g.
// "Material where PKey=3". The result is -1 when the query returns no row, so a failed count is
// told apart from a count of zero.
int Count(const QString &tableAndCondition)
{
    RecordSet records;
    OpenQuery(records, "select count(*) from " + tableAndCondition);
    return records.eof() ? -1 : records.value(0).toInt();
}

// Returns the first column of the first row, or an invalid QVariant when the query returns no row;
// callers pass the result through ToLong or toString.
QVariant Scalar(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    return records.eof() ? QVariant() : records.value(0);
}

// Locations are groups kept in the "Location" table; a parent of 0 puts the new location at the
// top of the tree.
qint32 AddLocation(const QString &name, qint32 parent = 0)
{
    return ListWindowFixture::AddGroup("Location", name, parent);
}

// Inserts one MaterialAction row with a fixed date and a price of 0 and returns its key through
// LastKey. The type, quantity, source, destination and company are written as given, so tests
// choose them. For example, type 0 with `to` set to a location is used to put stock there.
qint32 AddMovement(qint32 item, qint32 type, double quantity, qint32 from, qint32 to, qint32 company = 0)
{
    Execute(
        QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Price,FromLocation,"
                       "ToLocation,Company) values (%1,%2,'2024-03-05 00:00:00',%3,0,%4,%5,%6)")
            .arg(item)
            .arg(type)
            .arg(quantity)
            .arg(from)
            .arg(to)
            .arg(company));
    // LastKey is read right after the insert, so it yields the row just added.
    return LastKey("MaterialAction");
}

// A click on column 1 of a grid row, as the user makes it.
void ClickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    // Grid rows are 1-based and model indexes 0-based, hence row - 1. The click lands at the
    // centre of column 1, as a user's click would, so the view's own selection rules apply: plain,
    // Shift and Ctrl.
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// The rows shown highlighted.
QList<int> HighlightedRows(ListGrid *grid)
{
    // Collects, in ascending 1-based order, the rows whose column-1 cell is selected, so the
    // result compares directly with the expected lists in deleteRangeOfRows_data.
    QList<int> rows;
    for (int row = 1; row <= grid->dataRowCount(); ++row) {
        if (grid->selectionModel()->isSelected(grid->model()->index(row - 1, 1)))
            rows << row;
    }
    return rows;
}

void SelectKey(ListGrid *grid, qint32 key)
{
    // rowOfKey gives a positive row only when the key is shown in the grid. The check fails with
    // the missing key in its text before any row is selected.
    const int row = grid->rowOfKey(key);
    QVERIFY2(row > 0, qPrintable("no row of key " + Key(key)));
    grid->selectRow(row);
}

} // namespace

// QtTest runs each private slot as a test, calling init before and cleanup after each one. Each
// slot ending in _data supplies the rows of the slot of the same name. The members record what the
// dialogs and editors were asked, and queue what they answer.
class TestListCommandsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void deleteGuards_data();
    void deleteGuards();
    void deleteRangeOfRows_data();
    void deleteRangeOfRows();
    void deletingTheOnlyRecordLeavesTheBlankRow();

    void deleteGroupRefusals_data();
    void deleteGroupRefusals();
    void deleteEmptyLetter();
    void newGroupIsSelectedButNotLoaded();
    void renameWithItselfAsParent();
    void groupNameTrimmedForLocationsOnly_data();
    void groupNameTrimmedForLocationsOnly();
    void groupCommandOnADeepGroupSelectsIt_data();
    void groupCommandOnADeepGroupSelectsIt();

    void dropOnAnotherCategory();
    void dropInTheLocationView();
    void locationNodeStartsStocktake();

    void findInTheGridWrapsAround();
    void findByBarCodeSelectsTheNode();
    void findWithSeveralMatches();
    void findByLetterReachesANodeNotShownYet();
    void findNothing();
    void findFilesByTheFoldedLetter_data();
    void findFilesByTheFoldedLetter();

    void scanSelectsTheItem_data();
    void scanSelectsTheItem();
    void unknownScanChangesNothing();
    void typingAtAPersonsPaceIsTheGridsOwn();
    void scannedItemOutsideTheView();

    void receiveInTheLocationViewReselectsTheRow();
    void newAndEditHandTheirDefaults();
    void movementInputsOfTheCompanyAndRentLists();

    void filterFromTheCommandBar();
    void printShowsTheListReport();

    void keysClickTheirCommands_data();
    void keysClickTheirCommands();
    void keysAreDistinctAndNoStandardKey();
    void refreshKeyReloadsTheNode();

private:
    // What the stand-ins were asked.
    QList<MovementDialogRequest> m_movements;
    // Filled in call order by the catalogue dialog recorder; tests read its table, tekKey, search
    // and name fields.
    QList<CatalogueDialogRequest> m_catalogueRequests;
    // One entry per editor opened, for any of the three list kinds; tests read the key, category,
    // location, last node key and top row passed to it.
    QList<EditorRequest> m_editors;
    // What they answer.
    std::function<MovementDialogOutcome(const MovementDialogRequest &)> m_movementAnswer;
    // Each call of the catalogue dialog dequeues one answer; when the queue is empty the call gets
    // a default-constructed outcome.
    QQueue<CatalogueDialogOutcome> m_catalogueAnswers;

    // Handed to FreshProgramFolder by reference; findNothing expects it still to be 0 after a
    // failed search.
    int m_logins = 0;
    // Recreated in every init, so queued answers and recorded message texts never carry over from
    // one test to the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // Types into the target at a pace of the test's own: `stepMs` between
    // keys on the clock of the window's scan filter; "\n" is Enter.
    void typeAtPace(ListWindow &list, QWidget *target, const QString &keys, qint64 stepMs);
    // Not reset in init, so it only grows across the run; typeAtPace steps it before each key it
    // sends.
    qint64 m_keyClock = 0;
};

// A fresh program folder comes first, then the prompts and the records are reset, then the
// recorders are installed. The lambdas capture this, which is why cleanup removes them again.
void TestListCommandsWindow::init()
{
    FreshProgramFolder(m_logins);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_movements.clear();
    m_catalogueRequests.clear();
    m_editors.clear();
    m_catalogueAnswers.clear();
    // By default the movement dialog answers false; the tests treat this as a cancelled dialog.
    m_movementAnswer = [](const MovementDialogRequest &) { return false; };
    InstallMovementDialog([this](const MovementDialogRequest &request) {
        m_movements << request;
        return m_movementAnswer(request);
    });
    InstallCatalogueDialog([this](const CatalogueDialogRequest &request) {
        m_catalogueRequests << request;
        // An empty queue answers with a default outcome rather than failing, so a test queues only
        // the answers it cares about.
        return m_catalogueAnswers.isEmpty() ? CatalogueDialogOutcome() : m_catalogueAnswers.dequeue();
    });
    // Each editor kind gets an opener whose first member records the request; its second member is
    // left null.
    for (const char *kind : {"Material", "Company", "User"})
        InstallEditorOpeners(kind, {[this](const EditorRequest &request) { m_editors << request; }, nullptr});
}

// Uninstalls every hook that init installed, so no later code calls into lambdas that capture this
// test object.
void TestListCommandsWindow::cleanup()
{
    InstallMovementDialog(nullptr);
    InstallCatalogueDialog(nullptr);
    for (const char *kind : {"Material", "Company", "User"})
        InstallEditorOpeners(kind, {});
    m_prompts.reset();
}

// --- Delete -------------------------------------------------------------------------

void TestListCommandsWindow::deleteGuards_data()
{
    // The list kind whose window is opened, the view chosen in it, and the node to click. An empty
    // node means the letter node "A", found at run time.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("node");
    // The setup seeds the rows and returns the key of the record to delete; messages lists what is
    // expected after the confirmation, and deleted says whether the record should be gone.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    // An item with any movement is refused with a message and kept.
    QTest::newRow("item with a movement")
        << "Material"
        << "Categories"
        << "gr" << Setup([] {
               const qint32 item = AddItem("Drill");
               AddMovement(item, 0, 2, 0, 0);
               return item;
           })
        << QStringList{"You can't delete. You have actions for this Material"} << false;
    QTest::newRow("free item") << "Material"
                               << "Categories"
                               << "gr" << Setup([] { return AddItem("Drill"); }) << QStringList{} << true;
    // A company named as an item's preferred vendor is refused.
    QTest::newRow("company as vendor")
        << "Company"
        << "Categories"
        << "gr" << Setup([] {
               const qint32 company = AddCompany("Acme");
               // Creates an item and points its Vendor column at the company, which links them
               // without any movement.
               Execute("update Material set Vendor=" + Key(company) + " where PKey=" + Key(AddItem("Drill")));
               return company;
           })
        << QStringList{"You can't delete. Company use in prefer vendor for material "} << false;
    // A company named in a movement's Company column is refused.
    QTest::newRow("company in a movement")
        << "Company"
        << "Categories"
        << "gr" << Setup([] {
               const qint32 company = AddCompany("Acme");
               AddMovement(AddItem("Drill"), 0, 1, 0, 0, company);
               return company;
           })
        << QStringList{"You can't delete. Company use in material action"} << false;
    // In the user list in letter view, confirming reports nothing further, yet the row stays in
    // the table.
    QTest::newRow("user list only reloads") << "User"
                                            << "ABC...Z"
                                            << "" << Setup([] {
                                                   // The users table is named in lower case; its key is
                                                   // read back with LastKey.
                                                   Execute("insert into users (UserName) values ('Ann')");
                                                   return LastKey("users");
                                               })
                                            << QStringList{} << false;
}

// Seeds the rows, opens the list in the chosen view, clicks the node and selects the record. It
// then answers Yes to the confirmation and checks the prompts, the table and the grid against the
// row's expectation.
void TestListCommandsWindow::deleteGuards()
{
    QFETCH(QString, kind);
    QFETCH(QString, view);
    QFETCH(QString, node);
    QFETCH(Setup, setup);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);

    const qint32 key = setup();
    ListWindow list(kind);
    list.chooseView(view);
    // For the user list the node is the first node anywhere in the tree with the exact text "A",
    // the letter of "Ann".
    if (node.isEmpty()) // the letter node of the record
        node = ListTree::keyOf(list.tree()->findItems("A", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    QVERIFY(list.clickNode(node));
    SelectKey(list.grid(), key);

    // Only one Yes is queued; it is taken by the confirmation, which comes before any guard runs.
    m_prompts->queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(list.button("cmdDelete"), Qt::LeftButton);

    // The confirmation is always the first message; a refusal adds its own text after it.
    QStringList expected{"Are you sure you want to delete this record?"};
    expected << messages;
    QCOMPARE(m_prompts->messageTexts(), expected);
    // Every kind but User uses its own name as the table name.
    const QString table = kind == "User" ? "users" : kind;
    // The record must be gone from the table (count 0) when deleted, and still present (count 1)
    // when refused.
    QCOMPARE(Count(table + " where PKey=" + Key(key)), deleted ? 0 : 1);
    // The grid must agree with the table: the key is shown again only when the record survived.
    QCOMPARE(list.grid()->rowOfKey(key) > 0, !deleted);
}

using RowClicks = QList<std::pair<int, Qt::KeyboardModifiers>>;

void TestListCommandsWindow::deleteRangeOfRows_data()
{
    // The clicks are 1-based rows with their modifiers; highlighted is the selection they should
    // make, left the names remaining after Delete, and currentAfter the current row after the
    // delete.
    QTest::addColumn<RowClicks>("clicks");
    QTest::addColumn<QList<int>>("highlighted");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("currentAfter");

    // A4 has a movement: it is refused and stays.
    QTest::newRow("Shift+click down") << RowClicks{{3, {}}, {5, Qt::ShiftModifier}} << QList<int>{3, 4, 5}
                                      << QStringList{"A1", "A2", "A4", "A6", "A7"} << 3;
    // A Ctrl+click after a plain click extends from row 2 to row 5 as a range rather than toggling
    // one row. A4 in row 4 is refused, so A2, A3 and A5 go and row 2 stays current.
    QTest::newRow("Ctrl+click extends as a range")
        << RowClicks{{2, {}}, {5, Qt::ControlModifier}} << QList<int>{2, 3, 4, 5}
        << QStringList{"A1", "A4", "A6", "A7"} << 2;
    // Row 3 stays the anchor: Shift to 4 and then Ctrl to 6 highlight rows 3 to 6, and all but the
    // guarded A4 are deleted.
    QTest::newRow("Ctrl+click after Shift+click")
        << RowClicks{{3, {}}, {4, Qt::ShiftModifier}, {6, Qt::ControlModifier}} << QList<int>{3, 4, 5, 6}
        << QStringList{"A1", "A2", "A4", "A7"} << 3;
    // The row the selection started on stays current, as the rows below it
    // move up into the deleted ones' places.
    QTest::newRow("Shift+click up") << RowClicks{{5, {}}, {3, Qt::ShiftModifier}} << QList<int>{3, 4, 5}
                                    << QStringList{"A1", "A2", "A4", "A6", "A7"} << 5;
    // Deleting rows 6 and 7, the last two, leaves five rows, and the current row becomes 1.
    QTest::newRow("ending at the last row")
        << RowClicks{{7, {}}, {6, Qt::ShiftModifier}} << QList<int>{6, 7}
        << QStringList{"A1", "A2", "A3", "A4", "A5"} << 1;
}

// Adds seven items A1 to A7 in order and gives A4 a movement, then applies the clicks and deletes
// the selection.
void TestListCommandsWindow::deleteRangeOfRows()
{
    QFETCH(RowClicks, clicks);
    QFETCH(QList<int>, highlighted);
    QFETCH(QStringList, left);
    QFETCH(int, currentAfter);

    QList<qint32> keys;
    for (const char *name : {"A1", "A2", "A3", "A4", "A5", "A6", "A7"})
        keys << AddItem(name);
    // keys[3] is A4, which sits in row 4 of the unsorted root list.
    AddMovement(keys[3], 0, 1, 0, 0);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));
    for (const auto &[row, modifiers] : clicks)
        ClickRow(list.grid(), row, modifiers);
    QCOMPARE(HighlightedRows(list.grid()), highlighted);

    m_prompts->queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(list.button("cmdDelete"), Qt::LeftButton);

    QCOMPARE(list.names(), left);
    QCOMPARE(list.grid()->currentRow(), currentAfter);
    // The refusal message is expected only when row 4, the guarded A4, was among the highlighted
    // rows.
    const bool guardedRowInRange = highlighted.contains(4);
    QCOMPARE(m_prompts->messageTexts().contains("You can't delete. You have actions for this Material"),
             guardedRowInRange);

    // No answer: No is the default, nothing is deleted.
    QTest::mouseClick(list.button("cmdDelete"), Qt::LeftButton);
    // The second Delete had no queued answer; the default No deleted nothing, so the names are
    // those from the first delete.
    QCOMPARE(list.names(), left);
}

// Deletes the only item of Tools and checks that the grid then shows a single blank row with key
// 0.
void TestListCommandsWindow::deletingTheOnlyRecordLeavesTheBlankRow()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Drill", tools);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(Gr(tools)));

    m_prompts->queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(list.button("cmdDelete"), Qt::LeftButton);
    // An empty node still shows one row, with an empty name.
    QCOMPARE(list.names(), QStringList{""});
    // The blank row carries key 0; the second Delete relies on this.
    QCOMPARE(list.grid()->rowKey(1), 0);

    // Delete on the blank row deletes nothing and says nothing more.
    AddItem("Loose");
    // "Loose" belongs to no category and the grid is not reloaded, so the current row is still the
    // blank one. Two messages in all over both deletes, and "Loose" surviving, show that this
    // Delete removed nothing.
    m_prompts->queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(list.button("cmdDelete"), Qt::LeftButton);
    QCOMPARE(Count("Material"), 1);
    QCOMPARE(m_prompts->messageTexts().size(), 2);
}

// --- Groups -------------------------------------------------------------------------

void TestListCommandsWindow::deleteGroupRefusals_data()
{
    // The view, a setup that returns the group id to delete (0 for the letter node), and the
    // expected refusal text.
    QTest::addColumn<QString>("view");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");

    // Tools has the child category Drills, which blocks deleting Tools.
    QTest::newRow("category with a child") << "Categories" << Setup([] {
        const qint32 tools = AddGroup("MaterialGroup", "Tools");
        AddGroup("MaterialGroup", "Drills", tools);
        return tools;
    }) << "You cannot delete this category. It has child categories.";
    // No group row is added here: the letter view creates the "A" node for "Anvil", and 0 tells
    // the test to look it up.
    QTest::newRow("letter with items") << "ABC...Z" << Setup([] {
        AddItem("Anvil");
        return 0; // the letter A, created by the view
    }) << "You cannot delete this Letter. Letter has items";
    // Two units come into Hall and two go out again, so nothing is left there, yet the past
    // movements still block the delete.
    QTest::newRow("location with a past movement") << "Locations" << Setup([] {
        const qint32 hall = AddLocation("Hall");
        const qint32 item = AddItem("Drill");
        AddMovement(item, 0, 2, 0, hall);
        AddMovement(item, 1, -2, hall, 0);
        return hall;
    }) << "You cannot delete this Location. Location has items";
}

// Answers Yes to the confirmation of Delete Group and checks that the refusal follows it and that
// nothing was removed.
void TestListCommandsWindow::deleteGroupRefusals()
{
    QFETCH(QString, view);
    QFETCH(Setup, setup);
    QFETCH(QString, message);

    qint32 id = setup();
    ListWindow list("Material");
    list.chooseView(view);
    // With id 0, the id of the letter node "A" is recovered from its node key through NodeIdOfKey.
    if (id == 0)
        id = NodeIdOfKey(
            ListTree::keyOf(list.tree()->findItems("A", Qt::MatchExactly | Qt::MatchRecursive).value(0)));
    QVERIFY(list.clickNode(Gr(id)));

    m_prompts->queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(list.button("cmdDeleteGroup"), Qt::LeftButton);
    QCOMPARE(m_prompts->messageTexts(),
             (QStringList{"Are you sure you want to delete this record?", message}));
    // The node must still be in the tree.
    QVERIFY(list.tree()->node(Gr(id)));
    // The group row must still be in the table the tree is built from, named by the window's
    // TreeSource.
    QCOMPARE(Count(list.window().TreeSource + " where GroupID=" + Key(id)), 1);
}

// Only "Bolt" exists, so the letter A holds no items. Confirming removes its node, leaves B,
// raises no further message and keeps the letter view chosen.
void TestListCommandsWindow::deleteEmptyLetter()
{
    AddItem("Bolt");
    ListWindow list("Material");
    list.chooseView("ABC...Z");
    const QString letterA =
        ListTree::keyOf(list.tree()->findItems("A", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    QVERIFY(list.clickNode(letterA));

    m_prompts->queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(list.button("cmdDeleteGroup"), Qt::LeftButton);
    // Only the confirmation is shown; an empty letter needs no refusal.
    QCOMPARE(m_prompts->messageTexts().size(), 1);
    QVERIFY(list.tree()->findItems("A", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    QVERIFY(!list.tree()->findItems("B", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    QCOMPARE(list.views()->currentText(), QString("ABC...Z"));
}

// A new group is created below the selected Tools and becomes the selected node. The grid keeps
// showing the items of Tools.
void TestListCommandsWindow::newGroupIsSelectedButNotLoaded()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Hammer", tools);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(Gr(tools)));

    // The answer is accepted, has a name of 500 'n' characters and has Tools as its parent; the
    // full name must be stored and shown.
    m_catalogueAnswers.enqueue({true, QString(500, 'n'), tools});
    QTest::mouseClick(list.button("cmdNewGroup"), Qt::LeftButton);

    QCOMPARE(m_catalogueRequests.size(), 1);
    QCOMPARE(m_catalogueRequests[0].table, QString("MaterialGroup"));
    // A tekKey of 0 asks the dialog for a new record rather than an edit.
    QCOMPARE(m_catalogueRequests[0].tekKey, 0);
    // The new group's id must be above that of Tools, proving a row was inserted.
    const qint32 id = LastKey("MaterialGroup", "GroupID");
    QVERIFY(id > tools);
    // The new row's Code is expected to be 1.
    QCOMPARE(ToLong(Scalar("select Code from MaterialGroup where GroupID=" + Key(id))), 1);
    QTreeWidgetItem *node = list.tree()->node(Gr(id));
    QVERIFY(node);
    QCOMPARE(node->text(0), QString(500, 'n'));
    QCOMPARE(ListTree::keyOf(node->parent()), Gr(tools));
    QCOMPARE(list.tree()->selectedNode(), node);
    // Selecting the new node does not load its items: the grid still lists Hammer from Tools.
    QCOMPARE(list.names(), QStringList{"Hammer"});

    // Cancel and a blank name add nothing.
    m_catalogueAnswers.enqueue({false, "Saws", 0});
    // One cancelled answer and one whose name is only spaces; the two clicks use both. The count
    // stays at 2, Tools and the first new group.
    m_catalogueAnswers.enqueue({true, "   ", 0});
    QTest::mouseClick(list.button("cmdNewGroup"), Qt::LeftButton);
    QTest::mouseClick(list.button("cmdNewGroup"), Qt::LeftButton);
    QCOMPARE(Count("MaterialGroup"), 2);
}

// Renames Drills while naming Drills itself as its parent. The stored parent then becomes 0 and
// the node moves to the root, keeping the selection.
void TestListCommandsWindow::renameWithItselfAsParent()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    const qint32 drills = AddGroup("MaterialGroup", "Drills", tools);
    const qint32 bits = AddGroup("MaterialGroup", "Bits", drills);
    ListWindow list("Material");
    list.chooseView("Categories");
    // The tree is expanded so that the nested Drills and Bits nodes exist before they are clicked
    // or looked up.
    list.tree()->expandAll();
    QVERIFY(list.clickNode(Gr(drills)));

    m_catalogueAnswers.enqueue({true, "Power drills", drills});
    QTest::mouseClick(list.button("cmdEditGroup"), Qt::LeftButton);
    // An edit hands the dialog the key of the group being edited.
    QCOMPARE(m_catalogueRequests.value(0).tekKey, drills);
    QCOMPARE(ToLong(Scalar("select Parent from MaterialGroup where GroupID=" + Key(drills))), 0);
    QCOMPARE(list.tree()->node(Gr(drills))->text(0), QString("Power drills"));
    QCOMPARE(list.tree()->node(Gr(drills))->parent(), list.tree()->root());
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(drills)));

    // Below its own subgroup: refused with a message, nothing changed.
    m_catalogueAnswers.enqueue({true, "Loop", bits});
    // Bits is a child of Drills, so making it Drills' parent is refused. That message is the only
    // one, as rename asks no confirmation, and the name stays as it was.
    QTest::mouseClick(list.button("cmdEditGroup"), Qt::LeftButton);
    QCOMPARE(m_prompts->messageTexts().size(), 1);
    QCOMPARE(Scalar("select GroupName from MaterialGroup where GroupID=" + Key(drills)).toString(),
             QString("Power drills"));
}

// Each row gives the view, its group table, the command clicked and the name expected after
// entering "  Hand tools ". Only locations are trimmed.
void TestListCommandsWindow::groupNameTrimmedForLocationsOnly_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");

    QTest::newRow("new category") << "Categories"
                                  << "MaterialGroup"
                                  << "cmdNewGroup"
                                  << "  Hand tools ";
    QTest::newRow("renamed type") << "Types"
                                  << "MaterialType"
                                  << "cmdEditGroup"
                                  << "  Hand tools ";
    QTest::newRow("new location") << "Locations"
                                  << "Location"
                                  << "cmdNewGroup"
                                  << "Hand tools";
    QTest::newRow("renamed location") << "Locations"
                                      << "Location"
                                      << "cmdEditGroup"
                                      << "Hand tools";
}

// Creates a top-level group "Old", selects it and answers the dialog with a padded name and parent
// 0.
void TestListCommandsWindow::groupNameTrimmedForLocationsOnly()
{
    QFETCH(QString, view);
    QFETCH(QString, table);
    QFETCH(QString, button);
    QFETCH(QString, stored);

    const qint32 old = AddGroup(table, "Old");
    ListWindow list("Material");
    list.chooseView(view);
    QVERIFY(list.clickNode(Gr(old)));

    m_catalogueAnswers.enqueue({true, "  Hand tools ", 0});
    QTest::mouseClick(list.button(qPrintable(button)), Qt::LeftButton);

    // A new group is the table's last key; a rename keeps the id of "Old".
    const qint32 id = button == "cmdNewGroup" ? LastKey(table, "GroupID") : old;
    // For a new group the id must exceed that of "Old", showing a row was inserted.
    QVERIFY(button == "cmdEditGroup" || id > old);
    QCOMPARE(Scalar("select GroupName from " + table + " where GroupID=" + Key(id)).toString(), stored);
    // The stored name and the node text must be the same, trimmed or not.
    QCOMPARE(list.tree()->node(Gr(id))->text(0), stored);
}

// The same deep group is either renamed or given a new child.
void TestListCommandsWindow::groupCommandOnADeepGroupSelectsIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("rename") << "cmdEditGroup";
    QTest::newRow("new group below it") << "cmdNewGroup";
}

// Builds Tools > Drills > Bits > Tips, with Saws > Blades beside it, and opens the window on Tips
// from the saved setting. It then checks that the group acted on ends up selected, at its depth,
// in a tree that was rebuilt.
void TestListCommandsWindow::groupCommandOnADeepGroupSelectsIt()
{
    QFETCH(QString, button);
    // Tools > Drills > Bits > Tips, with Saws > Blades beside.
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    // Saws and Blades are added between Tools and Drills, so the group ids do not follow the depth
    // of the nodes.
    const qint32 saws = AddGroup("MaterialGroup", "Saws");
    AddGroup("MaterialGroup", "Blades", saws);
    const qint32 drills = AddGroup("MaterialGroup", "Drills", tools);
    const qint32 bits = AddGroup("MaterialGroup", "Bits", drills);
    const qint32 tips = AddGroup("MaterialGroup", "Tips", bits);
    AddItem("Carbide tip", tips);
    // The saved node key makes the window open with Tips selected, which the next line checks.
    SetSetting("MaterialList", "MaterialGroup", Gr(tips));
    ListWindow list("Material");
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(tips)));

    // A rename that leaves the group where it is; a new group below it.
    m_catalogueAnswers.enqueue({true, "Hard tips", button == "cmdNewGroup" ? tips : bits});
    // For a rename the parent answered is Bits, Tips' own parent, so Tips stays where it is. For a
    // new group the parent is Tips, so the new group goes below it.
    QTest::mouseClick(list.button(qPrintable(button)), Qt::LeftButton);

    // The new group is the table's last key; a rename shows Tips itself.
    const qint32 shown = button == "cmdNewGroup" ? LastKey("MaterialGroup", "GroupID") : tips;
    QVERIFY(shown == tips || shown > tips);
    QCOMPARE(Scalar("select GroupName from MaterialGroup where GroupID=" + Key(shown)).toString(),
             QString("Hard tips"));
    QTreeWidgetItem *node = list.tree()->selectedNode();
    QCOMPARE(ListTree::keyOf(node), Gr(shown));
    QCOMPARE(node->text(0), QString("Hard tips"));
    QCOMPARE(ListTree::keyOf(node->parent()), Gr(button == "cmdNewGroup" ? tips : bits));
    // Three levels up: for a rename Tips > Bits > Drills > Tools; for a new group new > Tips >
    // Bits > Drills.
    QCOMPARE(ListTree::keyOf(node->parent()->parent()->parent()),
             Gr(button == "cmdNewGroup" ? drills : tools));
    // The rebuilt tree makes the branch beside only when it is expanded.
    QCOMPARE(list.tree()->node(Gr(saws))->childCount(), 0);
    // The grid still lists the items of Tips, since a new group is selected without loading it.
    QCOMPARE(list.names(), QStringList{"Carbide tip"});
}

// --- Drop -----------------------------------------------------------------------------

void TestListCommandsWindow::dropOnAnotherCategory()
{
    // Calls the drop handler directly with the target node key instead of dragging with the mouse.
    // Saw's Categories column becomes Saws, the reloaded Tools grid shows only Hammer, and Tools
    // stays selected.
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    const qint32 saws = AddGroup("MaterialGroup", "Saws");
    AddItem("Hammer", tools);
    const qint32 saw = AddItem("Saw", tools);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(Gr(tools)));
    SelectKey(list.grid(), saw);

    list.window().TreeView1_DragDrop(Gr(saws));
    QCOMPARE(ToLong(Scalar("select Categories from Material where PKey=" + Key(saw))), saws);
    QCOMPARE(list.names(), QStringList{"Hammer"});
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(tools)));

    // The root and the blank row do nothing.
    list.grid()->selectRow(1);
    // Dropping onto the root "gr" leaves the list as it was.
    list.window().TreeView1_DragDrop("gr");
    QCOMPARE(list.names(), QStringList{"Hammer"});
}

// In the Locations view a drop opens the movement dialog as a transfer from the selected node's
// location to the target's. The default answer is false, so nothing is moved.
void TestListCommandsWindow::dropInTheLocationView()
{
    const qint32 hall = AddLocation("Hall");
    const qint32 yard = AddLocation("Yard");
    const qint32 drill = AddItem("Drill");
    AddMovement(drill, 0, 4, 0, hall);
    ListWindow list("Material");
    list.chooseView("Locations");
    QVERIFY(list.clickNode(Gr(hall)));
    SelectKey(list.grid(), drill);

    list.window().TreeView1_DragDrop(Gr(yard));
    QCOMPARE(m_movements.size(), 1);
    // A transfer of an item has no movement key (pbActKey 0) and names both locations.
    QCOMPARE(m_movements[0].pbRegim, QString("Transfer"));
    QCOMPARE(m_movements[0].pbMatKey, drill);
    QCOMPARE(m_movements[0].pbActKey, 0);
    QCOMPARE(m_movements[0].pbLocation, hall);
    QCOMPARE(m_movements[0].pbLocationTo, yard);

    // The item is selected again before dropping it on its own location, Hall.
    SelectKey(list.grid(), drill);
    list.window().TreeView1_DragDrop(Gr(hall));
    // A drop onto the location the item is already in opens no dialog.
    QCOMPARE(m_movements.size(), 1);
}

void TestListCommandsWindow::locationNodeStartsStocktake()
{
    // Shelf is nested under Hall, so the menu is checked on a top-level node and on a child node.
    const qint32 hall = AddLocation("Hall");
    const qint32 shelf = AddLocation("Shelf", hall);
    ListWindow list("Material");
    list.chooseView("Locations");
    QVERIFY(list.clickNode(Gr(hall)));
    // Without the command the node has no menu.
    QVERIFY(!std::unique_ptr<QMenu>(list.window().nodeMenu(list.tree()->node(Gr(hall)))));

    // Collects the location keys that the stocktake command is started with.
    QList<qint32> started;
    // Installing the command is what makes location nodes offer the menu.
    InstallStocktakeCommand([&started](qint32 location) { started << location; });
    for (const qint32 location : {hall, shelf}) {
        // nodeMenu returns a menu the caller owns; the unique_ptr deletes it after each check.
        const std::unique_ptr<QMenu> menu(list.window().nodeMenu(list.tree()->node(Gr(location))));
        QVERIFY(menu);
        auto *stocktake = menu->findChild<QAction *>("mnuNodeStocktake");
        QVERIFY(stocktake);
        QCOMPARE(stocktake->text(), QString("Stocktake..."));
        // Triggering the action runs the installed command at once, which records the location.
        stocktake->trigger();
    }
    QCOMPARE(started, (QList<qint32>{hall, shelf}));
    // The root names no location; the categories are no locations.
    QVERIFY(!std::unique_ptr<QMenu>(list.window().nodeMenu(list.tree()->node("gr"))));
    // Switching to the Categories view: its root, a category rather than a location, offers no
    // menu either.
    list.chooseView("Categories");
    QVERIFY(!std::unique_ptr<QMenu>(list.window().nodeMenu(list.tree()->node("gr"))));
    // Uninstalls the command so later tests find location nodes without a menu.
    InstallStocktakeCommand({});
}

// --- Find -------------------------------------------------------------------------------

void TestListCommandsWindow::findInTheGridWrapsAround()
{
    // Three items at the root with Saw selected in row 2. Finding " DRILL " wraps past the end
    // back to row 1, so the match ignores case and the surrounding spaces.
    AddItem("Drill");
    AddItem("Saw");
    AddItem("Hammer");
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));
    list.grid()->selectRow(2);

    m_catalogueAnswers.enqueue({true, " DRILL ", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    // A find opens the catalogue dialog with search set.
    QCOMPARE(m_catalogueRequests.value(0).search, true);
    QCOMPARE(list.grid()->currentRow(), 1);

    // The last text is offered again; only the current row matches.
    list.grid()->selectRow(2);
    // The dialog is offered the last text as it was kept, trimmed but not lower-cased. "saw" from
    // row 2 matches only the current row, so the row stays 2 and no message appears.
    m_catalogueAnswers.enqueue({true, "saw", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QCOMPARE(m_catalogueRequests.value(1).name, QString("DRILL"));
    QCOMPARE(list.grid()->currentRow(), 2);
    QVERIFY(m_prompts->messageTexts().isEmpty());
}

// The search text equals the bar code of Saw in Tools. A find from the root moves the tree to
// Tools and the current row to Saw.
void TestListCommandsWindow::findByBarCodeSelectsTheNode()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Hammer", tools);
    const qint32 saw = AddItem("Saw", tools);
    Execute("update Material set BarCode='4006381333931' where PKey=" + Key(saw));
    AddItem("Loose");
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));

    m_catalogueAnswers.enqueue({true, "4006381333931", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(tools)));
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), saw);
}

// "drill" matches one item in Tools and one in Power. The FindResult dialog lists both names with
// the first preselected, and the user picks row 1.
void TestListCommandsWindow::findWithSeveralMatches()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    const qint32 power = AddGroup("MaterialGroup", "Power");
    AddItem("Hand drill", tools);
    const qint32 powerDrill = AddItem("Power drill", power);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));

    QStringList offered;
    int firstSelected = -1;
    // The queued handler runs when the modal dialog opens; it reads the offered names, changes the
    // row, presses OK and returns the dialog's result.
    m_prompts->queueModal([&](QDialog &dialog) {
        auto *entries = Control<QListWidget>(dialog, "List1");
        for (int i = 0; i < entries->count(); ++i)
            offered << entries->item(i)->text();
        firstSelected = entries->currentRow();
        entries->setCurrentRow(1);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        return dialog.result();
    });
    m_catalogueAnswers.enqueue({true, "drill", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QCOMPARE(offered, (QStringList{"Hand drill", "Power drill"}));
    QCOMPARE(firstSelected, 0);
    // Choosing Power drill switches the tree to Power and the grid to that item.
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(power)));
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), powerDrill);

    // Cancel ends the search where it was.
    QVERIFY(list.clickNode("gr"));
    // Cancel in the list of matches leaves the root selected.
    m_prompts->queueModal([](QDialog &dialog) {
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        return dialog.result();
    });
    m_catalogueAnswers.enqueue({true, "drill", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QCOMPARE(list.tree()->selectedNode(), list.tree()->root());
    // Both searches opened the FindResult dialog, and no other modal dialog was shown.
    QCOMPARE(m_prompts->modalDialogs(), (QStringList{"FindResult", "FindResult"}));
}

void TestListCommandsWindow::findByLetterReachesANodeNotShownYet()
{
    // A "B" below "A" comes before the top "B" when the tree is walked
    // node by node, each node before its children.
    for (const char *letter : {"A", "B"})
        Execute(QString("insert into MaterialABC (GroupName,Parent,code) values ('%1',0,%2)")
                    .arg(letter)
                    .arg(int(letter[0])));
    // The two top letters were inserted with a code equal to the character code of their letter;
    // the second B uses 66, the same code as 'B', under A.
    const qint32 a = ToLong(Scalar("select GroupID from MaterialABC where GroupName='A'"));
    Execute("insert into MaterialABC (GroupName,Parent,code) values ('B'," + Key(a) + ",66)");
    // The key of the B nested under A, which Find should reach first.
    const qint32 nestedB = LastKey("MaterialABC", "GroupID");
    const qint32 bell = AddItem("Bell");
    AddItem("Anvil");
    // Saved before the window is built, so it applies when the window opens; the nodes checked
    // below are letter nodes.
    SetSetting("MaterialList", "GroupMaterial", "2");
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    // The A node has no children yet, so Find has to create the nested B while walking the tree.
    QCOMPARE(list.tree()->root()->child(0)->childCount(), 0);

    m_catalogueAnswers.enqueue({true, "Bell", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QTreeWidgetItem *node = list.tree()->selectedNode();
    // Find selects the nested B under A, not the top-level B, and puts Bell as the current row.
    QCOMPARE(ListTree::keyOf(node), Gr(nestedB));
    QCOMPARE(ListTree::keyOf(node->parent()), Gr(a));
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), bell);
}

void TestListCommandsWindow::findFilesByTheFoldedLetter_data()
{
    // The item name and the text of the node it should be found under: accented first letters fold
    // to their base letter, and a digit goes to "#".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("node"); // the text of the node it is found under
    QTest::newRow("Ü under U") << "Über saw"
                               << "U";
    QTest::newRow("Č under C") << "Český nůž"
                               << "C";
    QTest::newRow("Æ under A") << "Ærø rope"
                               << "A";
    QTest::newRow("digit after Z") << "3M tape"
                                   << "#";
}

// Opens the letter tree, starts from node B and searches the first four characters of the name.
// Find must go to the folded letter's node and show only that item, without a message.
void TestListCommandsWindow::findFilesByTheFoldedLetter()
{
    QFETCH(QString, name);
    QFETCH(QString, node);
    const qint32 item = AddItem(name);
    AddItem("Bell");
    SetSetting("MaterialList", "GroupMaterial", "2");
    ListWindow list("Material");
    // A to Z, then the node of the names that begin with no letter.
    QStringList letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        letters << QString(QLatin1Char(letter));
    // The root's children are A to Z in order, followed by "#".
    QCOMPARE(list.childTexts("gr"), letters + QStringList{"#"});
    QVERIFY(list.clickNode(ListTree::keyOf(list.tree()->findNode("B"))));

    // Only the first four characters are searched, e.g. "Übe" plus "r" for "Über saw".
    m_catalogueAnswers.enqueue({true, name.left(4), 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QCOMPARE(list.tree()->selectedNode()->text(0), node);
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), item);
    QCOMPARE(list.names(), QStringList{name});
    QVERIFY(m_prompts->messageTexts().isEmpty());
}

// The item is a Material, but the Company list is searched. The quote and percent sign are
// searched as plain text, which gives the single "No match found" and no new login.
void TestListCommandsWindow::findNothing()
{
    AddItem("O'Brien clamp");
    ListWindow list("Company");
    QVERIFY(list.clickNode("gr"));
    m_catalogueAnswers.enqueue({true, "O'Brien 50%", 0});
    QTest::mouseClick(list.button("cmdFind"), Qt::LeftButton);
    QCOMPARE(m_prompts->messageTexts(), QStringList{"No match found"});
    QCOMPARE(m_logins, 0);
}

// --- Scans -----------------------------------------------------------------------------------

void TestListCommandsWindow::typeAtPace(ListWindow &list, QWidget *target, const QString &keys, qint64 stepMs)
{
    // The window owns a ScanInput named "scanInput"; the test fails here if it is absent.
    auto *scan = list.window().findChild<ScanInput *>(QStringLiteral("scanInput"));
    QVERIFY(scan);
    // Replaces the scan filter's clock with m_keyClock, so the time between keys is set by the
    // test rather than by real waiting.
    scan->setClock([this] { return m_keyClock; });
    list.window().activateWindow();
    // The window must be active before focus is set, or the keys would not reach the target.
    QVERIFY(QTest::qWaitForWindowActive(&list.window()));
    target->setFocus();
    for (const QChar key : keys) {
        // The clock is advanced before each key, so every key, the first one included, arrives
        // stepMs after the one before.
        m_keyClock += stepMs;
        if (key == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::keyClick(target, key.toLatin1());
    }
}

void TestListCommandsWindow::scanSelectsTheItem_data()
{
    // The target widget (tree or grid) and whether the scan starts from the item's own node.
    QTest::addColumn<bool>("intoTree");
    QTest::addColumn<bool>("fromItsNode");
    QTest::newRow("grid, another node") << false << false;
    QTest::newRow("tree, another node") << true << false;
    QTest::newRow("grid, the item's node") << false << true;
}

// Scans Saw's bar code at 4 ms per key. The tree must end on Tools with Saw current and the Tools
// items listed, without opening an editor or showing a prompt.
void TestListCommandsWindow::scanSelectsTheItem()
{
    QFETCH(bool, intoTree);
    QFETCH(bool, fromItsNode);
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Hammer", tools);
    const qint32 saw = AddItem("Saw", tools);
    AddItem("Wrench", tools);
    Execute("update Material set BarCode='4006381333931' where PKey=" + Key(saw));
    AddItem("Loose");
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(fromItsNode ? Gr(tools) : "gr"));
    list.grid()->selectRow(1);

    // The tree and the grid take the keys in turn, so both halves of the window are covered.
    QWidget *target = intoTree ? static_cast<QWidget *>(list.tree()) : list.grid();
    typeAtPace(list, target, "4006381333931\n", 4);
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(tools)));
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), saw);
    QCOMPARE(list.names(), (QStringList{"Hammer", "Saw", "Wrench"}));
    // The scanner's Enter neither edited the row nor reloaded a node.
    QVERIFY(m_editors.isEmpty());
    QVERIFY(m_prompts->messageTexts().isEmpty());
}

// Scans a code no item has, at 3 ms per key, into the grid and then the tree. The status bar names
// the code, and the node, the current row (Hammer) and the editors are left as they were.
void TestListCommandsWindow::unknownScanChangesNothing()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    const qint32 hammer = AddItem("Hammer", tools);
    const qint32 saw = AddItem("Saw", tools);
    Execute("update Material set BarCode='4006381333931' where PKey=" + Key(saw));
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(Gr(tools)));
    list.grid()->selectRow(1);

    // Its letters would take the grid's keyboard search to "Saw", its
    // Enter would edit the row, were they handed on.
    for (QWidget *target : {static_cast<QWidget *>(list.grid()), static_cast<QWidget *>(list.tree())}) {
        // The same unknown code goes to each target in turn, and each pass is checked on its own.
        typeAtPace(list, target, "SAW-0042\n", 3);
        QCOMPARE(list.window().findChild<QStatusBar *>("StatusBar1")->currentMessage(),
                 QString("No item with the bar code SAW-0042"));
        QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(tools)));
        QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), hammer);
        QVERIFY(m_editors.isEmpty());
    }
    QVERIFY(m_prompts->messageTexts().isEmpty());
}

// Saw's bar code is "SAW", yet keys 150 ms apart are ordinary typing. The grid's keyboard search
// finds Saw, Enter opens its editor, and the status bar stays empty.
void TestListCommandsWindow::typingAtAPersonsPaceIsTheGridsOwn()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    AddItem("Hammer", tools);
    const qint32 saw = AddItem("Saw", tools);
    Execute("update Material set BarCode='SAW' where PKey=" + Key(saw));
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(Gr(tools)));
    list.grid()->selectRow(1);

    // The keyboard search finds "Saw" and Enter edits it.
    typeAtPace(list, list.grid(), "sa\n", 150);
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), saw);
    QCOMPARE(m_editors.size(), 1);
    QCOMPARE(m_editors[0].pbTekKey, saw);
    QCOMPARE(list.window().findChild<QStatusBar *>("StatusBar1")->currentMessage(), QString());
}

// Anvil is in Hall; Bolt has no movement and so appears under no location node. The scan reports
// Bolt by name and code and leaves Hall and Anvil selected.
void TestListCommandsWindow::scannedItemOutsideTheView()
{
    // An item on hand nowhere has no node in the view "Locations".
    const qint32 hall = AddLocation("Hall");
    // Anvil is the only row of Hall, so it stays the current row.
    const qint32 anvil = AddItem("Anvil");
    AddMovement(anvil, 0, 1, 0, hall);
    const qint32 bolt = AddItem("Bolt");
    Execute("update Material set BarCode='0123456789012' where PKey=" + Key(bolt));
    ListWindow list("Material");
    list.chooseView("Locations");
    QVERIFY(list.clickNode(Gr(hall)));

    typeAtPace(list, list.grid(), "0123456789012\n", 5);
    QCOMPARE(list.window().findChild<QStatusBar *>("StatusBar1")->currentMessage(),
             QString("Bolt (bar code 0123456789012) is not in this view"));
    QCOMPARE(list.tree()->selectedNode(), list.tree()->node(Gr(hall)));
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), anvil);
}

// --- Movements, New, Edit -----------------------------------------------------------------

void TestListCommandsWindow::receiveInTheLocationViewReselectsTheRow()
{
    // Four items with one unit each in Hall, and Chisel (items[2]) selected.
    const qint32 hall = AddLocation("Hall");
    QList<qint32> items;
    for (const char *name : {"Anvil", "Bolt", "Chisel", "Drill"}) {
        items << AddItem(name);
        AddMovement(items.last(), 0, 1, 0, hall);
    }
    ListWindow list("Material");
    list.chooseView("Locations");
    QVERIFY(list.clickNode(Gr(hall)));
    SelectKey(list.grid(), items[2]);

    // This answer books five more units of the requested item into the requested location and
    // reports the dialog as accepted.
    m_movementAnswer = [&](const MovementDialogRequest &request) {
        AddMovement(request.pbMatKey, 0, 5, 0, request.pbLocation);
        return true;
    };
    QTest::mouseClick(list.button("cmdReceiv"), Qt::LeftButton);
    QCOMPARE(m_movements.size(), 1);
    QCOMPARE(m_movements[0].pbRegim, QString("Receiving"));
    QCOMPARE(m_movements[0].pbMatKey, items[2]);
    QCOMPARE(m_movements[0].pbLocation, hall);
    const int row = list.grid()->currentRow();
    QCOMPARE(list.grid()->rowKey(row), items[2]);
    const int lastColumn = list.grid()->model()->columnCount() - 1;
    // After the reload the row is still Chisel, and the last column shows 1 + 5 = 6.
    QCOMPARE(list.grid()->cellText(row, lastColumn), QString("6"));

    // A cancelled dialog reloads nothing.
    m_movementAnswer = [](const MovementDialogRequest &) { return false; };
    // Shipping is asked for the same item; the cancelled dialog keeps Chisel current.
    QTest::mouseClick(list.button("cmdSend"), Qt::LeftButton);
    QCOMPARE(m_movements.value(1).pbRegim, QString("Shipping"));
    QCOMPARE(list.grid()->rowKey(list.grid()->currentRow()), items[2]);

    // What the dialog says of the item's minimum goes to the main window's status bar.
    MainForm1 main{MainFormServices()};
    // Once a main window exists, a notice returned by the dialog goes to its status bar, and no
    // prompt is shown.
    const QString notice("Chisel is now below its minimum (0 on hand, minimum 1).");
    m_movementAnswer = [&](const MovementDialogRequest &) { return MovementDialogOutcome(true, notice); };
    QTest::mouseClick(list.button("cmdSend"), Qt::LeftButton);
    QCOMPARE(main.statusBar()->currentMessage(), notice);
    QVERIFY(m_prompts->messageTexts().isEmpty());
}

void TestListCommandsWindow::newAndEditHandTheirDefaults()
{
    const qint32 tools = AddGroup("MaterialGroup", "Tools");
    const qint32 hammer = AddItem("Hammer", tools);
    const qint32 hall = AddLocation("Hall");
    AddMovement(hammer, 0, 1, 0, hall);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode(Gr(tools)));

    // New in the Categories view asks for a new record (key 0) in Tools, with no location, and
    // passes the current node key as pbLastKey.
    QTest::mouseClick(list.button("cmdNew"), Qt::LeftButton);
    QCOMPARE(m_editors.size(), 1);
    QCOMPARE(m_editors[0].pbTekKey, 0);
    QCOMPARE(m_editors[0].pbCategory, tools);
    QCOMPARE(m_editors[0].pbLocation, 0);
    QCOMPARE(m_editors[0].pbLastKey, Gr(tools));

    list.chooseView("Locations");
    QVERIFY(list.clickNode(Gr(hall)));
    SelectKey(list.grid(), hammer);
    // Enter on the grid edits the selected Hammer from the Locations view, passing the location,
    // no category, the node key and the grid's top row.
    QTest::keyClick(list.grid(), Qt::Key_Return);
    QCOMPARE(m_editors.size(), 2);
    QCOMPARE(m_editors[1].pbTekKey, hammer);
    QCOMPARE(m_editors[1].pbLocation, hall);
    QCOMPARE(m_editors[1].pbCategory, 0);
    QCOMPARE(m_editors[1].pbLastKey, Gr(hall));
    QCOMPARE(m_editors[1].pbTopRow, list.grid()->topRow());
}

void TestListCommandsWindow::movementInputsOfTheCompanyAndRentLists()
{
    // The company record is created first so that both windows can refer to it.
    const qint32 acme = AddCompany("Acme");
    {
        // The company window lives only in this block and is destroyed before the material list
        // opens.
        ListWindow list("Company");
        QVERIFY(list.clickNode("gr"));
        SelectKey(list.grid(), acme);
        // Shipping from the company list names the company as vendor, with no item or movement
        // key.
        QTest::mouseClick(list.button("cmdSend"), Qt::LeftButton);
        QCOMPARE(m_movements.size(), 1);
        QCOMPARE(m_movements[0].pbRegim, QString("Shipping"));
        QCOMPARE(m_movements[0].pbVendor, acme);
        QCOMPARE(m_movements[0].pbMatKey, 0);
        QCOMPARE(m_movements[0].pbActKey, 0);
    }

    // A rent row is a movement: a double click returns it through the dialog.
    Execute("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Company,Rent) values (" +
            Key(AddItem("Ladder")) + ",0,'2024-03-05 00:00:00',1," + Key(acme) + ",1)");
    // The rent movement's key; its row in the Rent view carries this key.
    const qint32 rent = LastKey("MaterialAction");
    ListWindow list("Material");
    list.chooseView("Rent");
    // Rent rows are under the node "gr1", not the root.
    QVERIFY(list.clickNode("gr1"));
    SelectKey(list.grid(), rent);
    // A click first makes the row current, then a double click on the same cell. That opens
    // Receiving for the movement (pbActKey) rather than for an item.
    const QRect cell = list.grid()->visualRect(list.grid()->model()->index(list.grid()->currentRow() - 1, 1));
    QTest::mouseClick(list.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_movements.size(), 2);
    QCOMPARE(m_movements[1].pbRegim, QString("Receiving"));
    QCOMPARE(m_movements[1].pbActKey, rent);
    QCOMPARE(m_movements[1].pbMatKey, 0);
}

void TestListCommandsWindow::filterFromTheCommandBar()
{
    // Two items at the root, named for their cost; the filter below keeps only costs above 100,
    // and neither passes.
    AddItem("Cheap", 0, 1);
    AddItem("Dear", 0, 50);
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));

    // Fills the FilterMaterial dialog with cost > 100 and presses OK.
    m_prompts->queueModal([](QDialog &dialog) {
        Control<QCheckBox>(dialog, "chkCost")->setChecked(true);
        Control<QComboBox>(dialog, "cmbCost")->setCurrentText(">");
        Control<QLineEdit>(dialog, "txtCost")->setText("100");
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(list.button("cmdFilter"), Qt::LeftButton);
    // Shown as every node load shows it: the blank row of an empty result.
    QCOMPARE(list.names(), QStringList{""});
    // The blank row is counted, so the counter shows "1/1".
    QCOMPARE(list.count(), QString("1/1"));
    QCOMPARE(list.headers().value(0), QString("Item Name"));
    // The filter button turns green while a filter is applied.
    QCOMPARE(list.button("cmdFilter")->palette().color(QPalette::Button), QColor(0, 255, 0));

    m_prompts->queueModal([](QDialog &dialog) {
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        return dialog.result();
    });
    // Cancel clears the filter: both items return and the button goes back to grey.
    QTest::mouseClick(list.button("cmdFilter"), Qt::LeftButton);
    QCOMPARE(list.names(), (QStringList{"Cheap", "Dear"}));
    QCOMPARE(list.button("cmdFilter")->palette().color(QPalette::Button), QColor(192, 192, 192));
    QCOMPARE(m_prompts->modalDialogs(), (QStringList{"FilterMaterial", "FilterMaterial"}));
}

void TestListCommandsWindow::printShowsTheListReport()
{
    AddItem("Drill");
    ListWindow list("Material");
    list.chooseView("Categories");
    QVERIFY(list.clickNode("gr"));
    QTest::mouseClick(list.button("cmdPrint"), Qt::LeftButton);
    // The print preview is found by its object name among the visible top-level windows and
    // closed, so it does not outlive the test.
    QWidget *preview = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "RptList" && window->isVisible())
            preview = window;
    }
    QVERIFY(preview);
    preview->close();
    QVERIFY(m_prompts->messageTexts().isEmpty());
}

// --- Keys ----------------------------------------------------------------------------

void TestListCommandsWindow::keysClickTheirCommands_data()
{
    // Each row names the list kind, the command button, its key and the expected tooltip, which
    // includes the key's text.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("toolTip"); // empty: the key does nothing, the button is hidden
    QTest::newRow("New") << "Material"
                         << "cmdNew" << QKeySequence(QKeySequence::New) << "New (Ctrl+N)";
    QTest::newRow("Edit") << "Material"
                          << "cmdEdit" << QKeySequence("F2") << "Edit record (F2)";
    QTest::newRow("Delete") << "Material"
                            << "cmdDelete" << QKeySequence(QKeySequence::Delete) << "Delete (Del)";
    QTest::newRow("Find") << "Material"
                          << "cmdFind" << QKeySequence(QKeySequence::Find) << "Find (Ctrl+F)";
    QTest::newRow("Receive") << "Material"
                             << "cmdReceiv" << QKeySequence("Ctrl+Shift+R")
                             << "Item Receiving (Ctrl+Shift+R)";
    QTest::newRow("Ship") << "Material"
                          << "cmdSend" << QKeySequence("Ctrl+Shift+H") << "Item Shipping (Ctrl+Shift+H)";
    QTest::newRow("Transfer") << "Material"
                              << "cmdTransfer" << QKeySequence("Ctrl+Shift+T")
                              << "Transfer item between locations (Ctrl+Shift+T)";
    QTest::newRow("Print") << "Material"
                           << "cmdPrint" << QKeySequence(QKeySequence::Print) << "Print List (Ctrl+P)";
    QTest::newRow("Ship a company") << "Company"
                                    << "cmdSend" << QKeySequence("Ctrl+Shift+H")
                                    << "Item Shipping (Ctrl+Shift+H)";
    // The company list has no transfer, so this key must not click the button.
    QTest::newRow("no Transfer in the company list")
        << "Company"
        << "cmdTransfer" << QKeySequence("Ctrl+Shift+T") << QString();
}

// Presses the key in the grid and then in the tree, and counts the button's clicks.
void TestListCommandsWindow::keysClickTheirCommands()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    QFETCH(QKeySequence, key);
    QFETCH(QString, toolTip);
    // The record selected depends on the list kind.
    const qint32 key1 = kind == "Material" ? AddItem("Drill") : AddCompany("Acme");
    ListWindow list(kind);
    QVERIFY(list.clickNode("gr"));
    SelectKey(list.grid(), key1);
    list.grid()->setFocus();
    QToolButton *button = list.button(qPrintable(command));
    // Counts the button's clicked signals, whether they come from the key or not.
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    QTest::keySequence(list.grid(), key);

    // One click from the grid, and a second from the tree below; none when the key does nothing.
    QCOMPARE(clicked.count(), toolTip.isEmpty() ? 0 : 1);
    if (!toolTip.isEmpty())
        QCOMPARE(button->toolTip(), toolTip);
    // The same key in the tree, the other half of the window.
    list.tree()->setFocus();
    QTest::keySequence(list.tree(), key);
    QCOMPARE(clicked.count(), toolTip.isEmpty() ? 0 : 2);
    // The Print row opens report windows; closing them here keeps them from piling up.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "RptList")
            window->close();
    }
}

// Every shortcut of every action in the window is recorded with its action's name, so a second
// owner of the same key fails with both names. The Refresh key must be among them.
void TestListCommandsWindow::keysAreDistinctAndNoStandardKey()
{
    ListWindow list("Material");
    QHash<QKeySequence, QString> owners;
    for (const QAction *action : list.window().findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts()) {
            QVERIFY2(!owners.contains(key),
                     qPrintable(key.toString() + ": " + owners.value(key) + " and " + action->objectName()));
            owners.insert(key, action->objectName());
        }
    }
    QVERIFY(owners.contains(QKeySequence(QKeySequence::Refresh)));
    // The program's own keys are none of the desktop's standard keys.
    const QMetaEnum standardKeys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (const char *command : {"cmdEdit", "cmdReceiv", "cmdSend", "cmdTransfer"}) {
        // The first key that CommandKeys gives for the command; it must exist.
        const QKeySequence own = CommandKeys(QString::fromLatin1(command)).value(0);
        QVERIFY(!own.isEmpty());
        for (int index = 0; index < standardKeys.keyCount(); ++index) {
            const auto standard = QKeySequence::StandardKey(standardKeys.value(index));
            // The command's key must not be any binding of a standard key on the platform the test
            // runs on.
            QVERIFY2(!QKeySequence::keyBindings(standard).contains(own),
                     qPrintable(own.toString() + " is " + QString::fromLatin1(standardKeys.key(index))));
        }
    }
}

// Bolt is added after the grid has loaded, so it stays unseen until the Refresh key reloads the
// node.
void TestListCommandsWindow::refreshKeyReloadsTheNode()
{
    AddItem("Anvil");
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    AddItem("Bolt"); // by another workstation
    QCOMPARE(list.names(), QStringList{"Anvil"});
    QTest::keySequence(list.grid(), QKeySequence(QKeySequence::Refresh));
    QCOMPARE(list.names(), (QStringList{"Anvil", "Bolt"}));
}

// Builds the application object and runs every private slot as a test; the moc include supplies
// the meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestListCommandsWindow)
#include "tst_listcommandswindow.moc"
