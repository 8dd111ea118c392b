// The column options dialog: its lists, moves, OK and Cancel, and the modal
// run with the reminder timer paused.

#include "ListTestFiles.h"
#include "ScriptedPrompts.h"
#include "lists/ColumnFile.h"
#include "lists/ListOptions.h"
#include "lists/ListQueries.h"
#include "settings/ProgramFolder.h"
#include "shell/ReminderTimer.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace ListTestFiles;

namespace {

// Collects the visible text of every row from top to bottom, so a list's whole order can be
// compared in one step.
QStringList Captions(const QListWidget *list)
{
    QStringList captions;
    for (int row = 0; row < list->count(); ++row)
        captions << list->item(row)->text();
    return captions;
}

// Collects the column index that each row stores under Qt::UserRole. A row with no such data gives
// 0 through toInt.
QList<int> Numbers(const QListWidget *list)
{
    QList<int> numbers;
    for (int row = 0; row < list->count(); ++row)
        numbers << list->item(row)->data(Qt::UserRole).toInt();
    return numbers;
}

// Reads 26 keys, positions 0 through 25, of one key family. A key absent from the settings file
// reads back as "missing", so the result shows both what was written and where the writing
// stopped.
QStringList ListKeys(const QString &section, const QString &prefix)
{
    QStringList values;
    // The bound includes 25, so the key just past the 25 written positions is read as well.
    for (int position = 0; position <= 25; ++position)
        values << ReadSetting(SettingsFilePath(), section, prefix + QString::number(position), "missing");
    return values;
}

// The key values 0 to 24 and the missing 25th.
QStringList ExpectedKeys(const QList<int> &numbers)
{
    // For example, {2, 7, 11} gives "2", "7", "11", then twenty-two "-1", then "missing". That is
    // 26 entries, matching what ListKeys reads. Positions beyond the given numbers hold -1, and
    // numbers past the 25th are ignored.
    QStringList values;
    for (int position = 0; position < 25; ++position)
        values << QString::number(position < numbers.size() ? numbers.at(position) : -1);
    return values << "missing";
}

// The dialog shown and filled, as the modal hook shows it.
class Dialog
{
public:
    // The mode and the On Location flag are set before show(), so whatever the dialog does when
    // shown already sees them. The tests read the lists right after construction.
    Dialog(const QString &kind, bool onLocation = false)
    {
        m_dialog.pbRegim = kind;
        m_dialog.OnLocation = onLocation;
        m_dialog.show();
    }
    // Closing on destruction keeps one test's dialog from staying open into the next.
    ~Dialog() { m_dialog.close(); }

    ListOptions &dialog() { return m_dialog; }
    // Both lists are found by object name. List1 holds the columns not shown and List2 holds the
    // shown columns.
    QListWidget *available() { return m_dialog.findChild<QListWidget *>("List1"); }
    QListWidget *shown() { return m_dialog.findChild<QListWidget *>("List2"); }
    void click(const char *button)
    {
        // When no push button has this object name, QVERIFY2 fails the test with the name and
        // returns from this helper without clicking.
        auto *control = m_dialog.findChild<QPushButton *>(button);
        QVERIFY2(control, button);
        QTest::mouseClick(control, Qt::LeftButton);
    }
    // Selects the entry with the caption in a list and clicks the button.
    void move(QListWidget *list, const QString &caption, const char *button)
    {
        // The caption must match exactly one entry. Otherwise the move is abandoned and the
        // caption becomes the failure message.
        const QList<QListWidgetItem *> found = list->findItems(caption, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(caption));
        list->setCurrentItem(found.first());
        click(button);
    }

private:
    ListOptions m_dialog;
};

} // namespace

class TestListOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void loadFillsBothLists_data();
    void loadFillsBothLists();
    void movesBetweenAndWithinTheLists();
    void okWritesKeysAndColumnFile();
    void okWithNoShownFieldLeavesTheFile();
    void moreThan25ShownFields();
    void numberShownAddsNoColumn();
    void cancelAndCloseBoxChangeNothing_data();
    void cancelAndCloseBoxChangeNothing();
    void runPausesTheReminderTimer_data();
    void runPausesTheReminderTimer();
};

void TestListOptions::init()
{
    // Every test starts from no saved column files. It also starts without stocklan.ini, which the
    // Cancel test expects to stay absent.
    Remove({"MaterialList.ini", "CompanyList.ini", "PersonList.ini", "stocklan.ini"});
}

void TestListOptions::loadFillsBothLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("onLocation");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("shownNumbers");
    QTest::addColumn<QStringList>("available");

    // The fourteen Material captions in sorted order. This is the available list when nothing is
    // shown and On Location is off.
    const QStringList allItems{"Bar Code",       "Category",     "Cost",        "Description", "Item Name",
                               "Minimum",        "Number",       "On Hand",     "Order quantity",
                               "Reference No",   "Sales Price",  "Type",        "Unit",        "Vendor"};
    // "<missing>" is the marker Read reports for an absent file, and these rows use it for the
    // no-file case.
    QTest::newRow("no file") << "Material" << false << QByteArray("<missing>") << QStringList()
                             << QList<int>() << allItems;
    // With On Location on, a fifteenth entry joins the available list in its sorted place.
    QTest::newRow("no file, On Location")
        << "Material" << true << QByteArray("<missing>") << QStringList() << QList<int>()
        << QStringList{"Bar Code",       "Category",     "Cost",        "Description", "Item Name",
                       "Minimum",        "Number",       "On Hand",     "On Location", "Order quantity",
                       "Reference No",   "Sales Price",  "Type",        "Unit",        "Vendor"};
    QTest::newRow("file order, bad lines skipped")
        << "Material" << false << QByteArray("3\r\n0\r\nabc\r\n\r\n26\r\n-1\r\n1\r\n")
        << QStringList{"Cost", "Item Name"} << QList<int>{3, 1}
        << QStringList{"Bar Code",       "Category",     "Description", "Minimum", "Number", "On Hand",
                       "Order quantity", "Reference No", "Sales Price", "Type",    "Unit",   "Vendor"};
    // Without On Location, index 12 is still shown, but with an empty caption. On Hand (4) leaves
    // the available list, which then has thirteen entries.
    QTest::newRow("12 without On Location is an empty entry")
        << "Material" << false << QByteArray("12\r\n4\r\n") << QStringList{"", "On Hand"} << QList<int>{12, 4}
        << QStringList{"Bar Code",       "Category",     "Cost",        "Description", "Item Name",
                       "Minimum",        "Number",       "Order quantity", "Reference No", "Sales Price",
                       "Type",           "Unit",         "Vendor"};
    // With the flag on, index 12 shows as "On Location" and all fourteen base captions stay
    // available.
    QTest::newRow("12 with On Location") << "Material" << true << QByteArray("12\r\n")
                                         << QStringList{"On Location"} << QList<int>{12} << allItems;
}

void TestListOptions::loadFillsBothLists()
{
    QFETCH(QString, kind);
    QFETCH(bool, onLocation);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, shownNumbers);
    QFETCH(QStringList, available);

    Write(ColumnFileName(kind), file);
    Dialog dialog(kind, onLocation);
    QCOMPARE(dialog.dialog().windowTitle(), QStringLiteral("List Options"));
    // Nothing has been accepted yet, so pbOk is still false.
    QVERIFY(!dialog.dialog().pbOk);
    QCOMPARE(Captions(dialog.shown()), shown);
    QCOMPARE(Numbers(dialog.shown()), shownNumbers);
    QCOMPARE(Captions(dialog.available()), available);
    // Every entry carries its own column index.
    for (int row = 0; row < dialog.available()->count(); ++row) {
        const int number = Numbers(dialog.available()).at(row);
        QCOMPARE(dialog.dialog().columnTable().ColumnCaptions.at(number), available.at(row));
    }
}

void TestListOptions::movesBetweenAndWithinTheLists()
{
    // The shown list starts as 2, 7 and 8. The traces below show these are Full Company Name, City
    // and State, and Phone is 11.
    Write("CompanyList.ini", "2\r\n7\r\n8\r\n");
    Dialog dialog("Company");

    // Select appends to the end of the shown list, giving {2, 7, 8} plus Phone's 11.
    dialog.move(dialog.available(), "Phone", "cmdSelect");
    QCOMPARE(Numbers(dialog.shown()), (QList<int>{2, 7, 8, 11}));
    QVERIFY(dialog.available()->findItems("Phone", Qt::MatchExactly).isEmpty());

    // Unselect returns the entry to its sorted place.
    dialog.move(dialog.shown(), "City", "cmdUnSelect");
    // Removing City (7) leaves {2, 8, 11}.
    QCOMPARE(Numbers(dialog.shown()), (QList<int>{2, 8, 11}));
    const QStringList available = Captions(dialog.available());
    QVERIFY(available.contains("City"));
    QStringList sorted = available;
    sorted.sort();
    QCOMPARE(available, sorted);

    // Up moves Phone from row 2 to row 1, and the current row follows the moved entry.
    dialog.move(dialog.shown(), "Phone", "cmdUP");
    QCOMPARE(Captions(dialog.shown()), (QStringList{"Full Company Name", "Phone", "State"}));
    QCOMPARE(dialog.shown()->currentRow(), 1);
    dialog.click("cmdUP");
    dialog.click("cmdUP"); // already first
    // Phone reached row 0 after the first Up. The second Up leaves the order unchanged.
    QCOMPARE(Numbers(dialog.shown()), (QList<int>{11, 2, 8}));
    QCOMPARE(dialog.shown()->currentRow(), 0);

    // Two Down clicks carry Full Company Name from row 0 to row 2. The third click, at the last
    // row, does nothing.
    dialog.move(dialog.shown(), "Full Company Name", "cmdDown");
    dialog.click("cmdDown");
    dialog.click("cmdDown"); // already last
    QCOMPARE(Numbers(dialog.shown()), (QList<int>{11, 8, 2}));
    QCOMPARE(dialog.shown()->currentRow(), 2);

    // Without a selection nothing moves.
    dialog.available()->clearSelection();
    dialog.shown()->clearSelection();
    const int availableCount = dialog.available()->count();
    // With both selections cleared, Select and UnSelect move nothing.
    dialog.click("cmdSelect");
    dialog.click("cmdUnSelect");
    QCOMPARE(dialog.available()->count(), availableCount);
    QCOMPARE(dialog.shown()->count(), 3);
}

void TestListOptions::okWritesKeysAndColumnFile()
{
    Write("CompanyList.ini", "2\r\n7\r\n");
    Dialog dialog("Company");
    dialog.move(dialog.available(), "Phone", "cmdSelect");
    const QList<int> available = Numbers(dialog.available());
    dialog.click("OKButton");

    QVERIFY(dialog.dialog().pbOk);
    QVERIFY(!dialog.dialog().isVisible());
    // The column file holds the shown numbers in order, each line ended by CRLF.
    QCOMPARE(Read("CompanyList.ini"), QByteArray("2\r\n7\r\n11\r\n"));
    QCOMPARE(ListKeys("CompanyList", "List2Item"), ExpectedKeys({2, 7, 11}));
    // Three shown and 22 available makes 25 Company columns in all.
    QCOMPARE(available.size(), 22);
    QCOMPARE(ListKeys("CompanyList", "List1Item"), ExpectedKeys(available));
    // The query built from the table starts with PKey, then names the fields for 2, 7 and 11 in
    // shown order.
    QCOMPARE(QueryStringCompany(dialog.dialog().columnTable()).query,
             QStringLiteral("select PKey , FullName, BillingCity, Phone1 from CompanyList "));
}

void TestListOptions::okWithNoShownFieldLeavesTheFile()
{
    Write("MaterialList.ini", "1\r\n2\r\n");
    Dialog dialog("Material");
    dialog.move(dialog.shown(), "Item Name", "cmdUnSelect");
    dialog.move(dialog.shown(), "Unit", "cmdUnSelect");
    dialog.click("OKButton");

    QVERIFY(dialog.dialog().pbOk);
    // With no shown field the column file keeps its old contents, yet the keys are still
    // rewritten. Every List2Item holds -1, and List1Item holds all fourteen available numbers.
    QCOMPARE(Read("MaterialList.ini"), QByteArray("1\r\n2\r\n"));
    QCOMPARE(ListKeys("MaterialList", "List2Item"), ExpectedKeys({}));
    QCOMPARE(ListKeys("MaterialList", "List1Item"), ExpectedKeys(Numbers(dialog.available())));
    QCOMPARE(dialog.available()->count(), 14);
}

void TestListOptions::moreThan25ShownFields()
{
    // init removed PersonList.ini, so the dialog starts with nothing shown. Selecting row 0 again
    // and again moves every entry across.
    Dialog dialog("Person");
    while (dialog.available()->count() > 0) {
        dialog.available()->setCurrentRow(0);
        dialog.click("cmdSelect");
    }
    QCOMPARE(dialog.shown()->count(), 26);
    const QList<int> shown = Numbers(dialog.shown());
    dialog.click("OKButton");

    QByteArray file;
    for (int number : shown)
        file += QByteArray::number(number) + "\r\n";
    // The file keeps all 26 numbers, but the keys stop at 25. List2Item 0 to 24 hold the first 25
    // entries, and every List1Item holds -1.
    QCOMPARE(Read("PersonList.ini"), file);
    QCOMPARE(ListKeys("PersonList", "List2Item"), ExpectedKeys(shown.mid(0, 25)));
    QCOMPARE(ListKeys("PersonList", "List1Item"), ExpectedKeys({}));
}

void TestListOptions::numberShownAddsNoColumn()
{
    // Item Name (1) is shown. Number has index 0, as the written file below shows.
    Write("MaterialList.ini", "1\r\n");
    Dialog dialog("Material");
    dialog.move(dialog.available(), "Number", "cmdSelect");
    dialog.click("OKButton");
    // Number is written as 0 after 1, yet ShownFields holds only PKey and the field for index 1.
    QCOMPARE(Read("MaterialList.ini"), QByteArray("1\r\n0\r\n"));
    QCOMPARE(QueryStringMaterial(dialog.dialog().columnTable()).ShownFields,
             (QStringList{"PKey", "MaterialName"}));
}

void TestListOptions::cancelAndCloseBoxChangeNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

void TestListOptions::cancelAndCloseBoxChangeNothing()
{
    QFETCH(bool, closeBox);
    Write("MaterialList.ini", "1\r\n2\r\n");
    Dialog dialog("Material");
    // A change is made before leaving, so the unchanged file shows it was discarded.
    dialog.move(dialog.available(), "Cost", "cmdSelect");
    if (closeBox)
        dialog.dialog().close();
    else
        dialog.click("CancelButton");

    QVERIFY(!dialog.dialog().isVisible());
    QVERIFY(!dialog.dialog().pbOk);
    QCOMPARE(Read("MaterialList.ini"), QByteArray("1\r\n2\r\n"));
    // Neither way of leaving may create stocklan.ini.
    QCOMPARE(Read("stocklan.ini"), QByteArray("<missing>"));
}

void TestListOptions::runPausesTheReminderTimer_data()
{
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<QString>("button");
    QTest::newRow("enabled, OK") << true << "OKButton";
    QTest::newRow("enabled, Cancel") << true << "CancelButton";
    QTest::newRow("disabled, OK") << false << "OKButton";
}

void TestListOptions::runPausesTheReminderTimer()
{
    QFETCH(bool, enabledBefore);
    QFETCH(QString, button);

    QWidget mainWindow;
    // The timer is a child of mainWindow and is deleted with it.
    auto *timer = new ReminderTimer(&mainWindow);
    timer->setEnabled(enabledBefore);
    ScriptedPrompts prompts;
    // It starts as true, so a hook that never runs leaves the disabled check failing.
    bool enabledWhileOpen = true;
    QString regim;
    bool onLocation = false;
    // The queued hook stands in for the modal run. It records the timer state and the fields run()
    // set, clicks the chosen button, and returns the dialog's result as the run's result.
    prompts.queueModal([&](QDialog &shown) {
        auto &options = static_cast<ListOptions &>(shown);
        enabledWhileOpen = timer->isEnabled();
        regim = options.pbRegim;
        onLocation = options.OnLocation;
        QTest::mouseClick(shown.findChild<QPushButton *>(button), Qt::LeftButton);
        return shown.result();
    });

    // run() reports true only when OK closed the dialog.
    const bool ok = ListOptions::run("Material", true, &mainWindow);
    QCOMPARE(ok, button == "OKButton");
    // Exactly one modal dialog was shown, and it was ListOptions.
    QCOMPARE(prompts.modalDialogs(), QStringList{"ListOptions"});
    QVERIFY(!enabledWhileOpen);
    QCOMPARE(regim, QStringLiteral("Material"));
    QVERIFY(onLocation);
    // Once the dialog closes, the timer is back to its earlier state, which includes staying
    // disabled.
    QCOMPARE(timer->isEnabled(), enabledBefore);
}

QTEST_MAIN(TestListOptions)
#include "tst_listoptions.moc"
