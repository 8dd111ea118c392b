/*
 * Drives the inventory movement dialog, frmMatAction, through its real controls against a fresh
 * database for each test. The tests check what the dialog shows when it opens, what it stores on
 * OK, Return and Cancel, and which prompts it raises. The anonymous MovementDialog wrapper fills
 * the form's pb* inputs, shows the form, and finds controls by object name. init builds a small
 * fixed world of two locations, one item and one company, and installs ScriptedPrompts; each test
 * reads the messages it recorded after acting. Data-driven tests pair a _data function with a
 * QFETCH body, and database checks go through the fixture's Count, Scalar, ItemCost and
 * OnLocationQuantity helpers.
 */
#include "InventoryFixture.h"
#include "data/RecordFunctions.h"
#include "inventory/StockQueries.h"
#include "inventory/frmMatAction.h"
#include "shell/RecordWidgets.h"
#include "shell/ScanInput.h"

#include "ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace InventoryFixture;

namespace {

// %1 receives the held quantity together with its leading space, as the stockCheck refusal column
// gives it, e.g. " 3" for three held. The text is compared verbatim, so it must match the dialog's
// wording character for character.
const QString kStockMessage =
    QStringLiteral("You have only %1 items on this location. Enter antoher quantity");
// The exact question expected when a stored movement is saved with a zero quantity;
// zeroQuantityOfStoredMovement compares it verbatim.
const QString kDeleteQuestion =
    QStringLiteral("You've entered zero quantity of the item. Do you want to delete this action?");

// The dialog opened as a caller opens it, driven by its controls.
class MovementDialog
{
public:
    // Every pb* input is set before show(), and the opening checks run right after construction
    // with no other call. The form is therefore expected to load from these fields when shown,
    // which fallingBelowTheMinimumIsNoticed relies on when it shows the same form again.
    // locationTo and vendor default to 0, which the tests use for none.
    MovementDialog(const QString &regim, qint32 actKey, qint32 item, qint32 location, qint32 locationTo = 0,
                   qint32 vendor = 0)
    {
        m_form.pbRegim = regim;
        m_form.pbActKey = actKey;
        m_form.pbMatKey = item;
        m_form.pbLocation = location;
        m_form.pbLocationTo = locationTo;
        m_form.pbVendor = vendor;
        m_form.show();
    }

    frmMatAction &form() { return m_form; }
    // Looks the control up by object name among all descendants of the form. qFatal stops the
    // whole run rather than failing one test, so a missing or renamed control is never
    // dereferenced as null.
    template <typename T> T *control(const char *name)
    {
        T *found = m_form.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit *quantity() { return control<QLineEdit>("txtQty"); }
    QLineEdit *price() { return control<QLineEdit>("txtPrice"); }
    QComboBox *list(const char *name) { return control<QComboBox>(name); }

    // Selects the editable combo's current text before typing, so the keys replace it instead of
    // appending. The box must be editable, because lineEdit() is dereferenced.
    void type(const char *listName, const QString &text)
    {
        QComboBox *box = list(listName);
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
    // Picks the entry whose item data equals key. findData returns -1 for an absent key, which
    // clears the selection instead of failing.
    void choose(const char *listName, qint32 key)
    {
        QComboBox *box = list(listName);
        box->setCurrentIndex(box->findData(key));
    }
    void click(const char *button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // Types into the box where the keys go when it has the focus, `stepMs`
    // apart on the scan filter's clock; "\n" is Enter.
    void typeAtPace(QWidget *box, const QString &keys, qint64 stepMs)
    {
        // Makes the scan filter read m_keyClock, so key spacing is decided by stepMs and not by
        // how fast the test runs. The lambda captures this, which stays valid because the
        // ScanInput lives inside m_form.
        control<ScanInput>("scanInput")->setClock([this] { return m_keyClock; });
        m_form.activateWindow();
        // Keys reach the focus widget only in an active window, so activation is awaited. A
        // failing QVERIFY here returns from this helper only, and the test carries on to its own
        // checks.
        QVERIFY(QTest::qWaitForWindowActive(&m_form));
        box->setFocus();
        for (const QChar key : keys) {
            // The clock advances before each key. With stepMs 4 the eleven keys of "ABC-1234-x\n"
            // fall 4, 8, ... 44 ms after the previous call's last key.
            m_keyClock += stepMs;
            // Each key goes to whatever holds the focus at that moment, since the dialog may move
            // the focus during the sequence, e.g. to the quantity box after a scan.
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (key == QLatin1Char('\n'))
                QTest::keyClick(focus, Qt::Key_Return);
            else
                QTest::keyClick(focus, key.toLatin1());
            // An Enter that presses OK hides the form, and the loop stops so that no further key
            // is sent to a closed window.
            if (!m_form.isVisible())
                return;
        }
    }
    // OK; true when the dialog closed with pbOk.
    bool ok()
    {
        // Returns true only when the form both hid itself and set pbOk. A refusal that keeps the
        // form open, or a close without pbOk, both read as false.
        click("OKButton");
        return !m_form.isVisible() && m_form.pbOk;
    }

private:
    // The form is a plain member, so it lives exactly as long as the wrapper; tests that open a
    // dialog in an inner block close it by leaving that block.
    frmMatAction m_form;
    // Fake milliseconds for the scan filter. The value is shared by successive typeAtPace calls
    // and is never reset.
    qint64 m_keyClock = 0;
};

} // namespace

// Each private slot is a QtTest test function. A slot ending in _data supplies the rows for the
// test of the same name, and init and cleanup run around every row.
class TestMatActionDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensNewMovementWithProposals_data();
    void opensNewMovementWithProposals();
    void opensStoredShippingPositive();
    void storedMovementInTheLocale_data();
    void storedMovementInTheLocale();
    void upDownButtons();

    void stockCheck_data();
    void stockCheck();
    void editingStoredShippingCountsItsStoredState();

    void zeroQuantityOfNewMovement_data();
    void zeroQuantityOfNewMovement();
    void zeroQuantityOfStoredMovement_data();
    void zeroQuantityOfStoredMovement();

    void typedNamesAreCreatedOnce();
    void itemCostAndSalesPrice_data();
    void itemCostAndSalesPrice();
    void failedSaveLeavesItemAlone();

    void returnOfRent_data();
    void returnOfRent();
    void returnedRentCannotBeReturnedAgain();

    void deletedLocationOrItemIsRefused();
    void cancelSavesNothing();

    void scanPicksTheItem_data();
    void scanPicksTheItem();
    void unknownScanChangesNothing();
    void typedQuantityAndEnterSave();
    void fallingBelowTheMinimumIsNoticed_data();
    void fallingBelowTheMinimumIsNoticed();

private:
    // Recreated by init for every row, so recorded messages and queued answers never carry over
    // between tests.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Keys of the rows that init creates; the tests pass 0 where they mean that nothing is
    // selected.
    qint32 m_store = 0;
    qint32 m_yard = 0;
    qint32 m_drill = 0;
    qint32 m_acme = 0;
};

void TestMatActionDialog::init()
{
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_store = AddLocation(QStringLiteral("Store"));
    m_yard = AddLocation(QStringLiteral("Yard"));
    m_drill = AddItem(QStringLiteral("Drill"), 12.5, 20);
    m_acme = AddCompany(QStringLiteral("Acme"));
}

// Drops the prompt recorder and clears the login hook, so a test that installs one leaves nothing
// behind for the next.
void TestMatActionDialog::cleanup()
{
    m_prompts.reset();
    DataHooks::setLoginFunction(nullptr);
}

// --- Opening --------------------------------------------------------------------------------

void TestMatActionDialog::opensNewMovementWithProposals_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<double>("salesPrice");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("label4");
    QTest::addColumn<QString>("label5");
    // helpTopic is read back through the form's dynamic property. rentShown is whether the rent
    // box is visible, which is false only for Transfer.
    QTest::addColumn<int>("helpTopic");
    QTest::addColumn<bool>("rentShown");

    // The proposed price is shown with two decimals. A Shipping row takes the sales price when it
    // is non-zero and falls back to the 12.50 cost when it is 0; every other regime proposes the
    // cost.
    QTest::newRow("receiving proposes cost") << "Receiving" << 20.0 << "12.50"
                                             << "From Company/Person"
                                             << "To Location" << 1017 << true;
    QTest::newRow("shipping proposes sales price") << "Shipping" << 20.0 << "20.00"
                                                   << "From Location"
                                                   << "To Company/Person" << 1018 << true;
    QTest::newRow("shipping without sales price proposes cost") << "Shipping" << 0.0 << "12.50"
                                                                << "From Location"
                                                                << "To Company/Person" << 1018 << true;
    QTest::newRow("transfer proposes cost") << "Transfer" << 20.0 << "12.50"
                                            << "From Location"
                                            << "To Location" << 1020 << false;
}

void TestMatActionDialog::opensNewMovementWithProposals()
{
    QFETCH(QString, regim);
    QFETCH(double, salesPrice);
    QFETCH(QString, price);
    QFETCH(QString, label4);
    QFETCH(QString, label5);
    QFETCH(int, helpTopic);
    QFETCH(bool, rentShown);
    // The sales price is set before the dialog opens, so the proposal reflects it: 20 gives
    // "20.00" for Shipping, while 0 gives "12.50".
    SetItemSalesPrice(m_drill, salesPrice);

    // All three keys are passed in every row, and the form must use only the ones its regime
    // needs, as the preselection checks below show.
    MovementDialog dialog(regim, 0, m_drill, m_store, m_yard, m_acme);
    frmMatAction &form = dialog.form();
    QCOMPARE(form.windowTitle(), regim + QStringLiteral(" of the Drill"));
    QCOMPARE(dialog.quantity()->text(), QStringLiteral("1"));
    QCOMPARE(dialog.price()->text(), price);
    QCOMPARE(dialog.control<QLabel>("Label4")->text(), label4);
    QCOMPARE(dialog.control<QLabel>("Label5")->text(), label5);
    QCOMPARE(form.property("helpTopic").toInt(), helpTopic);
    QCOMPARE(dialog.control<QCheckBox>("chkRent")->isVisible(), rentShown);
    // The Return button is hidden for a new movement in every regime; it is expected only for a
    // stored rent.
    QVERIFY(!dialog.control<QPushButton>("cmdReturn")->isVisible());
    QCOMPARE(dialog.control<QDateEdit>("DTPicker1")->date(), QDate::currentDate());
    // With an item given, the item list offers that item alone.
    QCOMPARE(dialog.list("cmbMaterial")->count(), 1);
    QVERIFY(form.focusWidget() == dialog.quantity());

    // The requested locations and company are preselected.
    const qint32 source = regim == QLatin1String("Receiving") ? m_acme : m_store;
    // Combo1 is the source and Combo2 the destination. Receiving expects the company then the
    // store, Shipping the store then the company, and Transfer the store then the yard.
    const qint32 destination = regim == QLatin1String("Receiving")  ? m_store
                               : regim == QLatin1String("Shipping") ? m_acme
                                                                    : m_yard;
    QCOMPARE(SelectedItemData(dialog.list("Combo1")), source);
    QCOMPARE(SelectedItemData(dialog.list("Combo2")), destination);
}

void TestMatActionDialog::opensStoredShippingPositive()
{
    AddItem(QStringLiteral("Saw"));
    // A stored shipping of -5 from the store. The trailing fixture argument is what later shows as
    // a checked rent box with DTPicker2 and Return visible.
    const qint32 shipping = AddMovement(m_drill, 1, -5, m_store, 0, 1);
    Execute(QStringLiteral("update MaterialAction set Price=7.25, Company=%1 where PKey=%2")
                .arg(m_acme)
                .arg(shipping));

    // The caller's item is replaced by the movement's.
    MovementDialog dialog(QStringLiteral("Shipping"), shipping, 0, 0);
    // The stored row overrides the caller's zeros: the form loads the drill, the store and the
    // company from the movement.
    QCOMPARE(dialog.form().pbMatKey, m_drill);
    QCOMPARE(dialog.form().windowTitle(), QStringLiteral("Shipping of the Drill"));
    // The stored -5 is shown as 5, so a shipping's quantity appears without its sign.
    QCOMPARE(dialog.quantity()->text(), QStringLiteral("5"));
    QCOMPARE(dialog.price()->text(), QStringLiteral("7.25"));
    QCOMPARE(SelectedItemData(dialog.list("Combo1")), m_store);
    QCOMPARE(SelectedItemData(dialog.list("Combo2")), m_acme);
    QVERIFY(dialog.control<QCheckBox>("chkRent")->isChecked());
    QVERIFY(dialog.control<QDateEdit>("DTPicker2")->isVisible());
    QVERIFY(dialog.control<QPushButton>("cmdReturn")->isVisible());

    // Without an item the user chooses among all of them.
    MovementDialog chooser(QStringLiteral("Receiving"), 0, 0, 0);
    // Without an item the title drops the "of the ..." part, both items are listed with none
    // selected, and the price stays "0.00".
    QCOMPARE(chooser.form().windowTitle(), QStringLiteral("Receiving"));
    QCOMPARE(chooser.list("cmbMaterial")->count(), 2);
    QCOMPARE(chooser.list("cmbMaterial")->currentIndex(), -1);
    QCOMPARE(chooser.price()->text(), QStringLiteral("0.00"));
    chooser.list("cmbMaterial")->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the form's
    // choice handling. That handling fills pbMatKey, and index 0 holds the drill.
    emit chooser.list("cmbMaterial")->activated(0);
    QCOMPARE(chooser.form().pbMatKey, m_drill);
}

void TestMatActionDialog::storedMovementInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    // opened holds the quantity then the price as shown. The price always has two decimals, while
    // the quantity has only as many as it needs.
    QTest::addColumn<QStringList>("opened"); // quantity, price
    QTest::addColumn<QString>("typedPrice");
    QTest::addColumn<QString>("reopenedPrice");
    QTest::newRow("C") << "C" << QStringList{"2.5", "7.20"} << "3.5" << "3.50";
    QTest::newRow("German") << "de_DE" << QStringList{"2,5", "7,20"} << "3,5" << "3,50";
    QTest::newRow("French") << "fr_FR" << QStringList{"2,5", "7,20"} << "3,5" << "3,50";
}

// A stored movement shows its figures in the user's locale, the price with
// two decimals, and a price typed in the locale is stored as the number.
void TestMatActionDialog::storedMovementInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, opened);
    QFETCH(QString, typedPrice);
    QFETCH(QString, reopenedPrice);
    const qint32 receiving = AddMovement(m_drill, 0, 2.5, 0, m_store);
    Execute(QStringLiteral("update MaterialAction set Price=7.2 where PKey=%1").arg(receiving));
    // Sets the default QLocale for the dialog and restores the earlier one when the function ends,
    // including when a QCOMPARE returns early. "before" is built from the default in force before
    // the constructor body changes it.
    struct LocaleScope
    {
        QLocale before;
        explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
        ~LocaleScope() { QLocale::setDefault(before); }
    } scope(locale);

    {
        // The inner block destroys the first dialog before the reopen, so the reopened dialog
        // reads the price from the database.
        MovementDialog dialog(QStringLiteral("Receiving"), receiving, 0, 0);
        QCOMPARE((QStringList{dialog.quantity()->text(), dialog.price()->text()}), opened);
        dialog.price()->setText(typedPrice);
        QVERIFY(dialog.ok());
    }
    // The price is 3.5 in every locale: "3,5" typed under de_DE or fr_FR is parsed as three and a
    // half, not cut at the comma.
    QCOMPARE(Scalar(QStringLiteral("select Price from MaterialAction where PKey=%1").arg(receiving)).toDouble(),
             3.5);
    MovementDialog reopened(QStringLiteral("Receiving"), receiving, 0, 0);
    QCOMPARE(reopened.price()->text(), reopenedPrice);
}

void TestMatActionDialog::upDownButtons()
{
    MovementDialog dialog(QStringLiteral("Receiving"), 0, m_drill, m_store);
    // The up and down buttons are found by object name inside UpDown1.
    QWidget *upDown = dialog.control<QWidget>("UpDown1");
    QToolButton *up = upDown->findChild<QToolButton *>(QStringLiteral("up"));
    QToolButton *down = upDown->findChild<QToolButton *>(QStringLiteral("down"));
    dialog.quantity()->setText(QStringLiteral("2.5"));
    // Each click moves the quantity by 1, so 2.5 becomes 3.5.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(dialog.quantity()->text(), QStringLiteral("3.5"));
    dialog.quantity()->setText(QStringLiteral("abc"));
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    // The unreadable "abc" counts as 0, so two clicks down give -2.
    QCOMPARE(dialog.quantity()->text(), QStringLiteral("-2"));
}

// --- Stock check ---------------------------------------------------------------------------

void TestMatActionDialog::stockCheck_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("quantity");
    // leftAtStore is what the store holds after OK. A shipping of -2 from an empty store passes
    // and raises it to 2. A 1e308 shipping is refused like any amount above the stock.
    QTest::addColumn<QString>("refusal"); // the number in the message; empty when accepted
    QTest::addColumn<double>("leftAtStore");

    QTest::newRow("shipping more than held") << "Shipping" << 3.0 << "5"
                                             << " 3" << 3.0;
    QTest::newRow("shipping exactly what is held") << "Shipping" << 3.0 << "3"
                                                   << "" << 0.0;
    QTest::newRow("shipping from an empty location") << "Shipping" << 0.0 << "1"
                                                     << " 0" << 0.0;
    QTest::newRow("negative shipping passes and adds") << "Shipping" << 0.0 << "-2"
                                                       << "" << 2.0;
    QTest::newRow("fraction above stock") << "Shipping" << 2.5 << "2.75"
                                          << " 2.5" << 2.5;
    QTest::newRow("huge quantity") << "Shipping" << 3.0 << "1e308"
                                   << " 3" << 3.0;
    QTest::newRow("transfer more than held") << "Transfer" << 3.0 << "4"
                                             << " 3" << 3.0;
    QTest::newRow("transfer what is held") << "Transfer" << 3.0 << "3"
                                           << "" << 0.0;
}

// A receiving row is added only when held is non-zero, so the empty-location row starts with no
// movement at all. Transfer rows are checked against the store, which is the source.
void TestMatActionDialog::stockCheck()
{
    QFETCH(QString, regim);
    QFETCH(double, held);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    QFETCH(double, leftAtStore);
    if (held != 0)
        AddMovement(m_drill, 0, held, 0, m_store);
    // The movement count is taken before opening, so a refusal can be shown to have written
    // nothing.
    const int movements = Count(QStringLiteral("MaterialAction"));

    MovementDialog dialog(regim, 0, m_drill, m_store, m_yard);
    dialog.quantity()->setText(quantity);
    const bool saved = dialog.ok();

    QCOMPARE(saved, refusal.isEmpty());
    // On a refusal the form stays open, the quantity box keeps both the focus and the typed text,
    // and no row is added.
    if (!saved) {
        QCOMPARE(m_prompts->messageTexts(), QStringList{kStockMessage.arg(refusal)});
        QVERIFY(dialog.form().focusWidget() == dialog.quantity());
        QCOMPARE(dialog.quantity()->text(), quantity);
        QCOMPARE(Count(QStringLiteral("MaterialAction")), movements);
    }
    QCOMPARE(OnLocationQuantity(m_drill, m_store), leftAtStore);
}

void TestMatActionDialog::editingStoredShippingCountsItsStoredState()
{
    // 5 are received, then the whole 5 are shipped, so the store is at 0 before the dialog opens.
    AddMovement(m_drill, 0, 5, 0, m_store);
    const qint32 shipping = AddMovement(m_drill, 1, -5, m_store, 0);
    QCOMPARE(OnLocationQuantity(m_drill, m_store), 0.0);

    MovementDialog keep(QStringLiteral("Shipping"), shipping, m_drill, 0);
    QCOMPARE(keep.quantity()->text(), QStringLiteral("5"));
    // Reopening the shipping with its own 5 is still refused with " 0": the check uses the current
    // stock, which already includes the stored shipping, and does not add its 5 back.
    QVERIFY(!keep.ok());
    QCOMPARE(m_prompts->messageTexts(), QStringList{kStockMessage.arg(QStringLiteral(" 0"))});

    // A smaller shipping still passes, and replaces the stored one.
    keep.quantity()->setText(QStringLiteral("-1"));
    // A typed -1 is stored as 1, the sign being turned for a shipping, so the store holds the 5
    // received plus 1, that is 6.
    QVERIFY(keep.ok());
    QCOMPARE(
        Scalar(QStringLiteral("select Quantity from MaterialAction where PKey=%1").arg(shipping)).toDouble(),
        1.0);
    QCOMPARE(OnLocationQuantity(m_drill, m_store), 6.0);
}

// --- Zero quantity --------------------------------------------------------------------------

void TestMatActionDialog::zeroQuantityOfNewMovement_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("quantity");
    // Every row must get the same message. "0", "-0" and the unreadable "ten" all count as zero,
    // and in two rows no location is given, so the zero check must come before any location check.
    QTest::addColumn<bool>("withLocation");

    QTest::newRow("receiving 0 without location") << "Receiving"
                                                  << "0" << false;
    QTest::newRow("receiving -0") << "Receiving"
                                  << "-0" << true;
    QTest::newRow("receiving letters") << "Receiving"
                                       << "ten" << true;
    QTest::newRow("shipping 0 without location") << "Shipping"
                                                 << "0" << false;
    QTest::newRow("transfer 0") << "Transfer"
                                << "0" << true;
}

void TestMatActionDialog::zeroQuantityOfNewMovement()
{
    QFETCH(QString, regim);
    QFETCH(QString, quantity);
    QFETCH(bool, withLocation);
    // 0 leaves no store preselected, while m_yard is passed as the second location in every row.
    const qint32 location = withLocation ? m_store : 0;

    MovementDialog dialog(regim, 0, m_drill, location, m_yard);
    dialog.quantity()->setText(quantity);
    QVERIFY(!dialog.ok());
    QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("You should enter quantity of the item")});
    QVERIFY(dialog.form().focusWidget() == dialog.quantity());
    QCOMPARE(Count(QStringLiteral("MaterialAction")), 0);
}

void TestMatActionDialog::zeroQuantityOfStoredMovement_data()
{
    QTest::addColumn<QString>("regim");
    // yes is the answer queued for the delete question.
    QTest::addColumn<bool>("yes");

    QTest::newRow("receiving, delete") << "Receiving" << true;
    QTest::newRow("receiving, keep with 0") << "Receiving" << false;
    QTest::newRow("shipping, delete") << "Shipping" << true;
    QTest::newRow("shipping, keep with 0") << "Shipping" << false;
}

void TestMatActionDialog::zeroQuantityOfStoredMovement()
{
    QFETCH(QString, regim);
    QFETCH(bool, yes);
    const bool receiving = regim == QLatin1String("Receiving");
    // The 2 received first remain in the store whichever stored movement is removed or zeroed. A
    // receiving of 4 takes the store from 6 back to 2, and a shipping of 1 takes it from 1 back to
    // 2.
    AddMovement(m_drill, 0, 2, 0, m_store);
    const qint32 stored =
        receiving ? AddMovement(m_drill, 0, 4, 0, m_store) : AddMovement(m_drill, 1, -1, m_store, 0);

    MovementDialog dialog(regim, stored, 0, 0);
    dialog.quantity()->setText(QStringLiteral("0"));
    // The answer is queued before OK because the question is asked during the click; ok() must be
    // true for both answers.
    m_prompts->queueAnswer(yes ? PromptAnswer::Yes : PromptAnswer::No);
    QVERIFY(dialog.ok());

    QCOMPARE(m_prompts->messages().size(), 1);
    const PromptMessage &question = m_prompts->messages().first();
    QCOMPARE(question.text, kDeleteQuestion);
    QCOMPARE(question.title, QStringLiteral("Save or not "));
    // The question must offer Yes and No, with No as the default.
    QCOMPARE(question.buttons, PromptButtons::YesNo);
    QCOMPARE(question.defaultButton, PromptAnswer::No);

    const QString row = QStringLiteral("MaterialAction where PKey=%1").arg(stored);
    // Yes deletes the row; No keeps it with quantity 0.
    QCOMPARE(Count(row), yes ? 0 : 1);
    if (!yes)
        QCOMPARE(Scalar(QStringLiteral("select Quantity from ") + row).toDouble(), 0.0);
    QCOMPARE(OnLocationQuantity(m_drill, m_store), 2.0);
}

// --- Names, item figures --------------------------------------------------------------------

void TestMatActionDialog::typedNamesAreCreatedOnce()
{
    // A shipping from a new location is stopped by the stock check after the
    // typed names were turned into rows; a second OK finds them again.
    MovementDialog dialog(QStringLiteral("Shipping"), 0, 0, 0);
    // Quotes and a percent sign in the names check that they reach SQL intact; the counts below
    // escape each quote by doubling it.
    dialog.type("cmbMaterial", QStringLiteral("O'Neil's 50% bolt"));
    dialog.type("Combo1", QStringLiteral("Joe's shelf"));
    dialog.type("Combo2", QStringLiteral("Ann's shop"));
    dialog.quantity()->setText(QStringLiteral("1"));
    QVERIFY(!dialog.ok());
    // Two OKs give two identical refusals, because the new store location holds nothing.
    QVERIFY(!dialog.ok());
    QCOMPARE(m_prompts->messageTexts(), QStringList(2, kStockMessage.arg(QStringLiteral(" 0"))));

    QCOMPARE(Count(QStringLiteral("Material where MaterialName='O''Neil''s 50% bolt'")), 1);
    // A typed location becomes a top-level row (Parent 0) whose group name and full name are both
    // the typed text. A company typed as the Shipping destination gets Categories 2; one typed as
    // the Receiving source below gets 1.
    QCOMPARE(Count(QStringLiteral("Location where GroupName='Joe''s shelf' and Fullname='Joe''s shelf' and "
                                  "Parent=0")),
             1);
    QCOMPARE(Count(QStringLiteral("Company where CompanyName='Ann''s shop' and Categories=2")), 1);
    QCOMPARE(Count(QStringLiteral("MaterialAction")), 0);

    // A receiving with typed names saves a movement that points at them.
    MovementDialog receiving(QStringLiteral("Receiving"), 0, 0, 0);
    receiving.type("cmbMaterial", QStringLiteral("O'Neil's 50% bolt"));
    // The trailing spaces in "Bob's  " are kept in the stored company name, as the count below
    // checks.
    receiving.type("Combo1", QStringLiteral("Bob's  "));
    receiving.type("Combo2", QStringLiteral("Joe's shelf"));
    receiving.quantity()->setText(QStringLiteral("4"));
    QVERIFY(receiving.ok());
    // Material stays at 2 and Location at 3, because the bolt and Joe's shelf typed again are
    // found instead of created.
    QCOMPARE(Count(QStringLiteral("Material")), 2);
    QCOMPARE(Count(QStringLiteral("Location")), 3);
    QCOMPARE(Count(QStringLiteral("Company where CompanyName='Bob''s  ' and Categories=1")), 1);
    const qint32 bolt =
        ToLong(Scalar(QStringLiteral("select PKey from Material where MaterialName<>'Drill'")));
    const qint32 shelf =
        ToLong(Scalar(QStringLiteral("select GroupID from Location where GroupName='Joe''s shelf'")));
    QCOMPARE(OnLocationQuantity(bolt, shelf), 4.0);
}

void TestMatActionDialog::itemCostAndSalesPrice_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("withCompany");
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("salesPrice");
    // vendor 7 is the value set before opening, 0 is where a receiving without a company clears
    // it, and -1 stands for the Acme key. A receiving price of 0 keeps the cost at 12.5, a
    // positive receiving price becomes the cost, and a Shipping price becomes the sales price only
    // when it is positive.
    QTest::addColumn<int>("vendor"); // -1: the company

    QTest::newRow("receiving at 0 changes nothing") << "Receiving"
                                                    << "0" << true << 12.5 << 20.0 << 7;
    QTest::newRow("receiving without company") << "Receiving"
                                               << "2.50" << false << 2.5 << 20.0 << 0;
    QTest::newRow("receiving from a company") << "Receiving"
                                              << "3" << true << 3.0 << 20.0 << -1;
    QTest::newRow("shipping sets the sales price") << "Shipping"
                                                   << "31.5" << true << 12.5 << 31.5 << 7;
    QTest::newRow("shipping at a negative price") << "Shipping"
                                                  << "-4" << true << 12.5 << 20.0 << 7;
    QTest::newRow("transfer changes nothing") << "Transfer"
                                              << "9" << false << 12.5 << 20.0 << 7;
}

void TestMatActionDialog::itemCostAndSalesPrice()
{
    QFETCH(QString, regim);
    QFETCH(QString, price);
    QFETCH(bool, withCompany);
    QFETCH(double, cost);
    QFETCH(double, salesPrice);
    QFETCH(int, vendor);
    Execute(QStringLiteral("update Material set Vendor=7 where PKey=%1").arg(m_drill));
    // The 10 received first let a shipping or transfer of 2 pass the stock check.
    AddMovement(m_drill, 0, 10, 0, m_store);

    MovementDialog dialog(regim, 0, m_drill, m_store, m_yard, withCompany ? m_acme : 0);
    dialog.quantity()->setText(QStringLiteral("2"));
    dialog.price()->setText(price);
    QVERIFY(dialog.ok());

    QCOMPARE(ItemCost(m_drill), cost);
    QCOMPARE(ItemPrice(m_drill), salesPrice);
    QCOMPARE(ToLong(Scalar(QStringLiteral("select Vendor from Material where PKey=%1").arg(m_drill))),
             vendor < 0 ? m_acme : vendor);
    QCOMPARE(Scalar(QStringLiteral("select Price from MaterialAction where PKey=%1")
                        .arg(LastKey(QStringLiteral("MaterialAction"))))
                 .toDouble(),
             ToDouble(price));
}

void TestMatActionDialog::failedSaveLeavesItemAlone()
{
    const qint32 receiving = AddMovement(m_drill, 0, 3, 0, m_store);
    MovementDialog dialog(QStringLiteral("Receiving"), receiving, 0, 0);
    // Another workstation changes the row meanwhile: the save must fail whole.
    Execute(QStringLiteral("update MaterialAction set Quantity=8 where PKey=%1").arg(receiving));
    dialog.quantity()->setText(QStringLiteral("5"));
    dialog.price()->setText(QStringLiteral("99"));
    QVERIFY(!dialog.ok());

    QCOMPARE(m_prompts->messageTexts().size(), 1);
    QVERIFY(dialog.form().isVisible());
    QCOMPARE(ItemCost(m_drill), 12.5);
    QCOMPARE(OnLocationQuantity(m_drill, m_store), 8.0);
}

// --- Return -------------------------------------------------------------------------------------

void TestMatActionDialog::returnOfRent_data()
{
    QTest::addColumn<QString>("regim");
    // yes answers the close-rent question; the loan is tried with Yes only.
    QTest::addColumn<bool>("yes");

    QTest::newRow("rent in, returned") << "Receiving" << true;
    QTest::newRow("rent in, declined") << "Receiving" << false;
    QTest::newRow("loan, returned") << "Shipping" << true;
}

void TestMatActionDialog::returnOfRent()
{
    QFETCH(QString, regim);
    QFETCH(bool, yes);
    const bool receiving = regim == QLatin1String("Receiving");
    // The store receives 10, then a rent of 4 comes in or goes out at price 6, leaving 14 or 6
    // before the dialog opens.
    AddMovement(m_drill, 0, 10, 0, m_store);
    const qint32 rent =
        receiving ? AddMovement(m_drill, 0, 4, 0, m_store, 1) : AddMovement(m_drill, 1, -4, m_store, 0, 1);
    Execute(QStringLiteral("update MaterialAction set Price=6 where PKey=%1").arg(rent));
    const double before = OnLocationQuantity(m_drill, m_store);

    MovementDialog dialog(regim, rent, 0, 0);
    // Return works on the stored row, so this typed 1 must not reach the database.
    dialog.quantity()->setText(QStringLiteral("1")); // typed, never saved by Return
    m_prompts->queueAnswer(yes ? PromptAnswer::Yes : PromptAnswer::No);
    dialog.click("cmdReturn");

    QCOMPARE(m_prompts->messageTexts(),
             QStringList{QStringLiteral("Are you shure you want to close this rent operation?")});
    QCOMPARE(m_prompts->messages().first().title, QStringLiteral("Save or not "));
    // The form closes, and sets pbOk, only on Yes; on No it stays open.
    QCOMPARE(dialog.form().isVisible(), !yes);
    QCOMPARE(dialog.form().pbOk, yes);

    RecordSet row;
    OpenQuery(row, QStringLiteral("select * from MaterialAction where PKey=%1").arg(rent));
    const double stored = receiving ? 4 : -4;
    // Yes turns the row into a returned one. TypeAct gains 10, the quantity moves into
    // EstQuantity, Quantity and Price become 0, and the store goes back to 10: 14 - 4 for a rent
    // in, 6 - (-4) for a loan.
    QCOMPARE(ToLong(row.value(QStringLiteral("TypeAct"))), (receiving ? 0 : 1) + (yes ? 10 : 0));
    QCOMPARE(ToDouble(row.value(QStringLiteral("Quantity"))), yes ? 0.0 : stored);
    QCOMPARE(ToDouble(row.value(QStringLiteral("EstQuantity"))), yes ? stored : 0.0);
    QCOMPARE(ToDouble(row.value(QStringLiteral("Price"))), yes ? 0.0 : 6.0);
    QCOMPARE(OnLocationQuantity(m_drill, m_store), yes ? before - stored : before);
}

void TestMatActionDialog::returnedRentCannotBeReturnedAgain()
{
    // Added straight in the returned state, TypeAct 10 with quantity 0, with EstQuantity 4 written
    // afterwards. The form still shows it as rent but offers no Return.
    const qint32 returned = AddMovement(m_drill, 10, 0, 0, m_store, 1);
    Execute(QStringLiteral("update MaterialAction set EstQuantity=4 where PKey=%1").arg(returned));

    MovementDialog dialog(QStringLiteral("Receiving"), returned, 0, 0);
    QVERIFY(dialog.control<QCheckBox>("chkRent")->isChecked());
    QVERIFY(!dialog.control<QPushButton>("cmdReturn")->isVisible());

    // Returned behind the dialog's back: Return then leaves the row alone.
    const qint32 rent = AddMovement(m_drill, 0, 3, 0, m_store, 1);
    MovementDialog late(QStringLiteral("Receiving"), rent, 0, 0);
    Execute(QStringLiteral("update MaterialAction set TypeAct=10, EstQuantity=3, Quantity=0 where PKey=%1")
                .arg(rent));
    m_prompts->queueAnswer(PromptAnswer::Yes);
    // After the row was returned behind the dialog, Yes closes the form without pbOk and leaves
    // EstQuantity at the 3 written by that update.
    late.click("cmdReturn");
    QVERIFY(!late.form().isVisible());
    QVERIFY(!late.form().pbOk);
    QCOMPARE(
        Scalar(QStringLiteral("select EstQuantity from MaterialAction where PKey=%1").arg(rent)).toDouble(),
        3.0);
}

// --- Records gone meanwhile, Cancel -----------------------------------------------------------

void TestMatActionDialog::deletedLocationOrItemIsRefused()
{
    MovementDialog dialog(QStringLiteral("Receiving"), 0, m_drill, m_store);
    // Rows deleted after opening are caught at OK time. The missing store is reported first, and
    // focus goes to Combo2, which is the destination for Receiving.
    Execute(QStringLiteral("delete from Location where GroupID=%1").arg(m_store));
    QVERIFY(!dialog.ok());
    QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("You should select a Location")});
    QVERIFY(dialog.form().focusWidget() == dialog.list("Combo2"));

    dialog.choose("Combo2", m_yard);
    // After the yard is chosen, the deleted item is reported and focus goes to the item list;
    // neither OK writes a movement.
    Execute(QStringLiteral("delete from Material where PKey=%1").arg(m_drill));
    QVERIFY(!dialog.ok());
    QCOMPARE(m_prompts->messageTexts().last(), QStringLiteral("You should select a Item"));
    QVERIFY(dialog.form().focusWidget() == dialog.list("cmbMaterial"));
    QCOMPARE(Count(QStringLiteral("MaterialAction")), 0);

    // An item that is gone before opening is not offered.
    MovementDialog gone(QStringLiteral("Shipping"), 0, m_drill, m_yard);
    QCOMPARE(gone.form().windowTitle(), QStringLiteral("Shipping"));
    QCOMPARE(gone.form().pbMatKey, 0);
    QCOMPARE(gone.list("cmbMaterial")->count(), 0);
}

void TestMatActionDialog::cancelSavesNothing()
{
    // Even with a quantity typed, Cancel closes without pbOk, writes nothing and raises no prompt.
    MovementDialog dialog(QStringLiteral("Receiving"), 0, m_drill, m_store);
    dialog.quantity()->setText(QStringLiteral("3"));
    dialog.click("CancelButton");
    QVERIFY(!dialog.form().isVisible());
    QVERIFY(!dialog.form().pbOk);
    QCOMPARE(Count(QStringLiteral("MaterialAction")), 0);
    QVERIFY(m_prompts->messages().isEmpty());
}

// --- Scans ----------------------------------------------------------------------------------

void TestMatActionDialog::scanPicksTheItem_data()
{
    QTest::addColumn<bool>("forOneItem"); // opened for the drill, as the item list opens it
    // box is the control that holds the focus while the bar code is typed.
    QTest::addColumn<QString>("box");
    QTest::newRow("item box") << false << "cmbMaterial";
    QTest::newRow("quantity") << false << "txtQty";
    QTest::newRow("item box of a dialog for another item") << true << "cmbMaterial";
}

void TestMatActionDialog::scanPicksTheItem()
{
    QFETCH(bool, forOneItem);
    QFETCH(QString, box);
    const qint32 saw = AddItem(QStringLiteral("Saw"), 4, 6);
    Execute(QStringLiteral("update Material set BarCode='ABC-1234-x' where PKey=%1").arg(saw));

    // The quantity is set before the scan so the test can show that the scan leaves it and its
    // focus alone.
    MovementDialog dialog(QStringLiteral("Receiving"), 0, forOneItem ? m_drill : 0, m_store, 0, m_acme);
    dialog.quantity()->setText(QStringLiteral("3"));
    // Keys 4 ms apart are a scan. The saw is found by bar code and selected, and the title names
    // it only when the dialog was opened for one item.
    dialog.typeAtPace(dialog.control<QWidget>(box.toLatin1().constData()), QStringLiteral("ABC-1234-x\n"), 4);
    // The scanner's Enter did not press OK.
    QVERIFY(dialog.form().isVisible());
    QCOMPARE(dialog.list("cmbMaterial")->currentText(), QStringLiteral("Saw"));
    QCOMPARE(dialog.form().windowTitle(),
             forOneItem ? QStringLiteral("Receiving of the Saw") : QStringLiteral("Receiving"));
    QCOMPARE(dialog.quantity()->text(), QStringLiteral("3"));
    QVERIFY(dialog.form().focusWidget() == dialog.quantity());
    QVERIFY(m_prompts->messages().isEmpty());

    QVERIFY(dialog.ok());
    QCOMPARE(Scalar(QStringLiteral("select MaterialKey from MaterialAction")).toInt(), saw);
    QCOMPARE(Scalar(QStringLiteral("select Quantity from MaterialAction")).toDouble(), 3.0);
}

void TestMatActionDialog::unknownScanChangesNothing()
{
    Execute(QStringLiteral("update Material set BarCode='4006381333931' where PKey=%1").arg(m_drill));
    MovementDialog dialog(QStringLiteral("Receiving"), 0, 0, m_store, 0, m_acme);
    dialog.quantity()->setText(QStringLiteral("2"));
    QComboBox *items = dialog.list("cmbMaterial");
    for (const char *box : {"cmbMaterial", "txtQty"}) {
        // Only the first eight characters of the drill's bar code are typed, so nothing matches
        // exactly. Each box gives one "No item" message, and the selection and the quantity 2 stay
        // as they were.
        dialog.typeAtPace(dialog.control<QWidget>(box), QStringLiteral("40063813\n"), 3);
        QVERIFY(dialog.form().isVisible());
        QCOMPARE(items->currentIndex(), -1);
        QCOMPARE(items->currentText(), QString());
        QCOMPARE(dialog.quantity()->text(), QStringLiteral("2"));
    }
    QCOMPARE(m_prompts->messageTexts(), QStringList(2, QStringLiteral("No item with the bar code 40063813")));
    QCOMPARE(Count(QStringLiteral("MaterialAction")), 0);
}

void TestMatActionDialog::typedQuantityAndEnterSave()
{
    MovementDialog dialog(QStringLiteral("Receiving"), 0, m_drill, m_store, 0, m_acme);
    dialog.quantity()->clear();
    // At 130 ms apart the keys count as typing, not a scan, so 1234 lands in the quantity box and
    // Enter presses OK, saving without any prompt.
    dialog.typeAtPace(dialog.quantity(), QStringLiteral("1234\n"), 130);
    QVERIFY(!dialog.form().isVisible());
    QVERIFY(dialog.form().pbOk);
    QCOMPARE(Scalar(QStringLiteral("select Quantity from MaterialAction")).toDouble(), 1234.0);
    QVERIFY(m_prompts->messages().isEmpty());
}

// The dialog tells its caller when the movement took the item's total below
// its minimum, and only then: not when it was below already, nor when it
// stays at or above it; a transfer leaves the total as it is.
void TestMatActionDialog::fallingBelowTheMinimumIsNoticed_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("minimum"); // empty: none
    QTest::addColumn<QString>("quantity");
    // notice is the expected pbNotice text. With 5 held, shipping 2 leaves 3, below a minimum of
    // 4, while shipping 2 against a minimum of 3 lands on it and gives none. With 3 held, shipping
    // 1 leaves 2, which was already below 4, so there is no notice either.
    QTest::addColumn<QString>("notice");

    QTest::newRow("shipping below") << "Shipping" << 5.0 << "4"
                                    << "2"
                                    << "Drill is now below its minimum (3 on hand, minimum 4).";
    QTest::newRow("shipping down to it") << "Shipping" << 5.0 << "3"
                                         << "2"
                                         << "";
    QTest::newRow("below already") << "Shipping" << 3.0 << "4"
                                   << "1"
                                   << "";
    // 1 held less 0.5 shipped leaves 0.5 under 0.75, so a fractional minimum must be compared as a
    // number.
    QTest::newRow("fractional minimum") << "Shipping" << 1.0 << "0.75"
                                        << "0.5"
                                        << "Drill is now below its minimum (0.5 on hand, minimum 0.75).";
    QTest::newRow("shipping all, no minimum") << "Shipping" << 5.0 << ""
                                              << "5"
                                              << "";
    QTest::newRow("transfer") << "Transfer" << 5.0 << "4"
                              << "3"
                              << "";
    QTest::newRow("receiving") << "Receiving" << 3.0 << "4"
                               << "2"
                               << "";
}

void TestMatActionDialog::fallingBelowTheMinimumIsNoticed()
{
    QFETCH(QString, regim);
    QFETCH(double, held);
    QFETCH(QString, minimum);
    QFETCH(QString, quantity);
    QFETCH(QString, notice);
    AddMovement(m_drill, 0, held, 0, m_store);
    // The minimum goes into SQL as text, so "0.75" keeps its fraction; an empty column adds no
    // ItemMinimum row.
    if (!minimum.isEmpty())
        Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum) values (%1, %2)").arg(m_drill).arg(minimum));

    MovementDialog dialog(regim, 0, m_drill, m_store, m_yard);
    dialog.quantity()->setText(quantity);
    QVERIFY(dialog.ok());
    // The notice is read from the form after it has closed.
    QCOMPARE(dialog.form().pbNotice, notice);
    // No question or message of its own.
    QVERIFY(m_prompts->messages().isEmpty());

    // Opened again for the stored movement, it starts without a notice.
    dialog.form().pbActKey = LastKey(QStringLiteral("MaterialAction"));
    dialog.form().show();
    QVERIFY(dialog.form().pbNotice.isEmpty());
    dialog.click("CancelButton");
}

// QTEST_MAIN provides a main with a QApplication, which the widgets and the focus handling need.
// The moc include is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_MAIN(TestMatActionDialog)
#include "tst_matactiondialog.moc"
