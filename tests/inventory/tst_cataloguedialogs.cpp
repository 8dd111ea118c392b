/*
 * Drives the location dialog and the shared catalogue dialog as a user would, against a fresh
 * database holding the location tree Store > Shelf 2 > Box A plus a separate root Yard. Each test
 * sets the dialog's public fields before showing it: tekKey to edit a record, pbRegim for the
 * table and pbSearch for the search prompt. It then presses the button named OKButton and reads
 * pbOk, pbName and pbParent. Modal runs are answered by ScriptedPrompts, and cleanup fails any
 * test that left a message box behind.
 */
#include "InventoryFixture.h"
#include "TestWidgets.h"
#include "inventory/frmLocation.h"
#include "inventory/frmNew.h"
#include "shell/RecordWidgets.h"

#include "ScriptedPrompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace InventoryFixture;

namespace {

// Returns the item data of every row as integers, in list order, so a test can compare the offered
// parents by key.
QList<qint32> Keys(const QComboBox *list)
{
    QList<qint32> keys;
    for (int i = 0; i < list->count(); ++i)
        keys << list->itemData(i).toInt();
    return keys;
}

// Returns the shown text of every row, including the leading spaces and dash that mark depth in
// the tree.
QStringList Captions(const QComboBox *list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->itemText(i);
    return captions;
}

void ClickOk(QDialog &dialog)
{
    QTest::mouseClick(Control<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
}

} // namespace

class TestCatalogueDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newLocation();
    void editLocationOffersNoDescendant();
    void editLocationWhoseParentWasDeleted();
    void closeBoxAfterOkGivesFalse();

    void catalogueEntry_data();
    void catalogueEntry();
    void searchPrompt();

private:
    // Answers modal dialogs and records message boxes; it is made anew in each init, so queued
    // answers never carry into the next test.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Keys of the locations built by init: Store and Yard are roots, Shelf 2 sits under Store and
    // Box A under Shelf 2.
    qint32 m_store = 0;
    qint32 m_shelf = 0;
    qint32 m_box = 0;
    qint32 m_yard = 0;
};

void TestCatalogueDialogs::init()
{
    // Each test starts from an empty database, so the four keys below are the only locations.
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_store = AddLocation(QStringLiteral("Store"));
    m_shelf = AddLocation(QStringLiteral("Shelf 2"), m_store);
    m_box = AddLocation(QStringLiteral("Box A"), m_shelf);
    m_yard = AddLocation(QStringLiteral("Yard"));
}

void TestCatalogueDialogs::cleanup()
{
    // A test passes only if no message box was shown; the texts joined with '|' name the
    // unexpected ones.
    QVERIFY2(m_prompts->messages().isEmpty(), qPrintable(m_prompts->messageTexts().join(QLatin1Char('|'))));
    m_prompts.reset();
    // Resets the login hook, so no hook installed by a test carries over.
    DataHooks::setLoginFunction(nullptr);
}

void TestCatalogueDialogs::newLocation()
{
    frmLocation dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("frmLocation"));
    QString title;
    QStringList captions;
    bool editable = true;
    int selected = 0;
    QString startName = QStringLiteral("<unset>");
    // Runs when ShowModal below opens the dialog. It records the starting state, types a name
    // padded with spaces, picks entry 1 (Shelf 2) and presses OK.
    m_prompts->queueModal([&](QDialog &shown) -> int {
        auto *parent = Control<QComboBox>(shown, "cmbParent");
        auto *name = Control<QLineEdit>(shown, "txtName");
        title = shown.windowTitle();
        captions = Captions(parent);
        editable = parent->isEditable();
        selected = parent->currentIndex();
        startName = name->text();
        name->setText(QStringLiteral("  Bin 7  "));
        parent->setCurrentIndex(1);
        ClickOk(shown);
        return QDialog::Accepted;
    });
    QCOMPARE(ShowModal(dialog), int(QDialog::Accepted));

    QCOMPARE(title, QStringLiteral("New Location"));
    // The whole tree in tree order, in a list that takes no typing.
    QCOMPARE(captions, (QStringList{QStringLiteral("Store"), QStringLiteral("  -Shelf 2"),
                                    QStringLiteral("   -Box A"), QStringLiteral("Yard")}));
    QVERIFY(!editable);
    QCOMPARE(selected, -1);
    QCOMPARE(startName, QString());
    QVERIFY(dialog.pbOk);
    // The padding typed above is trimmed, and list index 1 maps back to the Shelf 2 key.
    QCOMPARE(dialog.pbName, QStringLiteral("Bin 7"));
    QCOMPARE(dialog.pbParent, m_shelf);
    QCOMPARE(Count(QStringLiteral("Location")), 4); // the dialog writes nothing
}

void TestCatalogueDialogs::editLocationOffersNoDescendant()
{
    frmLocation dialog;
    dialog.tekKey = m_shelf;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Location"));
    QCOMPARE(Control<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("Shelf 2"));
    auto *parent = Control<QComboBox>(dialog, "cmbParent");
    // Editing Shelf 2 leaves out Shelf 2 itself and Box A below it, so only Store and Yard can
    // become its parent; the current parent Store is preselected.
    QCOMPARE(Keys(parent), (QList<qint32>{m_store, m_yard}));
    QCOMPARE(SelectedItemData(parent), m_store);
    ClickOk(dialog);
    QCOMPARE(dialog.pbParent, m_store);
    QCOMPARE(dialog.pbName, QStringLiteral("Shelf 2"));
}

void TestCatalogueDialogs::editLocationWhoseParentWasDeleted()
{
    Execute(QStringLiteral("delete from Location where GroupID=%1").arg(m_store));
    frmLocation dialog;
    dialog.tekKey = m_shelf;
    dialog.show();
    auto *parent = Control<QComboBox>(dialog, "cmbParent");
    // Still listed (flat), the entry itself and its child left out.
    QCOMPARE(Keys(parent), (QList<qint32>{m_yard}));
    // The deleted parent can't be selected, so nothing is preselected and OK gives a parent of 0.
    QCOMPARE(parent->currentIndex(), -1);
    ClickOk(dialog);
    QVERIFY(dialog.pbOk);
    QCOMPARE(dialog.pbParent, 0);
}

void TestCatalogueDialogs::closeBoxAfterOkGivesFalse()
{
    frmLocation dialog;
    dialog.show();
    ClickOk(dialog);
    QVERIFY(dialog.pbOk);

    // Showing the dialog again resets pbOk, so a close box after an earlier OK reports false and a
    // rejected result.
    dialog.show();
    QVERIFY(!dialog.pbOk);
    dialog.close();
    QVERIFY(!dialog.pbOk);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// All four tables have the GroupName, Parent and GroupID columns that the test inserts into and
// reads back.
void TestCatalogueDialogs::catalogueEntry_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("categories") << "MaterialGroup";
    QTest::newRow("types") << "MaterialType";
    QTest::newRow("manufacturers") << "Manufacturer";
    QTest::newRow("company groups") << "CompanyGroup";
}

void TestCatalogueDialogs::catalogueEntry()
{
    QFETCH(QString, table);
    const auto add = [&table](const QString &name, qint32 parent) {
        Execute(QStringLiteral("insert into %1 (GroupName,Parent) values ('%2',%3)")
                    .arg(table, name)
                    .arg(parent));
        return LastKey(table, QStringLiteral("GroupID"));
    };
    // Builds Tools > Power > Drills and a separate root Paint; the new-entry list expects Paint
    // before Tools, each root followed by its descendants.
    const qint32 tools = add(QStringLiteral("Tools"), 0);
    const qint32 power = add(QStringLiteral("Power"), tools);
    const qint32 drills = add(QStringLiteral("Drills"), power);
    const qint32 paint = add(QStringLiteral("Paint"), 0);

    frmNew dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("frmNew"));
    dialog.pbRegim = table;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New "));
    QCOMPARE(Keys(Control<QComboBox>(dialog, "cmbParent")), (QList<qint32>{paint, tools, power, drills}));
    dialog.close();

    dialog.tekKey = power;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit "));
    QCOMPARE(Control<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("Power"));
    auto *parent = Control<QComboBox>(dialog, "cmbParent");
    // Editing Power leaves out Power and its child Drills; choosing index 0 then makes Paint the
    // parent.
    QCOMPARE(Keys(parent), (QList<qint32>{paint, tools}));
    QCOMPARE(SelectedItemData(parent), tools);
    parent->setCurrentIndex(0);
    ClickOk(dialog);
    QVERIFY(dialog.pbOk);
    QCOMPARE(dialog.pbParent, paint);
}

void TestCatalogueDialogs::searchPrompt()
{
    frmNew dialog;
    // pbSearch turns the dialog into a search prompt: pbName fills the text box, the parent list
    // and its label are hidden, and the trimmed text comes back in pbName with a parent of 0.
    dialog.pbSearch = true;
    dialog.pbName = QStringLiteral("drill");
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Search by Name or Bar code"));
    QCOMPARE(Control<QPushButton>(dialog, "OKButton")->text(), QStringLiteral("Search"));
    QCOMPARE(Control<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("drill"));
    QVERIFY(!Control<QComboBox>(dialog, "cmbParent")->isVisible());
    QVERIFY(!Control<QLabel>(dialog, "lblParent")->isVisible());
    Control<QLineEdit>(dialog, "txtName")->setText(QStringLiteral(" 4006381 "));
    ClickOk(dialog);
    QVERIFY(dialog.pbOk);
    QCOMPARE(dialog.pbName, QStringLiteral("4006381"));
    QCOMPARE(dialog.pbParent, 0);
}

QTEST_MAIN(TestCatalogueDialogs)
#include "tst_cataloguedialogs.moc"
