/*
 * Checks the company editor's received and shipped history pages, the double-click into a
 * movement, printing by page, and the printable company card. init builds a fresh database with
 * one item, one location and two companies. Tests add MaterialAction rows tied to a company
 * through AddCompanyMovement. Each history grid is found inside its page by object name. Modal
 * dialogs, the movement form and the report preview, are answered by handlers queued on the
 * scripted prompts, which also record which dialogs were opened.
 */
#include "ContactsFixture.h"
#include "contacts/CompanyCard.h"
#include "contacts/CompanyHistory.h"
#include "inventory/frmMatAction.h"
#include "reports/EditGrid.h"
#include "reports/ReportPreview.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

using namespace ContactsFixture;

namespace {

// Type 0 is a receipt, so the location goes in AddMovement's fifth argument; any other type puts
// it in the fourth. The new row is then given the company and price, which AddMovement takes no
// argument for. Returns the MaterialAction key.
qint32 AddCompanyMovement(qint32 item, qint32 company, int type, double quantity, double price,
                          qint32 location, int rent = 0)
{
    const bool receiving = type == 0;
    const qint32 key =
        AddMovement(item, type, quantity, receiving ? 0 : location, receiving ? location : 0, rent);
    Execute(QStringLiteral("update MaterialAction set Company=%1,Price=%2 where PKey=%3")
                .arg(company)
                .arg(price)
                .arg(key));
    return key;
}

// Finds the grid named "EditGrid" inside the page widget whose object name is page.
EditGrid *GridOf(Editor &editor, const char *page)
{
    return Control<EditGrid>(*editor.control<QWidget>(QString::fromLatin1(page)), QStringLiteral("EditGrid"));
}

// Collects the captions of a report section's controls in their order, so tests can look for a
// caption or check the last one.
QStringList Labels(const RptList &report, RptSectionId section)
{
    QStringList texts;
    for (const RptControl &control : report.section(section).controls)
        texts << control.caption;
    return texts;
}

} // namespace

class TestCompanyHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Only the prompts are reset here, because init opens a fresh database anyway.
    void cleanup() { m_prompts.reset(); }

    void pagesShowTheCompanysMovements_data();
    void pagesShowTheCompanysMovements();
    void newCompanyShowsOnlyBlankRows();
    void doubleClickOpensTheMovement_data();
    void doubleClickOpensTheMovement();
    void printsByPage_data();
    void printsByPage();
    void companyCard();

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Keys set by init for each test: one item, one location and two companies. Movements of
    // m_other must never appear on Acme's pages.
    qint32 m_item = 0;
    qint32 m_store = 0;
    qint32 m_acme = 0;
    qint32 m_other = 0;
};

void TestCompanyHistory::init()
{
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_item = AddItem(QStringLiteral("Bolt"), 2, 3);
    m_store = AddLocation(QStringLiteral("Store"));
    m_acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    m_other = AddCompanyRow(QStringLiteral("Other"), QStringLiteral("Other"));
}

// Receiving rows mark rent and name the location they went to. Shipping rows mark a loan and name
// the location they came from. Each mark has its own row colour.
void TestCompanyHistory::pagesShowTheCompanysMovements_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("locationCaption");
    QTest::addColumn<QColor>("markColour");

    QTest::newRow("received, rent light yellow") << "receiving" << 0 << "Rent"
                                                 << "To Location" << QColor(0xFF, 0xFF, 0xC0);
    QTest::newRow("shipped, loan light orange") << "shipping" << 1 << "Loan"
                                                << "From Location" << QColor(0xFF, 0xE0, 0xC0);
}

void TestCompanyHistory::pagesShowTheCompanysMovements()
{
    QFETCH(QString, page);
    QFETCH(int, type);
    QFETCH(QString, mark);
    QFETCH(QString, locationCaption);
    QFETCH(QColor, markColour);
    // Shipments are stored with negative quantities and receipts with positive ones.
    const double sign = type == 0 ? 1 : -1;
    AddCompanyMovement(m_item, m_acme, type, 4 * sign, 2.5, m_store);
    // Only this movement has rent set, so it alone carries the mark and the colour.
    AddCompanyMovement(m_item, m_acme, type, 1 * sign, 10, m_store, 1);
    // This is the other company's movement, which must not appear.
    AddCompanyMovement(m_item, m_other, type, 7 * sign, 1, m_store);

    Editor editor(m_acme);
    auto *tabs = editor.control<QTabWidget>(QStringLiteral("TabStrip1"));
    tabs->setCurrentWidget(editor.control<QWidget>(page));
    EditGrid *grid = GridOf(editor, qPrintable(page));
    QVERIFY(grid->isVisible());

    // Two movements of this company, newest first, and the blank row.
    QCOMPARE(grid->Rows(), 4);
    const QStringList captions{"Date", "Item", "Quantity", "Price", "Amount", locationCaption, "Rent"};
    const QList<int> widths{1000, 2800, 1100, 1100, 1200, 2800, 600};
    for (int column = 1; column <= 7; ++column) {
        QCOMPARE(grid->TextMatrix(0, column), captions.at(column - 1));
        QCOMPARE(grid->ColWidth(column), widths.at(column - 1));
    }
    // Columns 0 and 8 have zero width, so they are hidden.
    QCOMPARE(grid->ColWidth(0), 0);
    QCOMPARE(grid->ColWidth(8), 0);
    QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("Bolt"));
    // Row 1 is the newest movement, the rent one. Its quantity shows as 1 even when it was stored
    // as -1.
    QCOMPARE(grid->TextMatrix(1, 3), QStringLiteral("1"));
    QCOMPARE(grid->TextMatrix(1, 7), mark);
    QCOMPARE(grid->TextMatrix(1, 6), QStringLiteral("Store"));
    QCOMPARE(grid->RowColor(1), markColour);
    QVERIFY(!grid->RowColor(2).isValid());
    QVERIFY(grid->TextMatrix(3, 0).isEmpty());
    // The total is the sum of quantity times price: 4 × 2.5 + 1 × 10 = 20.00, with shipped
    // quantities counted as positive.
    QCOMPARE(grid->totalText(), QStringLiteral("20.00"));
    // The current cell starts on the first data row and the first visible column.
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(Control<QLabel>(*grid, QStringLiteral("lblTotal"))->text(), QStringLiteral("Total cost: "));
}

void TestCompanyHistory::newCompanyShowsOnlyBlankRows()
{
    // A movement without a company is no movement of the new company.
    AddCompanyMovement(m_item, 0, 0, 3, 1, m_store);
    Editor editor;
    auto *tabs = editor.control<QTabWidget>(QStringLiteral("TabStrip1"));
    for (const char *page : {"receiving", "shipping"}) {
        tabs->setCurrentWidget(editor.control<QWidget>(QString::fromLatin1(page)));
        EditGrid *grid = GridOf(editor, page);
        // With no movements the grid has the header plus two empty rows. The movement without a
        // company does not appear.
        QCOMPARE(grid->Rows(), 3);
        QVERIFY(grid->TextMatrix(1, 0).isEmpty());
        QVERIFY(grid->TextMatrix(2, 2).isEmpty());
        QCOMPARE(grid->totalText(), QStringLiteral("0.00"));
    }
    // Opening the pages of a new company inserts no row: only Acme and Other exist.
    QCOMPARE(Count(QStringLiteral("Company")), 2);
}

void TestCompanyHistory::doubleClickOpensTheMovement_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("regim");

    QTest::newRow("received") << "receiving" << 0 << "Receiving";
    QTest::newRow("shipped") << "shipping" << 1 << "Shipping";
}

void TestCompanyHistory::doubleClickOpensTheMovement()
{
    QFETCH(QString, page);
    QFETCH(int, type);
    QFETCH(QString, regim);
    AddCompanyMovement(m_item, m_acme, 0, 10, 2, m_store);
    // In the receiving case the movement opened is the receipt just added. In the shipping case a
    // shipment is added and becomes the movement opened.
    const qint32 movement = type == 0 ? LastKey(QStringLiteral("MaterialAction"))
                                      : AddCompanyMovement(m_item, m_acme, 1, -2, 3, m_store);

    Editor editor(m_acme);
    editor.control<QTabWidget>(QStringLiteral("TabStrip1"))->setCurrentWidget(editor.control<QWidget>(page));
    EditGrid *grid = GridOf(editor, qPrintable(page));

    QStringList seen;
    // The handler records the form's mode, movement key and vendor, sets the price to 4 and
    // confirms.
    m_prompts->queueModal([&seen](QDialog &dialog) {
        auto &form = static_cast<frmMatAction &>(dialog);
        seen << form.pbRegim << QString::number(form.pbActKey) << QString::number(form.pbVendor);
        Control<QLineEdit>(dialog, QStringLiteral("txtPrice"))->setText(QStringLiteral("4"));
        Control<QPushButton>(dialog, QStringLiteral("OKButton"))->click();
        return dialog.result();
    });
    Q_EMIT grid->DblClick();
    QCOMPARE(seen, (QStringList{regim, QString::number(movement), QString::number(m_acme)}));
    QVERIFY(editor.form().pbOkAction);
    // Reloaded with the saved price, the opened row current.
    QCOMPARE(grid->TextMatrix(1, 4), QStringLiteral("4.00"));
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Col(), 1);

    // The blank row opens a new movement of this company; a cancel keeps the page.
    m_prompts->queueModal([&seen](QDialog &dialog) {
        seen << QString::number(static_cast<frmMatAction &>(dialog).pbActKey);
        return int(QDialog::Rejected);
    });
    // The last row is the blank one.
    grid->setRow(grid->Rows() - 1);
    Q_EMIT grid->DblClick();
    // Key 0 means the form was opened for a new movement.
    QCOMPARE(seen.last(), QStringLiteral("0"));
    // Both double-clicks opened the movement form modally.
    QCOMPARE(m_prompts->modalDialogs(), (QStringList{"frmMatAction", "frmMatAction"}));
}

// Tab 0 prints the card, titled with the company's name. The history tabs print a titled list with
// a visible total.
void TestCompanyHistory::printsByPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");

    QTest::newRow("general: the card") << 0 << "Acme";
    QTest::newRow("received") << 1 << "Received from the company Acme";
    QTest::newRow("shipped") << 2 << "Shipped to the company Acme";
}

void TestCompanyHistory::printsByPage()
{
    QFETCH(int, tab);
    QFETCH(QString, title);
    AddCompanyMovement(m_item, m_acme, 0, 2, 5, m_store);
    Editor editor(m_acme);
    // The spaces around the typed name do not reach the printed title.
    editor.type(QStringLiteral("txtCompanyName"), QStringLiteral(" Acme "));
    editor.control<QTabWidget>(QStringLiteral("TabStrip1"))->setCurrentIndex(tab);
    QString printed;
    bool totalled = false;
    // The preview is captured without being shown. The handler reads the title and whether total 1
    // is visible, then rejects.
    m_prompts->queueModal([&](QDialog &dialog) {
        const RptList &report = static_cast<ReportPreview &>(dialog).report();
        printed = report.title();
        totalled = report.total(1).visible;
        return int(QDialog::Rejected);
    });
    editor.click(QStringLiteral("cmdPrint"));
    QCOMPARE(printed, title);
    QCOMPARE(totalled, tab != 0);
}

void TestCompanyHistory::companyCard()
{
    // CompanyValues is filled by hand, so the card is built with no editor or database row behind
    // it.
    CompanyValues values;
    values.name = QStringLiteral("Acme");
    values.texts.insert(QStringLiteral("Contact"), QStringLiteral("Ann"));
    values.texts.insert(QStringLiteral("BillingState"), QStringLiteral("MA"));
    values.texts.insert(QStringLiteral("BillingPostalCode"), QStringLiteral("01101"));
    values.texts.insert(QStringLiteral("BillingCountry"), QStringLiteral("USA"));
    values.creditLimit = QStringLiteral("1500");
    RecordCard card = CompanyCard(values);
    QStringList header = Labels(card.report(), RptSectionId::PageHeader);
    // The page header carries both the captions and the filled values "Ann" and "1500".
    for (const char *caption : {"Contact", "Phone:", "Bank", "Account No", "Alt. Contact", "FAX",
                                "Email:", "Web:", "Credit Limit", "Payment term", "Ann", "1500"})
        QVERIFY2(header.contains(QString::fromLatin1(caption)), caption);
    // Without the parent tick, the parent caption is left out.
    QVERIFY(!header.contains(QStringLiteral("Parent Company")));
    const QStringList footer = Labels(card.report(), RptSectionId::ReportFooter);
    QVERIFY(footer.contains(QStringLiteral("Billing Address")));
    // State and postal code are joined by a comma, and the country is the footer's last label.
    QVERIFY(footer.contains(QStringLiteral("MA, 01101")));
    QCOMPARE(footer.last(), QStringLiteral("USA"));

    // Setting the tick and a parent name adds both the caption and the name to the header.
    values.parentTicked = true;
    values.parentName = QStringLiteral("Group:Holding");
    header = Labels(CompanyCard(values).report(), RptSectionId::PageHeader);
    QVERIFY(header.contains(QStringLiteral("Parent Company")));
    QVERIFY(header.contains(QStringLiteral("Group:Holding")));
}

QTEST_MAIN(TestCompanyHistory)
#include "tst_companyhistory.moc"
