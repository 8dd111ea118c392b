/*
 * Drives the item editor MaterialEdit through its own widgets, one fresh database per test, and
 * checks what it shows, what it writes and which callbacks it fires. The Editor helper builds the
 * form the way the item list does, by setting its public pb fields before show(), and types,
 * clicks and picks by object name. ScriptedPrompts answers message boxes, file requests and modal
 * dialogs from queues that each test fills before the action, and records every prompt shown.
 * Static hooks (list refresh, vendor picker, record tag sources) are installed in init or inside a
 * test and reset in cleanup, so no test leaks state into the next one.
 */
#include "InventoryFixture.h"
#include "JpegHeader.h"
#include "../labels/LabelDecoding.h"
#include "data/RecordFunctions.h"
#include "inventory/MaterialEdit.h"
#include "inventory/MaterialEditors.h"
#include "inventory/frmMatAction.h"
#include "reports/EditGrid.h"
#include "reports/ReportPreview.h"
#include "reports/RptList.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/MainForm1.h"
#include "shell/OverdueRents.h"
#include "shell/Twips.h"

#include "ScriptedPrompts.h"
#include "TestWidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QScopeGuard>

#include <optional>

using namespace InventoryFixture;

namespace {

// Written into CurrentUser before each test; the save-order test expects this value in the
// UserRecord update that follows the item insert.
constexpr qint32 kUserKey = 42;

// The editor opened as the item list opens it, driven by its controls.
class Editor
{
public:
    // Every pb field is set before show(), so they are all in place when the form first appears. A
    // key of 0 opens a new item. pbLastKey and pbTopRow are not used by these checks except as
    // values passed back unchanged through the list refresh callback, where
    // savesANewItemInOrderWithItsTag expects "grcat3" and 4.
    explicit Editor(qint32 key, qint32 category = 0, qint32 vendor = 0)
    {
        m_form.pbTekKey = key;
        m_form.pbCategory = category;
        m_form.pbVendor = vendor;
        m_form.pbLocation = 0;
        m_form.pbLastKey = QStringLiteral("grcat3");
        m_form.pbTopRow = 4;
        m_form.resize(900, 600);
        m_form.show();
    }

    MaterialEdit &form() { return m_form; }
    // Finds a child widget by object name through the fixture's Control template; the other
    // accessors are typed shortcuts over it.
    template <typename T> T *control(const QString &name) { return Control<T>(m_form, name); }
    QLineEdit *box(const QString &name) { return control<QLineEdit>(name); }
    QComboBox *list(const QString &name) { return control<QComboBox>(name); }
    QPushButton *ok() { return control<QPushButton>(QStringLiteral("cmdOK")); }

    // Selecting all first makes the keys replace the old text. keyClicks with an empty string
    // sends no key at all, so emptying a box is done with Delete over the selection, which is a
    // real edit the form can react to.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *target = box(name);
        target->selectAll();
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
    }
    // Works on the combo's line edit, so the text reaches the form as typing, not as a chosen
    // entry; the typed name is what the save later looks up or creates.
    void typeInList(const QString &name, const QString &text)
    {
        QComboBox *target = list(name);
        target->lineEdit()->selectAll();
        QTest::keyClicks(target->lineEdit(), text);
    }
    // findData returns -1 for a key that is not in the list, and index -1 clears the selection
    // instead of failing.
    void choose(const QString &name, qint32 key)
    {
        QComboBox *target = list(name);
        target->setCurrentIndex(target->findData(key));
    }
    void click(const QString &name) { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    // OK; true when the editor saved and closed.
    bool save()
    {
        click(QStringLiteral("cmdOK"));
        // A refused save leaves the form visible with pbOk false, so both conditions are needed to
        // tell a real save from a click that was turned down.
        return !m_form.isVisible() && m_form.pbOk;
    }
    // Page indexes as the tests use them: 0 the item page, 1 receiving, 2 shipping, 3 transfer.
    void showPage(int index) { control<QTabWidget>(QStringLiteral("TabStrip1"))->setCurrentIndex(index); }
    // The grid name is "grd" plus the page's mode word, for example "grdReceiving" or
    // "grdShipping".
    EditGrid *grid(const QString &regim) { return control<EditGrid>(QStringLiteral("grd") + regim); }
    // The row counts grid rows with the header as row 0, so the model row is one less: grid row 2
    // is model row 1. The cell in column 1 is clicked first to select the row, then double-clicked
    // at the same point.
    void doubleClickRow(EditGrid *history, int row)
    {
        QTableView *view = history->view();
        const QPoint cell = view->visualRect(view->model()->index(row - 1, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    }

private:
    // Owned by the Editor, so the form is destroyed when the Editor goes out of scope; tests use
    // inner blocks to close one editor before opening another on the same item.
    MaterialEdit m_form;
};

// Serves MaterialGroup, MaterialType and Manufacturer alike, all of which are filled through
// GroupName and Parent and keyed by GroupID. The name goes through QuoteSql; parent 0 makes a
// top-level entry. Returns the newest GroupID.
qint32 AddGroup(const QString &table, const QString &name, qint32 parent = 0)
{
    Execute(QStringLiteral("insert into %1 (GroupName,Parent) values ('%2',%3)")
                .arg(table, QuoteSql(name))
                .arg(parent));
    return LastKey(table, QStringLiteral("GroupID"));
}

// Reads one column of one item; the field name is spliced into the statement as given.
QVariant ItemValue(qint32 item, const QString &field)
{
    return Scalar(QStringLiteral("select %1 from Material where PKey=%2").arg(field).arg(item));
}

// Sets price and company of one movement after AddMovement created it; company 0 leaves the
// movement without one.
void SetMovementPrice(qint32 movement, double price, qint32 company = 0)
{
    Execute(QStringLiteral("update MaterialAction set Price=%1,Company=%2 where PKey=%3")
                .arg(price)
                .arg(company)
                .arg(movement));
}

// The picture is 30 wide and 60 tall, a shape the photo test relies on when it checks the top
// offset and horizontal centring. qFatal stops the whole run when the format cannot be written.
QString WritePicture(const QString &name, const char *format, const QColor &colour)
{
    QImage image(30, 60, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = TestHome::path(name);
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Raw file contents, compared byte for byte with the stored photo when the chosen file is kept as
// it is.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A queued modal handler may meet a different dialog than it expects; qFatal stops the run rather
// than reading fields of the wrong dialog.
frmMatAction &Movement(QDialog &dialog)
{
    auto *movement = qobject_cast<frmMatAction *>(&dialog);
    if (!movement)
        qFatal("not the movement dialog: %s", qPrintable(dialog.objectName()));
    return *movement;
}

// Text of a named line edit inside any dialog, used to read the values a movement dialog starts
// with.
QString DialogText(QDialog &dialog, const char *name)
{
    return Control<QLineEdit>(dialog, QString::fromLatin1(name))->text();
}

// One call of the list refresh callback installed in init, its fields in the callback's argument
// order.
struct Refresh
{
    QString lastKey;
    qint32 key = 0;
    qint32 topRow = 0;
    bool refreshTree = false;
};

// Exact wording of the question asked after a new item is saved, compared literally, spacing
// included.
const QString kInitialReceiving =
    QStringLiteral("You can enter a current on hand amount  for this item.Do you want to create initial "
                   "receiving of new item?");

} // namespace

// One slot per behaviour; data-driven slots are paired with a _data slot that QTest runs first to
// build the rows.
class TestMaterialEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensANewItemWithItsDefaults();
    void opensAStoredItem();
    void figuresAreShownWithoutSumNoise();
    void figuresInTheLocaleAfterSaveAndReopen_data();
    void figuresInTheLocaleAfterSaveAndReopen();
    void upDownGoesFromTheNearestWholeNumber_data();
    void upDownGoesFromTheNearestWholeNumber();
    void changesEnableOk_data();
    void changesEnableOk();
    void savesANewItemInOrderWithItsTag();
    void typedNamesFindExistingEntries();
    void typedNameIsNeverCompleted_data();
    void typedNameIsNeverCompleted();
    void vendorKeyIsKeptOrDropped_data();
    void vendorKeyIsKeptOrDropped();
    void vendorPickerSetsTheVendor();
    void vendorPickerIsPlacedByTheVendorBox_data();
    void vendorPickerIsPlacedByTheVendorBox();
    void refusedSavesWriteNothing_data();
    void refusedSavesWriteNothing();
    void itemDeletedMeanwhileSavesNothing();
    void minimumIsSavedAndReadInTheLocale_data();
    void minimumIsSavedAndReadInTheLocale();
    void minimumOfANewItemIsSavedWithIt();
    void failedMinimumSavesNeitherItNorTheItem_data();
    void failedMinimumSavesNeitherItNorTheItem();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void photoIsStoredAsChosenOrAsFrameJpeg_data();
    void photoIsStoredAsChosenOrAsFrameJpeg();
    void unreadablePhotoKeepsTheStoredOne();
    void historiesShowTheirMovements();
    void overdueRentsStandOutInTheHistories_data();
    void overdueRentsStandOutInTheHistories();
    void blankShippingRowOpensANewShipping();
    void shippingBelowTheMinimumIsShownInTheStatusBar();
    void savedMovementIsFoundAgainAndRefreshesOnClose();
    void initialReceivingOpensTheReceiving();
    void printsTheCardAndTheHistories();
    void openersKeepOneEditorPerItem();
    void labelsOfTheStoredItem();

private:
    // Optional so init can build a fresh prompt script for each test and cleanup can destroy it,
    // leaving no queued answers behind.
    std::optional<ScriptedPrompts> m_prompts;
    // Every list refresh the editor asked for during the current test, in call order.
    QList<Refresh> m_refreshes;
};

// Opens a fresh database for each test, so keys start over and counts start empty.
void TestMaterialEdit::init()
{
    OpenFreshDatabase();
    CurrentUser.UserKey = kUserKey;
    m_prompts.emplace();
    m_refreshes.clear();
    // Records each refresh instead of touching a real item list, so tests can check how many
    // refreshes ran and with which values.
    MaterialEdit::setListRefresh([this](const QString &lastKey, qint32 key, qint32 topRow, bool tree) {
        m_refreshes.append({lastKey, key, topRow, tree});
    });
}

// Every hook is static: a lambda left installed would outlive the test that set it, and
// vendorPickerSetsTheVendor captures its locals by reference, so a later call would reach freed
// stack memory.
void TestMaterialEdit::cleanup()
{
    MaterialEdit::setListRefresh(nullptr);
    MaterialEdit::setVendorPicker(nullptr);
    RecordTagHooks::setMachineNumberFunction(nullptr);
    RecordTagHooks::setClockFunction(nullptr);
    RecordTagHooks::setRandomFunction(nullptr);
    m_prompts.reset();
}

// Checks a new item's defaults: the chosen category in tree order, the vendor's full name, zero
// cost, an empty on-hand box, a disabled OK and empty history pages.
void TestMaterialEdit::opensANewItemWithItsDefaults()
{
    const qint32 tools = AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Tools"));
    const qint32 drills = AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Drills"), tools);
    AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Adhesives"));
    const qint32 acme = AddCompany(QStringLiteral("ACME"));
    // With FullName set, the vendor box shows FullName; opensAStoredItem clears it and gets the
    // company name instead.
    Execute(QStringLiteral("update Company set FullName='ACME Ltd' where PKey=%1").arg(acme));

    Editor editor(0, drills, acme);
    QCOMPARE(editor.form().windowTitle(), QStringLiteral("New Item"));
    QCOMPARE(editor.form().property("helpTopic").toInt(), 1016);
    QComboBox *category = editor.list(QStringLiteral("cmbCategory"));
    QCOMPARE(category->currentData().toInt(), drills);
    // Tree order: children indented after their parent.
    QCOMPARE(category->count(), 3);
    QCOMPARE(category->itemText(0), QStringLiteral("Adhesives"));
    QCOMPARE(category->itemText(1), QStringLiteral("Tools"));
    // Adhesives and Tools are top level and come in name order; Drills, a child of Tools, follows
    // its parent and is indented by leading spaces.
    QVERIFY(category->itemText(2).endsWith(QStringLiteral("Drills")));
    QVERIFY(category->itemText(2).startsWith(QLatin1Char(' ')));
    QCOMPARE(editor.list(QStringLiteral("cmbType"))->currentIndex(), -1);
    // The warranty date starts one year after today.
    QCOMPARE(editor.control<QDateEdit>(QStringLiteral("dtpWarranty"))->date(),
             QDate::currentDate().addYears(1));
    QCOMPARE(editor.box(QStringLiteral("txtVendor"))->text(), QStringLiteral("ACME Ltd"));
    // Cost shows two decimals even at zero, on hand stays blank for an unsaved item, and OK stays
    // off until something changes.
    QCOMPARE(editor.box(QStringLiteral("txtCost"))->text(), QStringLiteral("0.00"));
    QCOMPARE(editor.box(QStringLiteral("txtOnHand"))->text(), QString());
    QVERIFY(!editor.ok()->isEnabled());
    auto *locations = editor.control<QTableWidget>(QStringLiteral("LocationGrid"));
    // The location grid holds one row even when there is no stock.
    QCOMPARE(locations->rowCount(), 1);
    QCOMPARE(locations->horizontalHeaderItem(1)->text(), QStringLiteral("Location"));
    QCOMPARE(locations->horizontalHeaderItem(2)->text(), QStringLiteral("Qty"));
    // History pages of an unsaved item stay empty.
    editor.showPage(1);
    QCOMPARE(editor.grid(QStringLiteral("Receiving"))->Cols(), 0);
}

void TestMaterialEdit::opensAStoredItem()
{
    // Cost 12.6 and sales price 19.999 are shown with two decimals, as 12.60 and 20.00.
    const qint32 item = AddItem(QStringLiteral("Cordless drill"), 12.6, 19.999);
    const qint32 vendor = AddCompany(QStringLiteral("Bolt & Nut"));
    // An empty FullName makes the vendor box fall back to the company name.
    Execute(QStringLiteral("update Company set FullName='' where PKey=%1").arg(vendor));
    Execute(QStringLiteral("update Material set Vendor=%1,MUnit='pcs',Notes='line 1\nline 2' where PKey=%2")
                .arg(vendor)
                .arg(item));
    const qint32 store = AddLocation(QStringLiteral("Store"));
    const qint32 shelf = AddLocation(QStringLiteral("Shelf"), store);
    const qint32 yard = AddLocation(QStringLiteral("Yard"));
    const qint32 van = AddLocation(QStringLiteral("Van"));
    // Trace: 10 received into Store, 4 moved Store to Shelf, 3 shipped from Shelf, 2 received into
    // Van and shipped again, 0.5 received into Yard. On hand counts receivings and shipments only:
    // 10 - 3 + 2 - 2 + 0.5 = 7.5; the transfer changes locations, not the total.
    AddMovement(item, 0, 10, 0, store);
    AddMovement(item, 2, 4, store, shelf);
    AddMovement(item, 1, -3, shelf, 0);
    AddMovement(item, 0, 2, 0, van);
    AddMovement(item, 1, -2, van, 0);
    AddMovement(item, 0, 0.5, 0, yard);

    Editor editor(item);
    QCOMPARE(editor.form().windowTitle(), QStringLiteral("Cordless drill"));
    QCOMPARE(editor.box(QStringLiteral("txtCost"))->text(), QStringLiteral("12.60"));
    QCOMPARE(editor.box(QStringLiteral("txtSalesPrice"))->text(), QStringLiteral("20.00"));
    QCOMPARE(editor.box(QStringLiteral("txtMUnit"))->text(), QStringLiteral("pcs"));
    QCOMPARE(editor.control<QPlainTextEdit>(QStringLiteral("txtNotes"))->toPlainText(),
             QStringLiteral("line 1\nline 2"));
    QCOMPARE(editor.box(QStringLiteral("txtVendor"))->text(), QStringLiteral("Bolt & Nut"));
    QCOMPARE(editor.box(QStringLiteral("txtOnHand"))->text(), QStringLiteral("7.5"));
    QVERIFY(!editor.ok()->isEnabled());

    auto *locations = editor.control<QTableWidget>(QStringLiteral("LocationGrid"));
    QStringList shown;
    for (int row = 0; row < locations->rowCount(); ++row)
        shown << locations->item(row, 1)->text() + QLatin1Char('=') + locations->item(row, 2)->text();
    // Per location: Store 10 - 4 = 6, Shelf 4 - 3 = 1 shown under its parent as "Store:Shelf", Van
    // nets 0 and gets no row, Yard 0.5. Column 0 holds the location key.
    QCOMPARE(shown, QStringList({QStringLiteral("Store=6"), QStringLiteral("Store:Shelf=1"),
                                 QStringLiteral("Yard=0.5")}));
    QCOMPARE(locations->item(0, 0)->text().toInt(), store);
}

// Receivings of 0.1 and 0.2 sum to 0.30000000000000004 in binary.
void TestMaterialEdit::figuresAreShownWithoutSumNoise()
{
    const qint32 item = AddItem(QStringLiteral("Sand"));
    const qint32 store = AddLocation(QStringLiteral("Store"));
    AddMovement(item, 0, 0.1, 0, store);
    AddMovement(item, 0, 0.2, 0, store);

    Editor editor(item);
    // The summed 0.1 + 0.2 is shown as 0.3 both in the on-hand box and in the single Store row.
    QCOMPARE(editor.box(QStringLiteral("txtOnHand"))->text(), QStringLiteral("0.3"));
    auto *locations = editor.control<QTableWidget>(QStringLiteral("LocationGrid"));
    QCOMPARE(locations->rowCount(), 1);
    QCOMPARE(locations->item(0, 2)->text(), QStringLiteral("0.3"));
}

void TestMaterialEdit::figuresInTheLocaleAfterSaveAndReopen_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typedCost");
    QTest::addColumn<QStringList>("shown"); // cost, on hand, location qty, price, amount, total
    // Cost typed 2.5 shows as 2.50; 1.5 received at 3.20 gives an amount of 1.5 × 3.20 = 4.80, and
    // with one movement the page total is the same 4.80.
    QTest::newRow("C") << "C" << "2.5" << QStringList{"2.50", "1.5", "1.5", "3.20", "4.80", "4.80"};
    QTest::newRow("German") << "de_DE" << "2,5" << QStringList{"2,50", "1,5", "1,5", "3,20", "4,80", "4,80"};
    QTest::newRow("French") << "fr_FR" << "2,5" << QStringList{"2,50", "1,5", "1,5", "3,20", "4,80", "4,80"};
}

// What the user types in the locale is stored as the number and shown again
// in the locale, as the list shows it; figures stand to the right.
void TestMaterialEdit::figuresInTheLocaleAfterSaveAndReopen()
{
    QFETCH(QString, locale);
    QFETCH(QString, typedCost);
    QFETCH(QStringList, shown);
    const qint32 item = AddItem(QStringLiteral("Sand"), 1, 2);
    SetMovementPrice(AddMovement(item, 0, 1.5, 0, AddLocation(QStringLiteral("Store"))), 3.2);
    // before is built ahead of the constructor body, so it holds the previous default locale. The
    // destructor restores it even when a failed QCOMPARE returns early from the test.
    struct LocaleScope
    {
        QLocale before;
        explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
        ~LocaleScope() { QLocale::setDefault(before); }
    } scope(locale);

    {
        // The first editor lives in its own block so it is destroyed before the item is reopened,
        // and the reopened form reads what was stored.
        Editor editor(item);
        editor.type(QStringLiteral("txtCost"), typedCost);
        QVERIFY(editor.save());
    }
    // Whatever the locale, the database holds the plain number 2.5.
    QCOMPARE(ItemValue(item, QStringLiteral("Cost")).toDouble(), 2.5);

    Editor reopened(item);
    reopened.showPage(1);
    EditGrid *receiving = reopened.grid(QStringLiteral("Receiving"));
    const QStringList texts = {reopened.box(QStringLiteral("txtCost"))->text(),
                               reopened.box(QStringLiteral("txtOnHand"))->text(),
                               reopened.control<QTableWidget>(QStringLiteral("LocationGrid"))->item(0, 2)->text(),
                               receiving->TextMatrix(1, 3),
                               receiving->TextMatrix(1, 4),
                               receiving->totalText()};
    QCOMPARE(texts, shown);
    QAbstractItemModel *history = receiving->view()->model();
    // Quantity, price and amount columns of the receiving history are right-aligned, as is the
    // quantity in the location grid.
    for (const int column : {2, 3, 4}) {
        const auto alignment = Qt::Alignment(history->index(0, column).data(Qt::TextAlignmentRole).toInt());
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    const auto *locations = reopened.control<QTableWidget>(QStringLiteral("LocationGrid"));
    QCOMPARE(Qt::Alignment(locations->item(0, 2)->textAlignment()) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

void TestMaterialEdit::upDownGoesFromTheNearestWholeNumber_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("shown");
    // Each value is rounded to the nearest whole number, halves to even, then moved by one: 12.60
    // → 13 → 14.00; 12.5 → 12 → 13.00; 13.5 → 14 → 15.00; 12.5 down → 12 → 11.00. Text that is not
    // a number counts as 0, giving 1.00 up and -1.00 down.
    QTest::newRow("12.60 up") << "txtCost"
                              << "12.60" << true << "14.00";
    QTest::newRow("12.5 up: the half goes to 12") << "txtCost"
                                                  << "12.5" << true << "13.00";
    QTest::newRow("13.5 up: the half goes to 14") << "txtSalesPrice"
                                                  << "13.5" << true << "15.00";
    QTest::newRow("12.5 down") << "txtSalesPrice"
                               << "12.5" << false << "11.00";
    QTest::newRow("abc up") << "txtCost"
                            << "abc" << true << "1.00";
    QTest::newRow("empty down") << "txtCost"
                                << "" << false << "-1.00";
}

void TestMaterialEdit::upDownGoesFromTheNearestWholeNumber()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, up);
    QFETCH(QString, shown);
    Editor editor(AddItem(QStringLiteral("Drill")));
    // setText sends no edit signal and OK is then switched off explicitly, so an enabled OK after
    // the click can only come from the up/down button itself.
    editor.box(box)->setText(typed);
    editor.ok()->setEnabled(false);
    // UpDown1 goes with the cost box and UpDown2 with the sales price box; each holder carries
    // tool buttons named "up" and "down".
    const QString buttons =
        box == QLatin1String("txtCost") ? QStringLiteral("UpDown1") : QStringLiteral("UpDown2");
    auto *holder = editor.control<QWidget>(buttons);
    QTest::mouseClick(Control<QToolButton>(*holder, up ? QStringLiteral("up") : QStringLiteral("down")),
                      Qt::LeftButton);
    QCOMPARE(editor.box(box)->text(), shown);
    QVERIFY(editor.ok()->isEnabled());
}

void TestMaterialEdit::changesEnableOk_data()
{
    QTest::addColumn<QString>("control");
    // One row per editable control; each must enable OK on its own.
    for (const char *name : {"txtMaterialName", "txtMUnit", "txtMaterialLabel", "txtCost", "txtSalesPrice",
                             "txtVendor", "txtBarCode", "txtMaterialID", "txtSize", "txtColor", "txtModel",
                             "txtNotes", "cmbCategory", "cmbType", "cmbManufacturer", "dtpWarranty"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMaterialEdit::changesEnableOk()
{
    QFETCH(QString, control);
    // A MaterialType entry exists before the editor opens, so the type list is loaded with one
    // entry when it is typed into.
    AddGroup(QStringLiteral("MaterialType"), QStringLiteral("Power"));
    Editor editor(AddItem(QStringLiteral("Drill")));
    QVERIFY(!editor.ok()->isEnabled());
    QWidget *target = editor.control<QWidget>(control);
    // Each widget gets the edit it takes: combos through their line edit, the date moved by three
    // days, every other control typed into.
    if (auto *list = qobject_cast<QComboBox *>(target))
        QTest::keyClicks(list->lineEdit(), QStringLiteral("x"));
    else if (auto *date = qobject_cast<QDateEdit *>(target))
        date->setDate(date->date().addDays(3));
    else
        QTest::keyClicks(target, QStringLiteral("x"));
    QVERIFY(editor.ok()->isEnabled());
}

void TestMaterialEdit::savesANewItemInOrderWithItsTag()
{
    // The order of the writes, as the database sees them.
    Execute(QStringLiteral("create table SaveLog (Seq integer primary key autoincrement, Event text, "
                           "Value integer)"));
    // Each trigger appends a row to SaveLog, so the sequence column gives the order in which the
    // save wrote company, category, item and user.
    Execute(QStringLiteral("create trigger LogGroup after insert on MaterialGroup begin insert into SaveLog "
                           "(Event,Value) values ('category',NEW.GroupID); end"));
    Execute(QStringLiteral("create trigger LogCompany after insert on Company begin insert into SaveLog "
                           "(Event,Value) values ('company',NEW.PKey); end"));
    Execute(QStringLiteral("create trigger LogItem after insert on Material begin insert into SaveLog "
                           "(Event,Value) values ('item',NEW.UserRecord); end"));
    Execute(QStringLiteral("create trigger LogUser after update of UserRecord on Material begin insert into "
                           "SaveLog (Event,Value) values ('user',NEW.UserRecord); end"));
    // Machine number, random value and clock are fixed, so MakeRecordTag here produces the same
    // tag the editor writes into UserRecord when it inserts the item.
    RecordTagHooks::setMachineNumberFunction([] { return 777000; });
    RecordTagHooks::setRandomFunction([] { return 0.0f; });
    RecordTagHooks::setClockFunction([] { return QTime(0, 1, 5); });
    const qint32 tag = MakeRecordTag();

    Editor editor(0);
    editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Hammer"));
    // Neither the category nor the vendor exists yet; both are created by the save.
    editor.typeInList(QStringLiteral("cmbCategory"), QStringLiteral("Drills"));
    // The apostrophe makes the new company name go through SQL quoting; it must come back
    // unchanged.
    editor.type(QStringLiteral("txtVendor"), QStringLiteral("O'Brien & Co"));
    editor.type(QStringLiteral("txtCost"), QStringLiteral("12.5"));
    // A new item brings the initial receiving question; No skips the movement dialog.
    m_prompts->queueAnswer(PromptAnswer::No); // no initial receiving
    QVERIFY(editor.save());

    const qint32 item = LastKey(QStringLiteral("Material"));
    const qint32 category = LastKey(QStringLiteral("MaterialGroup"), QStringLiteral("GroupID"));
    const qint32 vendor = LastKey(QStringLiteral("Company"));
    RecordSet log;
    OpenQuery(log, QStringLiteral("select Event,Value from SaveLog order by Seq"));
    QStringList events;
    for (; !log.eof(); log.moveNext())
        events << log.value(0).toString() + QLatin1Char('=') + log.value(1).toString();
    // Required order: company, then category, then the item inserted with the record tag, then the
    // update of UserRecord to the current user's key.
    QCOMPARE(
        events,
        QStringList({QStringLiteral("company=%1").arg(vendor), QStringLiteral("category=%1").arg(category),
                     QStringLiteral("item=%1").arg(tag), QStringLiteral("user=%1").arg(kUserKey)}));

    // After saving a new item the form holds the key and category it created.
    QCOMPARE(editor.form().pbTekKey, item);
    QCOMPARE(editor.form().pbCategory, category);
    QCOMPARE(ItemValue(item, QStringLiteral("Categories")).toInt(), category);
    QCOMPARE(ItemValue(item, QStringLiteral("Vendor")).toInt(), vendor);
    QCOMPARE(ItemValue(item, QStringLiteral("Cost")).toDouble(), 12.5);
    QCOMPARE(Scalar(QStringLiteral("select CompanyName from Company where PKey=%1").arg(vendor)).toString(),
             QStringLiteral("O'Brien & Co"));
    // The company created from the vendor box is stored with Categories 1.
    QCOMPARE(Scalar(QStringLiteral("select Categories from Company where PKey=%1").arg(vendor)).toInt(), 1);
    QCOMPARE(m_prompts->messageTexts(), QStringList{kInitialReceiving});
    // Exactly one refresh, passing back the list values given to the form at opening; refreshTree
    // is true for this save.
    QCOMPARE(m_refreshes.size(), 1);
    QCOMPARE(m_refreshes[0].lastKey, QStringLiteral("grcat3"));
    QCOMPARE(m_refreshes[0].key, item);
    QCOMPARE(m_refreshes[0].topRow, 4);
    QVERIFY(m_refreshes[0].refreshTree);
}

void TestMaterialEdit::typedNamesFindExistingEntries()
{
    const qint32 drills = AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Drills"));
    const qint32 power = AddGroup(QStringLiteral("MaterialType"), QStringLiteral("Power"));
    const qint32 maker = AddGroup(QStringLiteral("Manufacturer"), QStringLiteral("Makita"));
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Editor editor(item);
    // "drills" matches the stored "Drills" without regard to case, so no group is added and the
    // item links to the existing one.
    editor.typeInList(QStringLiteral("cmbCategory"), QStringLiteral("drills"));
    editor.choose(QStringLiteral("cmbType"), power);
    // "Bosch" is not stored, so the save creates it; as the only other manufacturer row it gets
    // the next key after Makita.
    editor.typeInList(QStringLiteral("cmbManufacturer"), QStringLiteral("Bosch"));
    QVERIFY(editor.save());
    QCOMPARE(Count(QStringLiteral("MaterialGroup")), 1);
    QCOMPARE(Count(QStringLiteral("MaterialType")), 1);
    QCOMPARE(Count(QStringLiteral("Manufacturer")), 2);
    QCOMPARE(ItemValue(item, QStringLiteral("Categories")).toInt(), drills);
    QCOMPARE(ItemValue(item, QStringLiteral("cType")).toInt(), power);
    QCOMPARE(ItemValue(item, QStringLiteral("Manufacturer")).toInt(), maker + 1);
    // A type chosen by key is also written back to pbType.
    QCOMPARE(editor.form().pbType, power);
    // An existing item: no initial receiving question.
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestMaterialEdit::typedNameIsNeverCompleted_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("category") << "cmbCategory"
                              << "MaterialGroup"
                              << "Categories";
    QTest::newRow("type") << "cmbType"
                          << "MaterialType"
                          << "cType";
    QTest::newRow("manufacturer") << "cmbManufacturer"
                                  << "Manufacturer"
                                  << "Manufacturer";
}

// A typed name that begins an existing one stays as typed and is created on
// save; the existing entry is only offered.
void TestMaterialEdit::typedNameIsNeverCompleted()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, field);
    const qint32 saws = AddGroup(table, QStringLiteral("Saws"));
    const qint32 item = AddItem(QStringLiteral("Jigsaw"));
    Editor editor(item);
    // Typed as a user types: into the focused box of the active window, where
    // a completer acts.
    editor.form().activateWindow();
    // A completer acts only in the active window on the focused box, so the test waits for both
    // before typing.
    QVERIFY(QTest::qWaitForWindowActive(&editor.form()));
    editor.list(list)->lineEdit()->setFocus();
    QTRY_VERIFY(editor.list(list)->lineEdit()->hasFocus());
    editor.typeInList(list, QStringLiteral("Saw"));
    // "Saw" begins the stored "Saws" and still stays as typed.
    QCOMPARE(editor.list(list)->currentText(), QStringLiteral("Saw"));
    QVERIFY(editor.save());
    // The item links to a newly created "Saw" entry, not to "Saws".
    const qint32 linked = ItemValue(item, field).toInt();
    QVERIFY(linked != saws);
    QCOMPARE(
        Scalar(QStringLiteral("select GroupName from %1 where GroupID=%2").arg(table).arg(linked)).toString(),
        QStringLiteral("Saw"));
}

void TestMaterialEdit::vendorKeyIsKeptOrDropped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("kept");
    // Another name typed over the vendor keeps the stored vendor key; an empty or blank box drops
    // it to 0.
    QTest::newRow("another name typed over it") << QStringLiteral("Someone else") << true;
    QTest::newRow("box emptied") << QString() << false;
    QTest::newRow("only blanks") << QStringLiteral("   ") << false;
}

void TestMaterialEdit::vendorKeyIsKeptOrDropped()
{
    QFETCH(QString, typed);
    QFETCH(bool, kept);
    const qint32 vendor = AddCompany(QStringLiteral("ACME"));
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Execute(QStringLiteral("update Material set Vendor=%1 where PKey=%2").arg(vendor).arg(item));
    Editor editor(item);
    editor.type(QStringLiteral("txtVendor"), typed);
    QVERIFY(editor.save());
    QCOMPARE(ItemValue(item, QStringLiteral("Vendor")).toInt(), kept ? vendor : 0);
    // In every case the company table keeps its single row: no company is created from the typed
    // text while a key is kept.
    QCOMPARE(Count(QStringLiteral("Company")), 1);
}

void TestMaterialEdit::vendorPickerSetsTheVendor()
{
    const qint32 old = AddCompany(QStringLiteral("Old vendor"));
    const qint32 picked = AddCompany(QStringLiteral("Picked"));
    Execute(QStringLiteral("update Company set FullName='Parent:Picked' where PKey=%1").arg(picked));
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Execute(QStringLiteral("update Material set Vendor=%1 where PKey=%2").arg(old).arg(item));
    // The picker's width comes from the settings file, 7200 in twips; the height checked below is
    // 4500 twips.
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("CompanyListM"), QStringLiteral("MWidth"),
                         QStringLiteral("7200")));
    QList<qint32> offered;
    QRect placed;
    qint32 answer = 0;
    // Records the vendor key offered and the geometry, then returns answer; 0 is the cancelled
    // case.
    MaterialEdit::setVendorPicker([&](qint32 current, const QRect &geometry) {
        offered << current;
        placed = geometry;
        return answer;
    });

    Editor editor(item);
    editor.click(QStringLiteral("cmdVendor"));
    // Cancelled: the vendor stays, OK is enabled all the same.
    QCOMPARE(offered, QList<qint32>{old});
    QCOMPARE(placed.size(),
             QSize(TwipsToPixelsX(7200, &editor.form()), TwipsToPixelsY(4500, &editor.form())));
    QCOMPARE(editor.box(QStringLiteral("txtVendor"))->text(), QStringLiteral("Old vendor"));
    QVERIFY(editor.ok()->isEnabled());

    // The box shows the picked company's FullName, and the save writes the picked key.
    answer = picked;
    editor.click(QStringLiteral("cmdVendor"));
    QCOMPARE(editor.box(QStringLiteral("txtVendor"))->text(), QStringLiteral("Parent:Picked"));
    QVERIFY(editor.save());
    QCOMPARE(ItemValue(item, QStringLiteral("Vendor")).toInt(), picked);
}

void TestMaterialEdit::vendorPickerIsPlacedByTheVendorBox_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("placed");
    // Screen 0,0 1000x800; editor from x=100; picker 300x200; offset 53.
    QTest::newRow("upper half: below the box")
        << QRect(400, 300, 120, 20) << QMargins() << QRect(153, 320, 300, 200);
    // Trace: x = 100 + 53 = 153 in every unframed row. A box at y 300 lies in the upper half of
    // the 800 high screen, so the picker starts at its bottom, 300 + 20 = 320. A box at y 500 lies
    // in the lower half, so the picker ends at the box top: 500 - 200 = 300.
    QTest::newRow("lower half: ending above the box")
        << QRect(400, 500, 120, 20) << QMargins() << QRect(153, 300, 300, 200);
    // The title bar and the borders lie outside the inner area: below the
    // box the title bar starts under it, above it the lower border ends over it.
    QTest::newRow("framed, below the box")
        << QRect(400, 300, 120, 20) << QMargins(4, 24, 4, 4) << QRect(157, 344, 300, 200);
    // Framed trace: the left border moves x to 153 + 4 = 157. Below the box, the 24 pixel title
    // bar comes first: 320 + 24 = 344. Above it, the 4 pixel lower border sits between: 500 - 4 -
    // 200 = 296.
    QTest::newRow("framed, ending above the box")
        << QRect(400, 500, 120, 20) << QMargins(4, 24, 4, 4) << QRect(157, 296, 300, 200);
}

void TestMaterialEdit::vendorPickerIsPlacedByTheVendorBox()
{
    QFETCH(QRect, box);
    QFETCH(QMargins, frame);
    QFETCH(QRect, placed);
    const QRect inner =
        VendorPickerGeometry(QRect(100, 50, 700, 600), box, QRect(0, 0, 1000, 800), QSize(300, 200), frame, 53);
    QCOMPARE(inner, placed);
    // Whatever the frame, the outer rectangle of the picker never covers the vendor box.
    QVERIFY(!inner.marginsAdded(frame).intersects(box));
}

void TestMaterialEdit::refusedSavesWriteNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << "txtMaterialName"
                                << ""
                                << "You should enter Material Name";
    QTest::newRow("blank name") << "txtMaterialName"
                                << "   "
                                << "You should enter Material Name";
    // "12,5" is not a number in the default C locale; "1e309" lies beyond the double range and is
    // refused the same way as text.
    QTest::newRow("cost 12,5") << "txtCost"
                               << "12,5"
                               << "The cost \"12,5\" is not a number.";
    QTest::newRow("sales price abc") << "txtSalesPrice"
                                     << "abc"
                                     << "The sales price \"abc\" is not a number.";
    QTest::newRow("cost beyond any number") << "txtCost"
                                            << "1e309"
                                            << "The cost \"1e309\" is not a number.";
    QTest::newRow("minimum ten") << "txtMinimum"
                                 << "ten"
                                 << "The minimum \"ten\" is not a number.";
    QTest::newRow("order quantity 5 pcs") << "txtOrderQuantity"
                                          << "5 pcs"
                                          << "The order quantity \"5 pcs\" is not a number.";
}

void TestMaterialEdit::refusedSavesWriteNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Editor editor(0);
    // A name and a new category are typed so that only the box under test stops the save.
    editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Saw"));
    editor.typeInList(QStringLiteral("cmbCategory"), QStringLiteral("Saws"));
    editor.type(box, typed);
    QVERIFY(!editor.save());
    QCOMPARE(m_prompts->messageTexts(), QStringList{message});
    QVERIFY(editor.form().isVisible());
    // After the refusal OK is disabled and pbOk stays false.
    QVERIFY(!editor.ok()->isEnabled());
    QVERIFY(!editor.form().pbOk);
    // Nothing is written, not even the category typed for the new item, and no refresh runs.
    QCOMPARE(Count(QStringLiteral("Material")), 0);
    QCOMPARE(Count(QStringLiteral("MaterialGroup")), 0);
    QVERIFY(m_refreshes.isEmpty());
}

void TestMaterialEdit::itemDeletedMeanwhileSavesNothing()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Editor editor(item);
    // The row vanishes after the editor has read it, as if another user deleted it.
    Execute(QStringLiteral("delete from Material where PKey=%1").arg(item));
    editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Drill 2"));
    // A new type is typed as well; the refusal must create no MaterialType row.
    editor.typeInList(QStringLiteral("cmbType"), QStringLiteral("Cordless"));
    QVERIFY(!editor.save());
    QCOMPARE(m_prompts->messageTexts(),
             QStringList{QStringLiteral("This item was deleted by another user. Nothing was saved.")});
    QCOMPARE(Count(QStringLiteral("Material")), 0);
    QCOMPARE(Count(QStringLiteral("MaterialType")), 0);
}

void TestMaterialEdit::minimumIsSavedAndReadInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("storedMinimum"); // before the edit; empty: no row
    QTest::addColumn<QString>("typedMinimum");
    QTest::addColumn<QString>("typedOrder");
    QTest::addColumn<QVariant>("savedMinimum"); // null: none
    QTest::addColumn<QVariant>("savedOrder");
    QTest::addColumn<QString>("shownMinimum"); // when opened again
    QTest::addColumn<int>("rows");
    QTest::newRow("C, both set") << "C"
                                 << ""
                                 << "2.5"
                                 << "12" << QVariant(2.5) << QVariant(12.0) << "2.5" << 1;
    QTest::newRow("German decimal comma") << "de_DE"
                                          << ""
                                          << "2,5"
                                          << "" << QVariant(2.5) << QVariant() << "2,5" << 1;
    // An order quantity of only blanks is saved as null next to the minimum.
    QTest::newRow("minimum only") << "C"
                                  << ""
                                  << "4"
                                  << " " << QVariant(4.0) << QVariant() << "4" << 1;
    // With a stored minimum of 3, emptying both boxes removes the item's row.
    QTest::newRow("emptied removes the row") << "C"
                                             << "3"
                                             << ""
                                             << "" << QVariant() << QVariant() << "" << 0;
    // An order quantity alone still keeps a row, its minimum null.
    QTest::newRow("order quantity without minimum") << "C"
                                                    << ""
                                                    << ""
                                                    << "6" << QVariant() << QVariant(6.0) << "" << 1;
}

void TestMaterialEdit::minimumIsSavedAndReadInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, storedMinimum);
    QFETCH(QString, typedMinimum);
    QFETCH(QString, typedOrder);
    QFETCH(QVariant, savedMinimum);
    QFETCH(QVariant, savedOrder);
    QFETCH(QString, shownMinimum);
    QFETCH(int, rows);
    // before holds the current default locale; the scope guard restores it however the test ends.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    const qint32 item = AddItem(QStringLiteral("Rope"));
    const qint32 other = AddItem(QStringLiteral("Chain"));
    // The other item's minimum of 7 must survive the save unchanged.
    Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum) values (%1, 7)").arg(other));
    if (!storedMinimum.isEmpty())
        Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum) values (%1, %2)")
                    .arg(item)
                    .arg(storedMinimum));
    {
        Editor editor(item);
        // The box shows the stored minimum as text, empty when there is no row; opening it does
        // not enable OK.
        QCOMPARE(editor.box(QStringLiteral("txtMinimum"))->text(), storedMinimum);
        QVERIFY(!editor.ok()->isEnabled());
        editor.type(QStringLiteral("txtMinimum"), typedMinimum);
        editor.type(QStringLiteral("txtOrderQuantity"), typedOrder);
        QVERIFY(editor.ok()->isEnabled());
        QVERIFY(editor.save());
    }
    // Count takes the table text as given, so a where clause can be appended to it.
    QCOMPARE(Count(QStringLiteral("ItemMinimum where MatKey=%1").arg(item)), rows);
    const QVariant minimum =
        Scalar(QStringLiteral("select Minimum from ItemMinimum where MatKey=%1").arg(item));
    const QVariant order =
        Scalar(QStringLiteral("select OrderQuantity from ItemMinimum where MatKey=%1").arg(item));
    QCOMPARE(minimum.isNull(), savedMinimum.isNull());
    if (!savedMinimum.isNull())
        QCOMPARE(minimum.toDouble(), savedMinimum.toDouble());
    QCOMPARE(order.isNull(), savedOrder.isNull());
    if (!savedOrder.isNull())
        QCOMPARE(order.toDouble(), savedOrder.toDouble());
    // Another item's minimum is left alone.
    QCOMPARE(Scalar(QStringLiteral("select Minimum from ItemMinimum where MatKey=%1").arg(other)).toDouble(),
             7.0);

    Editor again(item);
    QCOMPARE(again.box(QStringLiteral("txtMinimum"))->text(), shownMinimum);
}

void TestMaterialEdit::minimumOfANewItemIsSavedWithIt()
{
    Editor editor(0);
    editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Gloves"));
    editor.type(QStringLiteral("txtMinimum"), QStringLiteral("10"));
    editor.type(QStringLiteral("txtOrderQuantity"), QStringLiteral("50"));
    m_prompts->queueAnswer(PromptAnswer::No); // no initial receiving
    QVERIFY(editor.save());
    const qint32 item = LastKey(QStringLiteral("Material"));
    // The minimum row is written under the key the new item just received.
    QCOMPARE(editor.form().pbTekKey, item);
    QCOMPARE(Scalar(QStringLiteral("select Minimum from ItemMinimum where MatKey=%1").arg(item)).toDouble(),
             10.0);
    QCOMPARE(
        Scalar(QStringLiteral("select OrderQuantity from ItemMinimum where MatKey=%1").arg(item)).toDouble(),
        50.0);
}

// The minimum is written in the item's own save: when it cannot be written,
// neither the item's changes nor a new item are left behind.
void TestMaterialEdit::failedMinimumSavesNeitherItNorTheItem_data()
{
    QTest::addColumn<bool>("newItem");
    QTest::newRow("stored item") << false;
    QTest::newRow("new item") << true;
}

void TestMaterialEdit::failedMinimumSavesNeitherItNorTheItem()
{
    QFETCH(bool, newItem);
    const qint32 stored = AddItem(QStringLiteral("Drill"));
    // The trigger aborts every insert into ItemMinimum with its own message, which must reach the
    // user.
    Execute(QStringLiteral("create trigger RefuseMinimum before insert on ItemMinimum begin "
                           "select raise(abort, 'the minimum is refused'); end"));
    // Item count before the attempt; a refused new item must leave it unchanged.
    const int items = Count(QStringLiteral("Material"));
    Editor editor(newItem ? 0 : stored);
    editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Gloves"));
    editor.type(QStringLiteral("txtMinimum"), QStringLiteral("10"));
    // A new item is not asked for its initial receiving: it was not saved.
    QVERIFY(!editor.save());
    QVERIFY2(m_prompts->messageTexts().join('\n').contains(QStringLiteral("the minimum is refused")),
             qPrintable(m_prompts->messageTexts().join('\n')));
    QCOMPARE(Count(QStringLiteral("Material")), items);
    // A stored item keeps its old name, so the rename was undone together with the minimum.
    QCOMPARE(ItemValue(stored, QStringLiteral("MaterialName")).toString(), QStringLiteral("Drill"));
    QCOMPARE(Count(QStringLiteral("ItemMinimum")), 0);
}

void TestMaterialEdit::closingWithChangesAsks_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<PromptAnswer>("answer");
    // Changes with a No answer keep the stored name; Yes saves it; without changes no question is
    // asked and the queued answer is never used.
    QTest::newRow("close box, No") << true << true << PromptAnswer::No;
    QTest::newRow("Cancel, No") << true << false << PromptAnswer::No;
    QTest::newRow("close box, Yes") << true << true << PromptAnswer::Yes;
    QTest::newRow("no changes: no question") << false << true << PromptAnswer::Yes;
}

void TestMaterialEdit::closingWithChangesAsks()
{
    QFETCH(bool, changed);
    QFETCH(bool, closeBox);
    QFETCH(PromptAnswer, answer);
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Editor editor(item);
    if (changed) {
        editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Renamed"));
        m_prompts->queueAnswer(answer);
    }
    // The close box and Cancel must behave the same way.
    if (closeBox)
        editor.form().close();
    else
        editor.click(QStringLiteral("cmdCancel"));
    QVERIFY(!editor.form().isVisible());
    // The item is saved only when something changed and the answer was Yes.
    const bool saved = changed && answer == PromptAnswer::Yes;
    QCOMPARE(ItemValue(item, QStringLiteral("MaterialName")).toString(),
             saved ? QStringLiteral("Renamed") : QStringLiteral("Drill"));
    QCOMPARE(editor.form().pbOk, saved);
    if (changed) {
        QCOMPARE(m_prompts->messages().size(), 1);
        QCOMPARE(m_prompts->messages()[0].text, QStringLiteral("Save or don't save?"));
        QCOMPARE(m_prompts->messages()[0].title, QStringLiteral("Save or not "));
        // The question defaults to No.
        QCOMPARE(m_prompts->messages()[0].defaultButton, PromptAnswer::No);
    } else {
        QVERIFY(m_prompts->messages().isEmpty());
    }
    // The list is refreshed only after the save.
    QCOMPARE(m_refreshes.size(), saved ? 1 : 0);
}

void TestMaterialEdit::photoIsStoredAsChosenOrAsFrameJpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("asChosen");
    // Only the ".JPG" file is stored byte for byte; the BMP and the ".jpeg" file are re-encoded as
    // a JPEG of the frame.
    QTest::newRow(".bmp") << "pic.bmp"
                          << "BMP" << false;
    QTest::newRow(".JPG") << "pic.JPG"
                          << "JPG" << true;
    QTest::newRow(".jpeg") << "pic.jpeg"
                           << "JPG" << false;
}

void TestMaterialEdit::photoIsStoredAsChosenOrAsFrameJpeg()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(bool, asChosen);
    const QString path = WritePicture(name, qPrintable(format), Qt::blue);
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Editor editor(item);
    // The queued file name answers the editor's open-file request.
    m_prompts->queueFileName(path);
    editor.click(QStringLiteral("cmdImage"));
    QCOMPARE(m_prompts->fileRequests().size(), 1);
    QCOMPARE(m_prompts->fileRequests()[0].request.title, QStringLiteral("Open"));
    QCOMPARE(m_prompts->fileRequests()[0].request.filter, PictureFileFilter());
    // Choosing a picture enables OK and shows it in Image1.
    QVERIFY(editor.ok()->isEnabled());
    auto *image = editor.control<QLabel>(QStringLiteral("Image1"));
    QVERIFY(image->isVisible());
    // Tall picture: 10 twips from the top, centred across.
    auto *frame = editor.control<QLabel>(QStringLiteral("Picture1"));
    // The offset is converted with the frame's own resolution; the centre may differ by one pixel
    // from rounding.
    QCOMPARE(image->geometry().top(), TwipsToPixelsY(10, frame));
    QVERIFY(qAbs(image->geometry().center().x() - frame->width() / 2) <= 1);
    QVERIFY(editor.save());

    const QByteArray stored = ItemValue(item, QStringLiteral("Photo")).toByteArray();
    // The chosen file's bytes are stored unchanged.
    if (asChosen) {
        QCOMPARE(stored, FileBytes(path));
        return;
    }
    // Otherwise the stored bytes must be a JPEG of the frame's size with 2×2 luminance sampling
    // and 1×1 chroma sampling, and its first luminance quantisation value must equal the fixture
    // constant.
    const JpegHeader header = ReadJpegHeader(stored);
    QVERIFY(header.valid);
    QCOMPARE(QSize(header.width, header.height), frame->size());
    QCOMPARE(header.sampling[0][0], 2);
    QCOMPARE(header.sampling[0][1], 2);
    QCOMPARE(header.sampling[1][0], 1);
    QCOMPARE(header.sampling[2][1], 1);
    QCOMPARE(header.firstLuminanceQuant, kQuality90LuminanceDc);
    // No photo file is left behind in the program folder.
    QVERIFY(!QFile::exists(ProgramFile(QStringLiteral("tempimage.jpg"))));
}

void TestMaterialEdit::unreadablePhotoKeepsTheStoredOne()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    {
        Editor first(item);
        m_prompts->queueFileName(WritePicture(QStringLiteral("first.JPG"), "JPG", Qt::red));
        first.click(QStringLiteral("cmdImage"));
        QVERIFY(first.save());
    }
    // The first save stored a photo, so the later comparison checks real bytes.
    const QByteArray stored = ItemValue(item, QStringLiteral("Photo")).toByteArray();
    QVERIFY(stored.size() > 2);

    Editor editor(item);
    QVERIFY(editor.control<QLabel>(QStringLiteral("Image1"))->isVisible());
    // A file named .bmp holding plain text cannot be read as a picture.
    const QString broken = TestHome::path(QStringLiteral("broken.bmp"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    m_prompts->queueFileName(broken);
    editor.click(QStringLiteral("cmdImage"));
    // One error titled "Error Message", its text beginning with the file path; OK stays disabled
    // because nothing changed.
    QCOMPARE(m_prompts->messages().size(), 1);
    QCOMPARE(m_prompts->messages()[0].title, QStringLiteral("Error Message"));
    QVERIFY(m_prompts->messages()[0].text.startsWith(broken));
    QVERIFY(!editor.ok()->isEnabled());
    // Cancelling the dialog leaves the picture alone as well.
    m_prompts->queueFileName(QString());
    editor.click(QStringLiteral("cmdImage"));
    // A change to the model box enables OK, so the save writes the item while the photo stays as
    // before.
    editor.type(QStringLiteral("txtModel"), QStringLiteral("X1"));
    QVERIFY(editor.save());
    QCOMPARE(ItemValue(item, QStringLiteral("Photo")).toByteArray(), stored);
}

void TestMaterialEdit::historiesShowTheirMovements()
{
    const qint32 item = AddItem(QStringLiteral("Drill"), 5, 9);
    const qint32 store = AddLocation(QStringLiteral("Store"));
    const qint32 shelf = AddLocation(QStringLiteral("Shelf"));
    const qint32 vendor = AddCompany(QStringLiteral("ACME"));
    // Receiving page: 10 at 2.50 and 2 at 4.00, the second marked as rent. Shipping page: 3 and 1
    // at 9.00, the first marked. Transfer page: 4 from Store to Shelf without a price.
    SetMovementPrice(AddMovement(item, 0, 10, 0, store), 2.5, vendor);
    SetMovementPrice(AddMovement(item, 0, 2, 0, store, 1), 4, vendor);
    SetMovementPrice(AddMovement(item, 1, -3, store, 0, 1), 9);
    SetMovementPrice(AddMovement(item, 1, -1, store, 0), 9);
    AddMovement(item, 2, 4, store, shelf);

    Editor editor(item);
    editor.showPage(1);
    EditGrid *receiving = editor.grid(QStringLiteral("Receiving"));
    QCOMPARE(receiving->Rows(), 4); // header, two movements, one blank row
    const QStringList captions = {QString(),
                                  QStringLiteral("Date"),
                                  QStringLiteral("Quantity"),
                                  QStringLiteral("Price"),
                                  QStringLiteral("Amount"),
                                  QStringLiteral("From Company/Person")};
    for (int column = 1; column < captions.size(); ++column)
        QCOMPARE(receiving->TextMatrix(0, column), captions[column]);
    QCOMPARE(receiving->TextMatrix(0, 8), QStringLiteral("To Location"));
    QCOMPARE(receiving->TextMatrix(0, 10), QString());
    // Columns 0, 6, 7 and 9 have width 0 and so are hidden.
    const int widths[] = {0, 1000, 1000, 1100, 1100, 2800, 0, 0, 2600, 0, 500};
    for (int column = 0; column < 11; ++column)
        QCOMPARE(receiving->ColWidth(column), widths[column]);
    // 10 × 2.50 + 2 × 4.00 = 33.00.
    QCOMPARE(receiving->totalText(), QStringLiteral("33.00"));
    int rentRows = 0;
    // Rows 1 and 2 hold the two movements; only the one marked "Rent" in column 10 takes the pale
    // yellow colour.
    for (int row = 1; row < 3; ++row) {
        const bool rent = receiving->TextMatrix(row, 10) == QLatin1String("Rent");
        rentRows += rent ? 1 : 0;
        QCOMPARE(receiving->RowColor(row), rent ? QColor(0xFF, 0xFF, 0xC0) : QColor());
    }
    QCOMPARE(rentRows, 1);
    // Row 3 is the blank row; the selection starts at row 1, column 1.
    QCOMPARE(receiving->TextMatrix(3, 2), QString());
    QCOMPARE(receiving->Row(), 1);
    QCOMPARE(receiving->Col(), 1);

    editor.showPage(2);
    EditGrid *shipping = editor.grid(QStringLiteral("Shipping"));
    QCOMPARE(shipping->TextMatrix(0, 5), QStringLiteral("To Company/Person"));
    QCOMPARE(shipping->TextMatrix(0, 8), QStringLiteral("From Location"));
    // 3 × 9.00 + 1 × 9.00 = 36.00; the row marked "Loan" takes its own colour.
    QCOMPARE(shipping->totalText(), QStringLiteral("36.00"));
    for (int row = 1; row < 3; ++row)
        QCOMPARE(shipping->RowColor(row), shipping->TextMatrix(row, 10) == QLatin1String("Loan")
                                              ? QColor(0xFF, 0xE0, 0xC0)
                                              : QColor());

    editor.showPage(3);
    EditGrid *transfer = editor.grid(QStringLiteral("Transfer"));
    // Header, the one transfer and a blank row.
    QCOMPARE(transfer->Rows(), 3);
    QCOMPARE(transfer->TextMatrix(0, 5), QStringLiteral("From Location"));
    QCOMPARE(transfer->TextMatrix(0, 8), QStringLiteral("to Location"));
    QCOMPARE(transfer->ColWidth(2), 1100);
    QCOMPARE(transfer->ColWidth(8), 2800);
    // The transfer has no price, so its total is 0.00.
    QCOMPARE(transfer->totalText(), QStringLiteral("0.00"));

    // An item without movements: two blank rows and a total of 0.00.
    Editor empty(AddItem(QStringLiteral("Unused")));
    empty.showPage(1);
    QCOMPARE(empty.grid(QStringLiteral("Receiving"))->Rows(), 3);
    QCOMPARE(empty.grid(QStringLiteral("Receiving"))->totalText(), QStringLiteral("0.00"));
}

// A rent (receiving page) or loan (shipping page) past its return date and
// not returned takes the warning colours in place of its rent colour.
void TestMaterialEdit::overdueRentsStandOutInTheHistories_data()
{
    QTest::addColumn<int>("page");           // 1 receiving, 2 shipping
    QTest::addColumn<QVariant>("dueInDays"); // invalid: no return date
    QTest::addColumn<bool>("returned");
    QTest::addColumn<bool>("overdue");
    for (const int page : {1, 2}) {
        const QByteArray side = page == 1 ? "rent " : "loan ";
        // Due yesterday and not returned is the only overdue case; due today is not yet overdue.
        QTest::newRow(side + "due yesterday") << page << QVariant(-1) << false << true;
        QTest::newRow(side + "due today") << page << QVariant(0) << false << false;
        QTest::newRow(side + "due tomorrow") << page << QVariant(1) << false << false;
        // A returned movement adds 10 to its kind and is never overdue, even past its date.
        QTest::newRow(side + "returned") << page << QVariant(-1) << true << false;
        QTest::newRow(side + "no return date") << page << QVariant() << false << false;
    }
}

void TestMaterialEdit::overdueRentsStandOutInTheHistories()
{
    QFETCH(int, page);
    QFETCH(QVariant, dueInDays);
    QFETCH(bool, returned);
    QFETCH(bool, overdue);
    const qint32 item = AddItem(QStringLiteral("Ladder"), 5, 9);
    const qint32 store = AddLocation(QStringLiteral("Store"));
    const bool receiving = page == 1;
    // A plain movement beside it keeps no colour.
    AddMovement(item, receiving ? 0 : 1, receiving ? 4 : -4, receiving ? 0 : store, receiving ? store : 0);
    const qint32 kind = (receiving ? 0 : 1) + (returned ? 10 : 0);
    // Quantity 0 when returned, else 2 in or 2 out; the last argument marks it as rent or loan.
    const qint32 rent = AddMovement(item, kind, returned ? 0 : (receiving ? 2 : -2), receiving ? 0 : store,
                                    receiving ? store : 0, 1);
    // The return date is midnight of the due day; an invalid dueInDays leaves the movement without
    // one.
    if (dueInDays.isValid())
        Execute(QStringLiteral("update MaterialAction set DateBack='%1 00:00:00' where PKey=%2")
                    .arg(QDate::currentDate().addDays(dueInDays.toInt()).toString(Qt::ISODate))
                    .arg(rent));

    Editor editor(item);
    editor.showPage(page);
    EditGrid *grid = editor.grid(receiving ? QStringLiteral("Receiving") : QStringLiteral("Shipping"));
    QCOMPARE(grid->Rows(), 4);
    const QColor rentColour = receiving ? QColor(0xFF, 0xFF, 0xC0) : QColor(0xFF, 0xE0, 0xC0);
    int checked = 0;
    for (int row = 1; row < 3; ++row) {
        // Column 0 holds the movement key, so the rent row is found by key without assuming the
        // row order.
        const bool isRent = static_cast<qint32>(ToDouble(grid->TextMatrix(row, 0))) == rent;
        const bool warned = isRent && overdue;
        // An overdue row takes the warning background and text colours; the other rent row keeps
        // its page's colour; the plain row has none.
        QCOMPARE(grid->RowColor(row), warned ? OverdueColours().background : isRent ? rentColour : QColor());
        QCOMPARE(grid->RowTextColor(row), warned ? OverdueColours().text : QColor());
        checked += isRent ? 1 : 0;
    }
    QCOMPARE(checked, 1);
}

void TestMaterialEdit::blankShippingRowOpensANewShipping()
{
    const qint32 item = AddItem(QStringLiteral("Drill"), 5, 9.5);
    const qint32 store = AddLocation(QStringLiteral("Store"));
    AddMovement(item, 0, 10, 0, store);
    Editor editor(item);
    // pbLocation is set after construction, before the movement dialog opens.
    editor.form().pbLocation = store;
    editor.showPage(2);
    EditGrid *shipping = editor.grid(QStringLiteral("Shipping"));
    // No shipping yet: header and two blank rows.
    QCOMPARE(shipping->Rows(), 3);

    QString regim, quantity, price;
    qint32 actKey = -1;
    // Reads what the dialog opened with, then confirms it.
    m_prompts->queueModal([&](QDialog &dialog) {
        frmMatAction &movement = Movement(dialog);
        regim = movement.pbRegim;
        actKey = movement.pbActKey;
        quantity = DialogText(dialog, "txtQty");
        price = DialogText(dialog, "txtPrice");
        QTest::mouseClick(Control<QPushButton>(dialog, QStringLiteral("OKButton")), Qt::LeftButton);
        return QDialog::Accepted;
    });
    // Grid row 2 is the last blank row.
    editor.doubleClickRow(shipping, 2);
    QCOMPARE(regim, QStringLiteral("Shipping"));
    QCOMPARE(actKey, 0);
    // A new shipping starts with quantity 1 and the item's sales price 9.50.
    QCOMPARE(quantity, QStringLiteral("1"));
    QCOMPARE(price, QStringLiteral("9.50"));
    QVERIFY(editor.form().pbOkAction);
    // Reloaded: the new shipping in row 1 and one blank row.
    QCOMPARE(shipping->Rows(), 3); // reloaded: the new shipping and the blank row
    QCOMPARE(shipping->TextMatrix(1, 2), QStringLiteral("1"));
    QCOMPARE(shipping->Col(), 1);

    // Back on the page "Item" the locations show the shipping.
    editor.showPage(0);
    auto *locations = editor.control<QTableWidget>(QStringLiteral("LocationGrid"));
    // Store now shows 10 - 1 = 9.
    QCOMPARE(locations->item(0, 2)->text(), QStringLiteral("9"));
    // The "On Hand" box keeps what it read at opening.
    QCOMPARE(editor.box(QStringLiteral("txtOnHand"))->text(), QStringLiteral("10"));
}

// A shipping from the editor that takes the item below its minimum is told
// in the main window's status bar, without a question; the next one, below
// already, says nothing new.
void TestMaterialEdit::shippingBelowTheMinimumIsShownInTheStatusBar()
{
    // The main window has to exist so its status bar can receive the message.
    MainForm1 main{MainFormServices()};
    const qint32 item = AddItem(QStringLiteral("Hammer"), 5, 9.5);
    const qint32 store = AddLocation(QStringLiteral("Store"));
    AddMovement(item, 0, 6, 0, store);
    // 6 on hand against a minimum of 5.
    Execute(QStringLiteral("insert into ItemMinimum (MatKey, Minimum) values (%1, 5)").arg(item));
    Editor editor(item);
    editor.form().pbLocation = store;
    editor.showPage(2);
    EditGrid *shipping = editor.grid(QStringLiteral("Shipping"));
    // Each shipping double-clicks the last row, which is always the blank one.
    const auto ship = [&](const QString &quantity) {
        m_prompts->queueModal([quantity](QDialog &dialog) {
            Control<QLineEdit>(dialog, QStringLiteral("txtQty"))->setText(quantity);
            QTest::mouseClick(Control<QPushButton>(dialog, QStringLiteral("OKButton")), Qt::LeftButton);
            return QDialog::Accepted;
        });
        editor.doubleClickRow(shipping, shipping->Rows() - 1);
    };

    // Trace: 6 - 1 = 5 equals the minimum, so nothing; 5 - 3 = 2 falls below 5, so the message; 2
    // - 1 = 1 was below already, so nothing new. 1 remains on hand.
    ship(QStringLiteral("1"));
    QVERIFY(main.statusBar()->currentMessage().isEmpty());
    ship(QStringLiteral("3"));
    QCOMPARE(main.statusBar()->currentMessage(),
             QStringLiteral("Hammer is now below its minimum (2 on hand, minimum 5)."));
    main.statusBar()->clearMessage();
    ship(QStringLiteral("1"));
    QVERIFY(main.statusBar()->currentMessage().isEmpty());
    QCOMPARE(TotalOnHand(item), 1.0);
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestMaterialEdit::savedMovementIsFoundAgainAndRefreshesOnClose()
{
    const qint32 item = AddItem(QStringLiteral("Drill"), 5, 9);
    const qint32 store = AddLocation(QStringLiteral("Store"));
    const qint32 vendor = AddCompany(QStringLiteral("ACME"));
    Execute(QStringLiteral("update Material set Vendor=%1 where PKey=%2").arg(vendor).arg(item));
    QList<qint32> keys;
    // Thirty receivings of 1, one per day of a single month, so the history is longer than one
    // screen.
    for (int day = 1; day <= 30; ++day) {
        keys << AddMovement(item, 0, 1, 0, store);
        Execute(QStringLiteral("update MaterialAction set DateAct='2024-01-%1' where PKey=%2")
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(keys.last()));
    }
    Editor editor(item);
    editor.showPage(1);
    EditGrid *receiving = editor.grid(QStringLiteral("Receiving"));
    // Newest first: row 20 holds the movement of day 11.
    receiving->setRow(20);
    // Row n holds the day 31 - n, so row 20 holds day 11, which is keys[10].
    QCOMPARE(receiving->TextMatrix(20, 0).toInt(), keys[10]);

    qint32 vendorPassed = -1;
    m_prompts->queueModal([&](QDialog &dialog) {
        vendorPassed = Movement(dialog).pbVendor;
        Control<QLineEdit>(dialog, QStringLiteral("txtQty"))->setText(QStringLiteral("7"));
        QTest::mouseClick(Control<QPushButton>(dialog, QStringLiteral("OKButton")), Qt::LeftButton);
        return QDialog::Accepted;
    });
    // Return on the focused grid opens the selected movement for editing.
    receiving->view()->setFocus();
    QTest::keyClick(receiving->view(), Qt::Key_Return);
    // The item's vendor is handed to the movement dialog.
    QCOMPARE(vendorPassed, vendor);
    // After the reload the grid finds the edited movement again at row 20 and shows its new
    // quantity.
    QCOMPARE(receiving->Row(), 20);
    QCOMPARE(receiving->TextMatrix(20, 2), QStringLiteral("7"));

    // The item itself is unchanged, yet closing still refreshes the list because a movement was
    // saved; this refresh leaves the tree alone.
    editor.click(QStringLiteral("cmdCancel"));
    QVERIFY(!editor.form().isVisible());
    QCOMPARE(m_refreshes.size(), 1);
    QCOMPARE(m_refreshes[0].key, item);
    QVERIFY(!m_refreshes[0].refreshTree);
}

void TestMaterialEdit::initialReceivingOpensTheReceiving()
{
    const qint32 vendor = AddCompany(QStringLiteral("ACME"));
    const qint32 location = AddLocation(QStringLiteral("Store"));
    // New item with a vendor and location given by the opener.
    Editor editor(0, 0, vendor);
    editor.form().pbLocation = location;
    editor.type(QStringLiteral("txtMaterialName"), QStringLiteral("Ladder"));
    editor.type(QStringLiteral("txtCost"), QStringLiteral("7.5"));
    // Yes to the initial receiving question opens the receiving dialog.
    m_prompts->queueAnswer(PromptAnswer::Yes);
    // Only holds the fields copied from the dialog the editor opens.
    frmMatAction seen;
    QString quantity, price;
    m_prompts->queueModal([&](QDialog &dialog) {
        frmMatAction &movement = Movement(dialog);
        seen.pbRegim = movement.pbRegim;
        seen.pbActKey = movement.pbActKey;
        seen.pbMatKey = movement.pbMatKey;
        seen.pbVendor = movement.pbVendor;
        seen.pbLocation = movement.pbLocation;
        quantity = DialogText(dialog, "txtQty");
        price = DialogText(dialog, "txtPrice");
        // Rejecting the receiving does not undo the item, so the save still counts.
        return QDialog::Rejected;
    });
    QVERIFY(editor.save());
    const qint32 item = LastKey(QStringLiteral("Material"));
    QCOMPARE(seen.pbRegim, QStringLiteral("Receiving"));
    QCOMPARE(seen.pbActKey, 0);
    QCOMPARE(seen.pbMatKey, item);
    QCOMPARE(seen.pbVendor, vendor);
    QCOMPARE(seen.pbLocation, location);
    // The receiving starts with quantity 1 and the cost typed, 7.5, as 7.50.
    QCOMPARE(quantity, QStringLiteral("1"));
    QCOMPARE(price, QStringLiteral("7.50"));
    // The initial receiving question carries the same title as the question on closing.
    QCOMPARE(m_prompts->messages()[0].title, QStringLiteral("Save or not "));
}

void TestMaterialEdit::printsTheCardAndTheHistories()
{
    // The name's outer spaces are trimmed in the card title.
    const qint32 item = AddItem(QStringLiteral(" Drill "), 5, 9);
    Execute(
        QStringLiteral("update Material set MUnit='pcs',BarCode='4711',Notes='first\nsecond' where PKey=%1")
            .arg(item));
    const qint32 store = AddLocation(QStringLiteral("Store"));
    SetMovementPrice(AddMovement(item, 0, 10, 0, store), 2.5);
    SetMovementPrice(AddMovement(item, 1, -2, store, 0), 9);
    QList<RptList> reports;
    // One handler per print; each keeps the report of a preview dialog and closes it.
    for (int i = 0; i < 3; ++i) {
        m_prompts->queueModal([&reports](QDialog &dialog) {
            auto *preview = qobject_cast<ReportPreview *>(&dialog);
            if (preview)
                reports << preview->report();
            return QDialog::Rejected;
        });
    }

    Editor editor(item);
    // Page 0 prints the card, page 1 the receiving history, page 3 the transfer history.
    editor.click(QStringLiteral("cmdPrint"));
    editor.showPage(1);
    editor.click(QStringLiteral("cmdPrint"));
    editor.showPage(3);
    editor.click(QStringLiteral("cmdPrint"));
    QCOMPARE(reports.size(), 3);

    const RptList &card = reports[0];
    QCOMPARE(card.title(), QStringLiteral("Drill"));
    // Caption and value in turn. On hand is 10 - 2 = 8; empty fields print empty values.
    const QStringList pairs = {QStringLiteral("On Hand"),      QStringLiteral("8"),
                               QStringLiteral(" Unit"),        QStringLiteral("pcs"),
                               QStringLiteral("Cost"),         QStringLiteral("5.00"),
                               QStringLiteral("Sales price"),  QStringLiteral("9.00"),
                               QStringLiteral("Category"),     QString(),
                               QStringLiteral("Type"),         QString(),
                               QStringLiteral("Vendor"),       QString(),
                               QStringLiteral(" Description"), QString(),
                               QStringLiteral("Bar code"),     QStringLiteral("4711")};
    // Controls are numbered from 1: pair n uses lblCardn and txtCardn and entries 2(n-1) and
    // 2(n-1)+1 of the list.
    for (int pair = 1; pair <= pairs.size() / 2; ++pair) {
        const RptControl *caption = card.control(QStringLiteral("lblCard%1").arg(pair));
        const RptControl *value = card.control(QStringLiteral("txtCard%1").arg(pair));
        QVERIFY(caption && value);
        QCOMPARE(caption->caption, pairs[2 * (pair - 1)]);
        QCOMPARE(value->caption, pairs[2 * (pair - 1) + 1]);
    }
    QCOMPARE(card.control(QStringLiteral("txtCard1"))->width, 1700);
    // The fourth pair starts 100 below the bottom of the first value box.
    QCOMPARE(card.control(QStringLiteral("lblCard4"))->top,
             card.control(QStringLiteral("txtCard1"))->top +
                 card.control(QStringLiteral("txtCard1"))->height + 100);
    // Each line of the notes gets its own footer label after the "Notes" caption.
    QCOMPARE(card.control(QStringLiteral("lblFooter1"))->caption, QStringLiteral("Notes"));
    QCOMPARE(card.control(QStringLiteral("lblFooter2"))->caption, QStringLiteral("first"));
    QCOMPARE(card.control(QStringLiteral("lblFooter2"))->width, 4000);
    QCOMPARE(card.control(QStringLiteral("lblFooter3"))->caption, QStringLiteral("second"));

    const RptList &receiving = reports[1];
    QCOMPARE(receiving.title(), QStringLiteral("Receiving  of the Drill"));
    QVERIFY(receiving.total(1).visible);
    QVERIFY(receiving.total(2).visible);
    // The totals sit under text boxes 2 and 4, the quantity and amount columns; a third total is
    // hidden.
    QCOMPARE(receiving.total(1).left, receiving.textBox(2).left);
    QCOMPARE(receiving.total(2).left, receiving.textBox(4).left);
    QVERIFY(!receiving.total(3).visible);
    QCOMPARE(receiving.heading(1).caption, QStringLiteral("Date"));

    QCOMPARE(reports[2].title(), QStringLiteral("Transfer  of the Drill between locations"));
    QVERIFY(reports[2].total(1).visible);
    // The transfer history shows only the first total.
    QVERIFY(!reports[2].total(2).visible);
}

void TestMaterialEdit::openersKeepOneEditorPerItem()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    EditorRequest request;
    request.pbTekKey = item;
    MaterialEdit *first = OpenMaterialEdit(&area, request);
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Drill"));
    // Opening the same key again returns the window already open.
    QCOMPARE(OpenMaterialEdit(&area, request), first);
    request.pbTekKey = 0;
    // A new item (key 0) gets its own window, also reused when opened again.
    MaterialEdit *fresh = OpenMaterialEdit(&area, request);
    QVERIFY(fresh && fresh != first);
    QCOMPARE(OpenMaterialEdit(&area, request), fresh);
    QCOMPARE(area.subWindowList().size(), 2);

    // Cancel closes the child window.
    QTest::mouseClick(Control<QPushButton>(*first, QStringLiteral("cmdCancel")), Qt::LeftButton);
    // QTRY_COMPARE polls, giving the close time to pass through the event loop.
    QTRY_COMPARE(area.subWindowList().size(), 1);

    // The picker runs the editor modally and reads what it saved.
    m_prompts->queueModal([](QDialog &dialog) {
        QTest::keyClicks(Control<QLineEdit>(dialog, QStringLiteral("txtMaterialName")),
                         QStringLiteral("Saw"));
        QTest::mouseClick(Control<QPushButton>(dialog, QStringLiteral("cmdOK")), Qt::LeftButton);
        return QDialog::Accepted;
    });
    // Answers the initial receiving question after the new item "Saw" is saved.
    m_prompts->queueAnswer(PromptAnswer::No);
    request.pbCategory = 0;
    const EditorOutcome outcome = RunMaterialEdit(request);
    QVERIFY(outcome.pbOk);
    // The outcome reports the key of the item just created.
    QCOMPARE(outcome.pbTekKey, LastKey(QStringLiteral("Material")));
}

// Labels print the item as it is stored: a new item has none to print.
void TestMaterialEdit::labelsOfTheStoredItem()
{
    {
        // Its own block closes the unsaved editor before the stored item is opened.
        Editor fresh(0);
        QVERIFY(!fresh.control<QPushButton>(QStringLiteral("cmdLabels"))->isEnabled());
    }
    const qint32 item = AddItem(QStringLiteral("Drill"));
    Execute(QStringLiteral("update Material set BarCode='4711-D' where PKey=%1").arg(item));
    Editor editor(item);
    QString items;
    // Reads the option text, saves the labels as a PDF and returns the dialog's own result.
    m_prompts->queueModal([&items](QDialog &dialog) {
        items = Control<QAbstractButton>(dialog, QStringLiteral("optSelected"))->text();
        QTest::mouseClick(Control<QPushButton>(dialog, QStringLiteral("cmdSavePdf")), Qt::LeftButton);
        return dialog.result();
    });
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("drill.pdf"));
    // Answers the file request for the PDF's path inside a temporary folder.
    m_prompts->queueFileName(pdf);
    editor.click(QStringLiteral("cmdLabels"));
    QCOMPARE(items, QStringLiteral("The &selected item"));
    QVERIFY(m_prompts->messageTexts().isEmpty());
    const LabelLayout sheet = LabelLayout::presets().first();
    // The first label of the first sheet preset must decode as a Code 128 bar code holding the
    // item's bar code.
    QCOMPARE(LabelDecoding::DecodedLabels(pdf, folder.path(), PlaceLabels(sheet, {1})),
             QStringList{QStringLiteral("CODE-128:4711-D")});
}

// Builds an application object and runs every slot of the class in declaration order.
QTEST_MAIN(TestMaterialEdit)
#include "tst_materialedit.moc"
