// The picker: its selection protocol, its own view beside the shared node,
// New through the modal editor, Find across categories, re-filing by drop,
// New Group and Rename Group.

#include "ListWindowFixture.h"
#include "ScriptedPrompts.h"
#include "lists/CommandPictures.h"
#include "lists/PersonListM.h"
#include "shell/DialogServices.h"
#include "shell/EditorServices.h"
#include "shell/Prompts.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QQueue>
#include <QToolButton>

using namespace ListWindowFixture;

namespace {

// Runs the picker modally; the handler drives it and ends it.
qint32 Pick(ScriptedPrompts &prompts, const QString &kind, qint32 currentKey,
            const std::function<void(PersonListM &)> &drive)
{
    // The handler is queued before pick runs, so it is waiting when the picker goes modal; it gets
    // the picker as a QDialog, lets drive act on it, and hands back whatever result the dialog
    // ended with.
    prompts.queueModal([drive](QDialog &dialog) {
        auto &picker = static_cast<PersonListM &>(dialog);
        drive(picker);
        return dialog.result();
    });
    return PersonListM::pick(kind, currentKey);
}

// Clicks the centre of the node's rectangle in the tree's viewport, so selection goes through the
// tree's own mouse handling. QVERIFY2 returns only from this helper, so the calling test goes on
// after a missing key, though the failure is still recorded.
void ClickNode(PersonListM &picker, const QString &key)
{
    QTreeWidgetItem *node = picker.tree()->node(key);
    QVERIFY2(node, qPrintable(key));
    QTest::mouseClick(picker.tree()->viewport(), Qt::LeftButton, {},
                      picker.tree()->visualItemRect(node).center());
}

// A single click comes before the double click, as with a real mouse, so the node is selected
// before the double-click event arrives.
void DoubleClickNode(PersonListM &picker, const QString &key)
{
    QTreeWidgetItem *node = picker.tree()->node(key);
    QVERIFY2(node, qPrintable(key));
    const QPoint centre = picker.tree()->visualItemRect(node).center();
    QTest::mouseClick(picker.tree()->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(picker.tree()->viewport(), Qt::LeftButton, {}, centre);
}

// Converting to ARGB32 puts every rendered picture in one pixel format, so the != and == checks
// below compare pixels of like images.
QImage Rendered(const QIcon &icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void selectionProtocol_data();
    void selectionProtocol();
    void callersSizeTakesPrecedence();
    void viewIsItsOwnNodeIsShared();
    void closedOnACategoryNodeOpensOnItsLastLoadedNode();
    void materialPickerViews();
    void newCompanyIsSelected();
    void keysOpenTheEditor();
    void findSwitchesToTheRecordsCategory();
    void dropRefilesACompany();
    void groupButtons();
    void eachCommandHasItsOwnPicture();

private:
    // Handed to FreshProgramFolder on each init; findSwitchesToTheRecordsCategory expects it to
    // still be 0 after two Finds.
    int m_logins = 0;
    // Recreated in init and reset in cleanup, so no queued modal or recorded message text carries
    // over from one test to the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Keys created by init: Suppliers holds Acme, while Bolt & Co is filed in no group.
    qint32 m_suppliers = 0;
    qint32 m_acme = 0;
    qint32 m_bolt = 0;
};

// The CompanyList setting points at "gr" plus the Suppliers key, so a Company picker opens on that
// node with Acme as its only record; viewIsItsOwnNodeIsShared checks this through selectedNodeKey.
void TestPicker::init()
{
    FreshProgramFolder(m_logins);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_suppliers = AddGroup("CompanyGroup", "Suppliers");
    m_acme = AddCompany("Acme", m_suppliers);
    m_bolt = AddCompany("Bolt & Co");
    SetSetting("CompanyList", "CompanyGroup", "gr" + QString::number(m_suppliers));
}

void TestPicker::cleanup()
{
    // An empty opener set removes the scripted editors that newCompanyIsSelected and
    // keysOpenTheEditor install.
    InstallEditorOpeners("Company", {});
    m_prompts.reset();
}

void TestPicker::selectionProtocol_data()
{
    QTest::addColumn<QString>("action");
    // Acme's key is known only after init, so the data rows use -1 for it. The value 77 is no
    // record key, so the close rows show that the caller's value comes back unchanged.
    QTest::addColumn<int>("expected"); // -1: the acme key

    QTest::newRow("select keeps the preselected row") << "select" << -1;
    QTest::newRow("double click selects") << "double click" << -1;
    QTest::newRow("enter selects") << "enter" << -1;
    QTest::newRow("close keeps the caller's key") << "close" << 77;
    QTest::newRow("close box keeps the caller's key") << "close box" << 77;
    QTest::newRow("blank row gives 0") << "blank" << 0;
}

void TestPicker::selectionProtocol()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    // A group with no companies, so its grid has no record rows; the blank row uses it.
    const qint32 empty = AddGroup("CompanyGroup", "Empty");
    // Close rows pass 77. Every other row passes Acme, which must then be the preselected current
    // row.
    const qint32 caller = action.startsWith("close") ? 77 : m_acme;
    const qint32 chosen = Pick(*m_prompts, "Company", caller, [&](PersonListM &picker) {
        QCOMPARE(picker.windowTitle(), QStringLiteral("Companies"));
        QVERIFY(picker.pbSelect);
        QVERIFY(Control<QPushButton>(picker, "cmdSelect")->isDefault());
        // Without the right to create companies there is no New.
        QVERIFY(Control<QPushButton>(picker, "cmdNew")->isHidden());
        QVERIFY(Control<QWidget>(picker, "StatusBar1")->isHidden());
        QCOMPARE(picker.grid()->rowKey(picker.grid()->currentRow()), m_acme);
        if (action == "select") {
            QTest::mouseClick(Control<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
        } else if (action == "double click") {
            // Model row 0 is the first data row, the one rowKey reports as row 1; with Suppliers
            // holding only Acme, column 1 of it is an Acme cell.
            const QRect cell = picker.grid()->visualRect(picker.grid()->model()->index(0, 1));
            QTest::mouseClick(picker.grid()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(picker.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (action == "enter") {
            QTest::keyClick(picker.grid(), Qt::Key_Return);
        } else if (action == "close") {
            QTest::mouseClick(Control<QPushButton>(picker, "cmdCancel"), Qt::LeftButton);
        } else if (action == "close box") {
            picker.close();
        } else {
            ClickNode(picker, "gr" + QString::number(empty));
            // With no records shown, rowKey(1) is 0, so Select returns 0 rather than the
            // preselected Acme.
            QCOMPARE(picker.grid()->rowKey(1), 0);
            QTest::mouseClick(Control<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
        }
        // Whatever the action, the picker must be hidden before the handler returns.
        QVERIFY(!picker.isVisible());
    });
    QCOMPARE(chosen, expected < 0 ? m_acme : expected);
    QVERIFY(m_prompts->unscripted().isEmpty());
    // The width is stored under CompanyListM on every way out, including cancel and the close box.
    QVERIFY(Setting("CompanyListM", "MWidth").toInt() > 0);
}

void TestPicker::callersSizeTakesPrecedence()
{
    // Nothing stored: the picker's own size would be 10000 x 6000 twips.
    const QRect placed(40, 60, 700, 450);
    // Built directly, not through pick, so a caller's geometry can be set before it is shown.
    PersonListM picker;
    picker.pbRegim = "Company";
    picker.setCallerGeometry(placed);
    bool loaded = false;
    QRect shown;
    // Records whether the picker had loaded and where it was placed, then rejects it so ShowModal
    // returns.
    const auto look = [&](QDialog &dialog) {
        loaded = static_cast<PersonListM &>(dialog).isLoaded();
        shown = dialog.geometry();
        dialog.reject();
        return dialog.result();
    };
    m_prompts->queueModal(look);
    ShowModal(picker);
    QVERIFY(loaded);
    QCOMPARE(shown, placed);
    // The stored width is the caller's 700 pixels turned into twips and rounded, not the picker's
    // own default size.
    QCOMPARE(Setting("CompanyListM", "MWidth").toInt(), qRound(PixelsToTwipsX(700, &picker)));

    // The next show without a caller's size takes the size stored at closing.
    SetSetting("CompanyListM", "MWidth", "9000");
    m_prompts->queueModal(look);
    ShowModal(picker);
    // Expected width is the stored 9000 twips turned back into pixels for this picker's screen.
    QCOMPARE(shown.width(), TwipsToPixelsX(9000, &picker));
}

void TestPicker::viewIsItsOwnNodeIsShared()
{
    // The list window's view is set to 1 here, while the picker reads its view from CompanyListM
    // and shows Categories.
    SetSetting("CompanyList", "GroupCompany", "1");
    const qint32 bigType = AddGroup("CompanyType", "Big");
    Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("Categories"));
        QCOMPARE(picker.selectedNodeKey(), "gr" + QString::number(m_suppliers));
        picker.viewCombo()->setCurrentIndex(picker.viewCombo()->findText("Types"));
        ClickNode(picker, "gr" + QString::number(bigType));
        picker.reject();
    });
    // The view setting is a 1-based position in the combo. For Materials the order is Categories,
    // ABC...Z, Types, Vendors, so choosing Types stores 3; the list window's value of 1 stays.
    QCOMPARE(Setting("CompanyListM", "GroupCompany"), QStringLiteral("3"));
    QCOMPARE(Setting("CompanyList", "GroupCompany"), QStringLiteral("1"));
    // The chosen node is stored under CompanyList, keyed by the view's table, which is where the
    // list window reads it from.
    QCOMPARE(Setting("CompanyList", "CompanyType"), "gr" + QString::number(bigType));
    // The list window opens on its own view; its Types view on the picker's node.
    ListWindow list("Company");
    QCOMPARE(list.views()->currentText(), QStringLiteral("Categories"));
    list.chooseView("Types");
    QCOMPARE(list.window().selectedNodeKey(), "gr" + QString::number(bigType));
}

void TestPicker::closedOnACategoryNodeOpensOnItsLastLoadedNode()
{
    const qint32 drill = AddItem("Drill");
    // Makes Acme the drill's vendor, so the drill appears when Acme's vendor node is loaded.
    Execute("update Material set Vendor=" + QString::number(m_acme) + " where PKey=" + QString::number(drill));
    // Value 4 opens the Material picker on Vendors.
    SetSetting("MaterialListM", "GroupMaterial", "4");
    // In the Vendors view, category nodes carry "grcat" plus the group key and vendor nodes "gr"
    // plus the company key.
    const QString category = "grcat" + QString::number(m_suppliers);
    const QString vendor = "gr" + QString::number(m_acme);
    Pick(*m_prompts, "Material", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("Vendors"));
        // The double click on the category comes before the vendor click, so the vendor node below
        // it is there to be clicked.
        DoubleClickNode(picker, category);
        ClickNode(picker, vendor);
        QCOMPARE(picker.grid()->rowKey(1), drill);
        // A category node loads nothing; the vendor's items stay shown.
        ClickNode(picker, category);
        QCOMPARE(picker.selectedNodeKey(), category);
        picker.reject();
    });
    // The last loaded node is stored under MaterialList and the selected category under
    // MaterialListM, so the two can differ when the picker closes.
    QCOMPARE(Setting("MaterialList", "Company"), vendor);
    QCOMPARE(Setting("MaterialListM", "ProjCategory"), category);

    // Reopened, the picker selects the stored vendor node, not the category it closed on, and
    // loads the vendor's items again.
    Pick(*m_prompts, "Material", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("Vendors"));
        QCOMPARE(picker.selectedNodeKey(), vendor);
        QCOMPARE(picker.grid()->rowKey(1), drill);
        picker.reject();
    });
}

void TestPicker::materialPickerViews()
{
    Pick(*m_prompts, "Material", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.windowTitle(), QStringLiteral("Materials"));
        QStringList entries;
        for (int index = 0; index < picker.viewCombo()->count(); ++index)
            entries << picker.viewCombo()->itemText(index);
        QCOMPARE(entries, QStringList({"Categories", "ABC...Z", "Types", "Vendors"}));
        QCOMPARE(picker.tree()->root()->text(0), QStringLiteral("Material Categories"));
        QVERIFY(Control<QToolButton>(picker, "cmdNewGroup")->isVisible());
        // Index 3 is Vendors, the fourth entry checked above.
        picker.viewCombo()->setCurrentIndex(3);
        QCOMPARE(picker.tree()->root()->text(0), QStringLiteral("Materials by Companies"));
        // The vendors are no groups to name.
        QVERIFY(!Control<QToolButton>(picker, "cmdNewGroup")->isVisible());
        QVERIFY(!Control<QPushButton>(picker, "cmdNew")->isHidden());
        picker.reject();
    });
}

void TestPicker::newCompanyIsSelected()
{
    // Gives the right whose absence hides New in selectionProtocol.
    CurrentUser.CompanyNew = 1;
    qint32 created = 0;
    EditorOpeners openers;
    // The scripted editor files the new company in the category it was given and reports it as
    // saved under its new key.
    openers.runModal = [&](const EditorRequest &request) {
        EditorOutcome outcome;
        created = AddCompany("Newcomer", request.pbCategory);
        outcome.pbOk = true;
        outcome.pbTekKey = created;
        outcome.pbCategory = request.pbCategory;
        return outcome;
    };
    InstallEditorOpeners("Company", openers);
    const qint32 chosen = Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        QTest::mouseClick(Control<QPushButton>(picker, "cmdNew"), Qt::LeftButton);
        // After New, the picker has loaded the new record and made it the current row.
        QCOMPARE(picker.grid()->rowKey(picker.grid()->currentRow()), created);
        QTest::mouseClick(Control<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
    });
    QVERIFY(created > 0);
    QCOMPARE(chosen, created);
    RecordSet company;
    OpenQuery(company, "select Categories from Company where PKey=" + QString::number(created));
    // The category handed to the editor is Suppliers, the node the picker opened on.
    QCOMPARE(company.value(0).toInt(), m_suppliers);
}

void TestPicker::keysOpenTheEditor()
{
    CurrentUser.CompanyNew = 1;
    // A second company also named Acme. Its key, not the one from init, is passed as the current
    // key, so F2 must open the record for the current key.
    const qint32 acme = AddCompany("Acme", m_suppliers);
    QList<qint32> opened;
    EditorOpeners openers;
    openers.runModal = [&](const EditorRequest &request) {
        opened << request.pbTekKey;
        // A default outcome reports nothing saved, so the grid is left as it was.
        return EditorOutcome();
    };
    InstallEditorOpeners("Company", openers);
    Pick(*m_prompts, "Company", acme, [&](PersonListM &picker) {
        QCOMPARE(Control<QPushButton>(picker, "cmdNew")->toolTip(), QStringLiteral("New (Ctrl+N)"));
        QCOMPARE(Control<QPushButton>(picker, "cmdEdit")->toolTip(), QStringLiteral("Edit record (F2)"));
        // The shortcuts are sent only once the window is active and the grid has focus; the
        // compare on the focus widget guards that.
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        picker.grid()->setFocus();
        QCOMPARE(QApplication::focusWidget(), picker.grid());
        QTest::keySequence(picker.grid(), QKeySequence(QKeySequence::New));
        QTest::keySequence(picker.grid(), QKeySequence(Qt::Key_F2));
        picker.reject();
    });
    // New asks the editor for key 0 and Edit for the current row's key, in the order the keys were
    // pressed.
    QCOMPARE(opened, (QList<qint32>{0, acme}));
}

void TestPicker::findSwitchesToTheRecordsCategory()
{
    const qint32 other = AddGroup("CompanyGroup", "Other");
    const qint32 target = AddCompany("O'Hara Trading", other);
    // Value 2 opens on ABC...Z, so Find has to switch views to reach the record's group.
    SetSetting("CompanyListM", "GroupCompany", "2");
    Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("ABC...Z"));
        m_prompts->queueModal([](QDialog &dialog) {
            // A lower-case search holding an apostrophe must still find "O'Hara Trading".
            static_cast<QInputDialog &>(dialog).setTextValue(QStringLiteral("o'hara"));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Control<QPushButton>(picker, "cmdFind"), Qt::LeftButton);
        // Find moves to Categories, selects the record's group node and makes the record the
        // current row.
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("Categories"));
        QCOMPARE(picker.selectedNodeKey(), "gr" + QString::number(other));
        QCOMPARE(picker.grid()->rowKey(picker.grid()->currentRow()), target);

        m_prompts->queueModal([](QDialog &dialog) {
            static_cast<QInputDialog &>(dialog).setTextValue(QStringLiteral("nowhere"));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Control<QPushButton>(picker, "cmdFind"), Qt::LeftButton);
        // A search with no match raises one message and leaves the picker open.
        QCOMPARE(m_prompts->messageTexts(), QStringList{"No match found"});
        picker.reject();
    });
    QCOMPARE(m_logins, 0);
}

void TestPicker::dropRefilesACompany()
{
    const qint32 other = AddGroup("CompanyGroup", "Other");
    Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.grid()->rowKey(1), m_acme);
        // Acme is the current row, so dropping it on Other files it there. Because the shown node
        // stays Suppliers, Acme leaves the grid.
        picker.TreeView1_DragDrop("gr" + QString::number(other));
        // Dropped out of the shown category.
        QCOMPARE(picker.grid()->rowKey(1), 0);
        // The root and a category node of a record tree are no targets.
        ClickNode(picker, "gr" + QString::number(other));
        // After Other is shown, a drop on the root node "gr" must change nothing: the check below
        // still finds Acme filed in Other.
        picker.TreeView1_DragDrop("gr");
        picker.reject();
    });
    RecordSet company;
    OpenQuery(company, "select Categories from Company where PKey=" + QString::number(m_acme));
    QCOMPARE(company.value(0).toInt(), other);
}

void TestPicker::groupButtons()
{
    QList<CatalogueDialogRequest> requests;
    QQueue<CatalogueDialogOutcome> answers;
    // Stands in for the catalogue dialog. It records each request and returns the next queued
    // answer, or a default outcome once the queue is empty.
    InstallCatalogueDialog([&](const CatalogueDialogRequest &request) {
        requests << request;
        return answers.isEmpty() ? CatalogueDialogOutcome() : answers.dequeue();
    });
    // A subgroup of Suppliers, used below as the parent that would make a loop.
    const qint32 wholesale = AddGroup("CompanyGroup", "Wholesale", m_suppliers);
    qint32 added = 0;
    Pick(*m_prompts, "Company", m_acme, [&](PersonListM &picker) {
        auto *newGroup = Control<QToolButton>(picker, "cmdNewGroup");
        auto *renameGroup = Control<QToolButton>(picker, "cmdEditGroup");
        QVERIFY(picker.isVisible() && newGroup->isVisible() && renameGroup->isVisible());
        // Delete is not offered in the picker, only New and Rename.
        QVERIFY(!Control<QToolButton>(picker, "cmdDeleteGroup")->isVisible());

        // A new group below the selected one is stored and selected; the
        // grid keeps the records it shows.
        answers.enqueue({true, "  Brokers ", m_suppliers});
        QTest::mouseClick(newGroup, Qt::LeftButton);
        // The new group has the largest GroupID, so it must come after Wholesale.
        added = LastKey("CompanyGroup", "GroupID");
        QVERIFY(added > wholesale);
        QCOMPARE(requests.value(0).table, QStringLiteral("CompanyGroup"));
        // A new group is requested with key 0; a rename passes the group's own key.
        QCOMPARE(requests.value(0).tekKey, 0);
        QTreeWidgetItem *node = picker.tree()->node("gr" + QString::number(added));
        QVERIFY(node);
        QCOMPARE(node->text(0), QStringLiteral("  Brokers ")); // only locations are trimmed
        QCOMPARE(ListTree::keyOf(node->parent()), "gr" + QString::number(m_suppliers));
        QCOMPARE(picker.tree()->selectedNode(), node);
        QCOMPARE(picker.grid()->rowKey(1), m_acme);

        // Renamed with itself as parent: moved to the top, still selected.
        answers.enqueue({true, "Agents", added});
        // The rename acts on the selected node, which New just made the new group.
        QTest::mouseClick(renameGroup, Qt::LeftButton);
        QCOMPARE(requests.value(1).tekKey, added);
        node = picker.tree()->node("gr" + QString::number(added));
        QCOMPARE(node->text(0), QStringLiteral("Agents"));
        // A group named as its own parent goes to the top level; Parent is stored as 0, as the
        // query below checks.
        QCOMPARE(node->parent(), picker.tree()->root());
        QCOMPARE(picker.tree()->selectedNode(), node);

        // Below its own subgroup: refused with a message.
        ClickNode(picker, "gr" + QString::number(m_suppliers));
        // Suppliers under Wholesale, its own subgroup, would make a loop, so it is refused and
        // Suppliers keeps Parent 0.
        answers.enqueue({true, "Loop", wholesale});
        QTest::mouseClick(renameGroup, Qt::LeftButton);
        QCOMPARE(m_prompts->messageTexts().size(), 1);
        picker.reject();
    });
    InstallCatalogueDialog(nullptr);
    RecordSet group;
    OpenQuery(group,
              "select GroupName, Parent, Code from CompanyGroup where GroupID=" + QString::number(added));
    QCOMPARE(group.value(0).toString(), QStringLiteral("Agents"));
    QCOMPARE(group.value(1).toInt(), 0);
    QCOMPARE(group.value(2).toInt(), 1);
    OpenQuery(group,
              "select GroupName, Parent from CompanyGroup where GroupID=" + QString::number(m_suppliers));
    QCOMPARE(group.value(0).toString(), QStringLiteral("Suppliers"));
    QCOMPARE(group.value(1).toInt(), 0);
}

void TestPicker::eachCommandHasItsOwnPicture()
{
    // The program's own pictures: no two alike at any size a button uses.
    for (const int size : {16, 24, 32}) {
        // Every pair is compared once at each size: with n commands that is n(n-1)/2 comparisons
        // per size.
        const QList<ListCommand> &commands = AllListCommands();
        for (qsizetype first = 0; first < commands.size(); ++first) {
            for (qsizetype second = first + 1; second < commands.size(); ++second)
                QVERIFY2(Rendered(DrawnCommandPicture(commands[first]), size) !=
                             Rendered(DrawnCommandPicture(commands[second]), size),
                         qPrintable(
                             QStringLiteral("commands %1 and %2 at %3 px").arg(first).arg(second).arg(size)));
        }
    }

    // The list window's buttons: one picture per command, none shared.
    ListWindow list("Material");
    // Covers the list window's sixteen command buttons.
    const char *listButtons[] = {"cmdNew",       "cmdEdit",     "cmdDelete",   "cmdFind",
                                 "cmdReceiv",    "cmdSend",     "cmdTransfer", "cmdPrint",
                                 "cmdExportCsv", "cmdFilter",   "cmdOptions",  "cmdHelp",
                                 "cmdFirst",     "cmdPrevious", "cmdNext",     "cmdLast"};
    QHash<QString, QImage> listPictures;
    for (const char *name : listButtons) {
        const QIcon icon = list.button(name)->icon();
        QVERIFY2(!icon.isNull(), name);
        const QImage picture = Rendered(icon, 16);
        // Each picture is compared with all those stored before it, so no two of the sixteen may
        // match.
        for (auto other = listPictures.cbegin(); other != listPictures.cend(); ++other)
            QVERIFY2(other.value() != picture, qPrintable(other.key() + " looks like " + name));
        listPictures.insert(QString::fromLatin1(name), picture);
    }

    // The picker shows the list's picture for each command it shares.
    Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        for (const char *name : {"cmdNew", "cmdEdit", "cmdFind", "cmdFilter", "cmdOptions", "cmdHelp"}) {
            const QIcon icon = Control<QPushButton>(picker, name)->icon();
            // Equal cache keys show the picker uses the very icon the list uses; the pixel check
            // also holds it to the 16-pixel picture above.
            QVERIFY2(icon.cacheKey() == list.button(name)->icon().cacheKey(), name);
            QVERIFY2(Rendered(icon, 16) == listPictures.value(QString::fromLatin1(name)), name);
        }
        picker.reject();
    });
}

// QTEST_MAIN builds a full QApplication, which the widget and mouse tests need.
QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
