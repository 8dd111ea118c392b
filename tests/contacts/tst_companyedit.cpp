/*
 * Drives the company editor through its visible controls and checks both what the form shows and
 * what lands in the Company table. Each test starts from a fresh database, a new set of scripted
 * prompts that record messages and hand out queued answers, and no completion files, so no test
 * depends on what an earlier one left behind. Editors are opened by key through the fixture's
 * Editor wrapper, changed by typing or clicking, and saved through OK, closing or a tab change.
 * Results are read back with CompanyValue, Count and LastKey. Each data-driven test pairs a _data
 * table with a body that fetches its columns by name.
 */
#include "ContactsFixture.h"
#include "contacts/CompanyEditors.h"
#include "data/CurrentUser.h"
#include "mail/MailLink.h"
#include "shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace ContactsFixture;

namespace {

// Reads a file from the test home directory whole. A file that is missing or cannot be opened
// gives an empty array, so a comparison against expected bytes fails as a plain mismatch.
QByteArray FileBytes(const QString &name)
{
    QFile file(TestHome::path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is a QtTest case. init and cleanup run around every one of them, once for each
// data row.
class TestCompanyEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsCarryTheirNamesAndCaptions_data();
    void controlsCarryTheirNamesAndCaptions();
    void opensAnExistingCompany();
    void okFollowsChanges();
    void newCompanySavedAndFoundAgain();
    void fullnameFromTheParent_data();
    void fullnameFromTheParent();
    void untickingParentClearsIt();
    void parentPickerPlacementAndRefusals();
    void badInputIsRefusedWithNothingSaved_data();
    void badInputIsRefusedWithNothingSaved();
    void creditLimit_data();
    void creditLimit();
    void vanishedRowsGiveClearMessages();
    void closingAsksToSave_data();
    void closingAsksToSave();
    void closingLearnsCompletions();
    void copyToShippingCompletes();
    void automaticSaveOfNewCompany_data();
    void automaticSaveOfNewCompany();
    void emailDoubleClickOpensMessage();
    void openersGiveOneEditorPerCompany();

private:
    // Created in init and dropped in cleanup, so messages recorded and answers queued in one test
    // never reach the next. Tests read it through messages() and messageTexts().
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TestCompanyEdit::init()
{
    // A fresh database per test keeps keys predictable, so the LastKey and Count checks see only
    // this test's rows.
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Removing these files means the completion lists start empty. A test that needs an entry
    // seeds it itself, as closingLearnsCompletions does for afcity.dat.
    for (const char *name :
         {"afcity.dat", "afstate.dat", "afzip.dat", "afcountry.dat", "afbank.dat", "afterm.dat"})
        QFile::remove(TestHome::path(QString::fromLatin1(name)));
}

void TestCompanyEdit::cleanup()
{
    m_prompts.reset();
    // An empty opener drops the lambda installed by emailDoubleClickOpensMessage. That lambda
    // captures a local list of that test by reference, so no later test may reach it.
    SetMailLinkOpener({});
}

// Each row names a label, the caption it must carry, and a control beside it that must be visible.
// The body also checks the controls that are the same for every row.
void TestCompanyEdit::controlsCarryTheirNamesAndCaptions_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");

    QTest::newRow("name") << "lblCompanyName"
                          << "Company / Person Name"
                          << "txtCompanyName";
    QTest::newRow("billing city") << "lblBillingCity"
                                  << "City:"
                                  << "txtBillingCity";
    QTest::newRow("billing state") << "lblBillingState"
                                   << "State:"
                                   << "txtBillingState";
    QTest::newRow("billing zip") << "lblBillingPostalCode"
                                 << "Zip:"
                                 << "txtBillingPostalCode";
    QTest::newRow("shipping country") << "lblShippCountry"
                                      << "Country:"
                                      << "txtShippCountry";
    QTest::newRow("billing phone") << "lblPhone1"
                                   << "Phone:"
                                   << "txtPhone1";
    QTest::newRow("shipping phone") << "lblPhone2"
                                    << "Phone:"
                                    << "txtPhone2";
    QTest::newRow("fax") << "lblFax"
                         << "FAX"
                         << "txtFax";
    QTest::newRow("email") << "lblEmail"
                           << "Email:"
                           << "txtEmail";
    QTest::newRow("web") << "lblWebpage"
                         << "Web:"
                         << "txtWebpage";
    QTest::newRow("resale") << "lblResaleNumber"
                            << "Resale No."
                            << "txtResaleNumber";
    QTest::newRow("credit") << "lblCreditLimit"
                            << "Credit Limit"
                            << "txtCreditLimit";
    QTest::newRow("term") << "lblPaymentTerm"
                          << "Payment term"
                          << "txtPaymentTerm";
    QTest::newRow("account") << "lblAccountNumber"
                             << "Account No"
                             << "txtAccountNumber";
    QTest::newRow("bank") << "lblBank"
                          << "Bank"
                          << "txtBank";
    QTest::newRow("comments") << "lblComments"
                              << "Comments:"
                              << "txtComments";
    QTest::newRow("category") << "lblCategory"
                              << "Category"
                              << "cmbCategory";
    QTest::newRow("type") << "lblCompanyType"
                          << "Type:"
                          << "cmbCompanyType";
    QTest::newRow("billing heading") << "lblBillingAddress"
                                     << "Billing Address"
                                     << "txtBillingAddress1";
    QTest::newRow("shipping heading") << "lblShippAddress"
                                      << "Shipping Address"
                                      << "txtShippAddress4";
}

void TestCompanyEdit::controlsCarryTheirNamesAndCaptions()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, control);
    // With no key the editor holds a new company, so the window title has the empty name in front
    // of " - Company".
    Editor editor;
    QCOMPARE(editor.control<QLabel>(label)->text(), caption);
    QVERIFY(editor.control<QWidget>(control)->isVisible());
    QCOMPARE(editor.control<QCheckBox>(QStringLiteral("chkParent"))->text(),
             QStringLiteral("Parent Company"));
    QCOMPARE(editor.button(QStringLiteral("cmdParent"))->text(), QStringLiteral("..."));
    QCOMPARE(editor.button(QStringLiteral("cmdCopy"))->text(), QStringLiteral("=>"));
    // txtContact and chkInActive exist but are hidden. opensAnExistingCompany still reads
    // txtContact's loaded text.
    QVERIFY(!editor.box(QStringLiteral("txtContact"))->isVisible());
    QVERIFY(!editor.control<QCheckBox>(QStringLiteral("chkInActive"))->isVisible());
    auto *tabs = editor.control<QTabWidget>(QStringLiteral("TabStrip1"));
    // Tabs 1 and 2 hold the received and shipped history pages that tst_companyhistory checks.
    QCOMPARE(tabs->tabText(1), QStringLiteral("Received Items from this company"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Shipped items to this company"));
    QCOMPARE(editor.form().property("helpTopic").toInt(), 1014);
    QCOMPARE(editor.form().windowTitle(), QStringLiteral(" - Company"));
}

void TestCompanyEdit::opensAnExistingCompany()
{
    // Category and type rows are added first so the two combos have real keys to select.
    Execute(QStringLiteral("insert into CompanyGroup (GroupName,Parent) values ('Vendors',0)"));
    Execute(QStringLiteral("insert into CompanyType (GroupName,Parent) values ('Wholesale',0)"));
    const qint32 group = LastKey(QStringLiteral("CompanyGroup"), QStringLiteral("GroupID"));
    const qint32 type = LastKey(QStringLiteral("CompanyType"), QStringLiteral("GroupID"));
    // Holding is given an empty full name, so the parent box must fall back to the plain name.
    const qint32 holding = AddCompanyRow(QStringLiteral("Holding"), QString());
    // The third argument makes Holding the parent of Acme, which is why chkParent is ticked on
    // load.
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Holding:Acme"), holding);
    // Comments holds an embedded newline, to check that the multi-line box keeps both lines.
    Execute(QStringLiteral("update Company set BillingCity='Springfield',CreditLimit=1500.5,Categories=%1,"
                           "CType=%2,Comments='line one\nline two',Contact='Ann' where PKey=%3")
                .arg(group)
                .arg(type)
                .arg(acme));

    Editor editor(acme);
    QCOMPARE(editor.form().windowTitle(), QStringLiteral("Acme - Company"));
    QCOMPARE(editor.box(QStringLiteral("txtCompanyName"))->text(), QStringLiteral("Acme"));
    QCOMPARE(editor.box(QStringLiteral("txtBillingCity"))->text(), QStringLiteral("Springfield"));
    // The stored 1500.5 is shown with two decimals, as 1500.50.
    QCOMPARE(editor.box(QStringLiteral("txtCreditLimit"))->text(), QStringLiteral("1500.50"));
    QCOMPARE(editor.box(QStringLiteral("txtContact"))->text(), QStringLiteral("Ann"));
    QCOMPARE(editor.control<QPlainTextEdit>(QStringLiteral("txtComments"))->toPlainText(),
             QStringLiteral("line one\nline two"));
    QCOMPARE(editor.control<QComboBox>(QStringLiteral("cmbCategory"))->currentData().toInt(), group);
    QCOMPARE(editor.control<QComboBox>(QStringLiteral("cmbCompanyType"))->currentData().toInt(), type);
    QVERIFY(editor.control<QCheckBox>(QStringLiteral("chkParent"))->isChecked());
    // A parent without a full name shows its name.
    QCOMPARE(editor.box(QStringLiteral("txtParent"))->text(), QStringLiteral("Holding"));
    QVERIFY(editor.button(QStringLiteral("cmdParent"))->isEnabled());
    // Loading the record must not count as a change, so OK starts disabled.
    QVERIFY(!editor.button(QStringLiteral("cmdOK"))->isEnabled());
    QCOMPARE(editor.form().focusWidget(), editor.box(QStringLiteral("txtCompanyName")));
}

void TestCompanyEdit::okFollowsChanges()
{
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    {
        // Each editor lives in its own block, so it is destroyed before the next one opens the
        // same key.
        Editor editor(acme);
        QVERIFY(!editor.button(QStringLiteral("cmdOK"))->isEnabled());
        // A single keystroke in any box is enough to enable OK.
        QTest::keyClicks(editor.box(QStringLiteral("txtPhone2")), QStringLiteral("5"));
        QVERIFY(editor.button(QStringLiteral("cmdOK"))->isEnabled());
        QVERIFY(editor.ok());
        QCOMPARE(CompanyValue(acme, QStringLiteral("Phone2")).toString(), QStringLiteral("5"));
        // After a save, pbTekKey holds the saved row's key. For an existing company this is the
        // key it was opened with.
        QCOMPARE(editor.form().pbTekKey, acme);
    }
    {
        Editor editor(acme);
        // Toggling the parent tick counts as a change even though no text was typed.
        editor.control<QCheckBox>(QStringLiteral("chkParent"))->click();
        QVERIFY(editor.button(QStringLiteral("cmdOK"))->isEnabled());
    }
}

void TestCompanyEdit::newCompanySavedAndFoundAgain()
{
    Execute(QStringLiteral("insert into CompanyGroup (GroupName,Parent) values ('Customers',0)"));
    const qint32 group = LastKey(QStringLiteral("CompanyGroup"), QStringLiteral("GroupID"));
    // Key 0 opens a new company. The second argument preselects the category, as the combo check
    // on the next line confirms.
    Editor editor(0, group, 0);
    QCOMPARE(editor.control<QComboBox>(QStringLiteral("cmbCategory"))->currentData().toInt(), group);
    // The apostrophe and the ampersand check that the name is stored exactly as typed.
    editor.type(QStringLiteral("txtCompanyName"), QStringLiteral("O'Brien & Sons"));
    editor.type(QStringLiteral("txtFax"), QStringLiteral("555-1"));
    QVERIFY(editor.ok());
    const qint32 key = editor.form().pbTekKey;
    QVERIFY(key > 0);
    // The new key equals the highest key in Company, so OK inserted a row rather than updating
    // one.
    QCOMPARE(key, LastKey(QStringLiteral("Company")));
    QCOMPARE(CompanyValue(key, QStringLiteral("CompanyName")).toString(), QStringLiteral("O'Brien & Sons"));
    // With no parent, the full name is just the name.
    QCOMPARE(CompanyValue(key, QStringLiteral("FullName")).toString(), QStringLiteral("O'Brien & Sons"));
    // UserRecord, Parent and InActive all start at 0 for a company saved through OK here.
    QCOMPARE(CompanyValue(key, QStringLiteral("UserRecord")).toInt(), 0);
    QCOMPARE(CompanyValue(key, QStringLiteral("Categories")).toInt(), group);
    QCOMPARE(CompanyValue(key, QStringLiteral("Parent")).toInt(), 0);
    QCOMPARE(CompanyValue(key, QStringLiteral("InActive")).toInt(), 0);
    QCOMPARE(editor.form().pbCategory, group);
    QCOMPARE(editor.form().pbType, 0);
    // Exactly one row exists, so OK inserted only once.
    QCOMPARE(Count(QStringLiteral("Company")), 1);
}

// The expected full name is the parent's full name, or its plain name when that is empty, followed
// by a colon and "Acme". For example, "Group:Holding" gives "Group:Holding:Acme", and an empty
// full name with name "Holding" gives "Holding:Acme".
void TestCompanyEdit::fullnameFromTheParent_data()
{
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("parentFullName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("top-level parent") << "Holding"
                                      << "Holding"
                                      << "Holding:Acme";
    QTest::newRow("parent with its own parent") << "Holding"
                                                << "Group:Holding"
                                                << "Group:Holding:Acme";
    QTest::newRow("parent without a full name") << "Holding"
                                                << ""
                                                << "Holding:Acme";
}

void TestCompanyEdit::fullnameFromTheParent()
{
    QFETCH(QString, parentName);
    QFETCH(QString, parentFullName);
    QFETCH(QString, expected);
    const qint32 parent = AddCompanyRow(parentName, parentFullName);
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    // The picker script answers the next parent pick with this key. It also records the key the
    // picker was opened with and the picker's geometry.
    PickerScript picker(parent);
    Editor editor(acme);
    // Ticking comes first because cmdParent is disabled while the box is unticked, as
    // untickingParentClearsIt shows.
    editor.control<QCheckBox>(QStringLiteral("chkParent"))->click();
    editor.click(QStringLiteral("cmdParent"));
    // Acme had no parent yet, so the picker was opened with 0.
    QCOMPARE(picker.asked(), QList<qint32>{0});
    // The picker's size from its settings, 8500 by 4500 twips by default.
    QCOMPARE(picker.geometry().size(), QSize(TwipsToPixelsX(8500), TwipsToPixelsY(4500)));
    // The box shows the full name when there is one, else the name. The third row therefore shows
    // "Holding".
    QCOMPARE(editor.box(QStringLiteral("txtParent"))->text(),
             parentFullName.isEmpty() ? parentName : parentFullName);
    QVERIFY(editor.ok());
    QCOMPARE(CompanyValue(acme, QStringLiteral("FullName")).toString(), expected);
    QCOMPARE(CompanyValue(acme, QStringLiteral("Parent")).toInt(), parent);
}

void TestCompanyEdit::untickingParentClearsIt()
{
    const qint32 holding = AddCompanyRow(QStringLiteral("Holding"), QStringLiteral("Holding"));
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Holding:Acme"), holding);
    Editor editor(acme);
    // Acme starts with the tick set, so one click unticks it. That clears the box and disables the
    // picker button.
    editor.control<QCheckBox>(QStringLiteral("chkParent"))->click();
    QVERIFY(editor.box(QStringLiteral("txtParent"))->text().isEmpty());
    QVERIFY(!editor.button(QStringLiteral("cmdParent"))->isEnabled());
    QVERIFY(editor.ok());
    QCOMPARE(CompanyValue(acme, QStringLiteral("Parent")).toInt(), 0);
    // With no parent, the full name falls back to the plain name.
    QCOMPARE(CompanyValue(acme, QStringLiteral("FullName")).toString(), QStringLiteral("Acme"));
}

void TestCompanyEdit::parentPickerPlacementAndRefusals()
{
    // This builds a chain Group, Holding, Acme, where each company is the parent of the next.
    const qint32 group = AddCompanyRow(QStringLiteral("Group"), QStringLiteral("Group"));
    const qint32 holding = AddCompanyRow(QStringLiteral("Holding"), QStringLiteral("Group:Holding"), group);
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Group:Holding:Acme"), holding);
    // Editing Group, the test picks Group itself and then Acme, its grandchild. Either would make
    // a loop, so neither may become Group's parent.
    for (const qint32 choice : {group, acme}) {
        PickerScript picker(choice);
        Editor editor(group);
        editor.control<QCheckBox>(QStringLiteral("chkParent"))->click();
        editor.click(QStringLiteral("cmdParent"));
        // In both cases the box stays empty and the save stores no parent.
        QVERIFY(editor.box(QStringLiteral("txtParent"))->text().isEmpty());
        QVERIFY(editor.ok());
        QCOMPARE(CompanyValue(group, QStringLiteral("Parent")).toInt(), 0);
    }
    // The company itself is passed over silently; a descendant is refused aloud.
    QCOMPARE(m_prompts->messages().size(), 1);
    QVERIFY(m_prompts->messages().first().text.contains(QStringLiteral("member companies")));

    // The current parent is preselected; choosing nothing keeps it.
    PickerScript nothing(0);
    // Acme's parent is Holding, so the picker opens with Holding's key. Because it answers 0, the
    // box keeps Holding's full name.
    Editor editor(acme);
    editor.click(QStringLiteral("cmdParent"));
    QCOMPARE(nothing.asked(), QList<qint32>{holding});
    QCOMPARE(editor.box(QStringLiteral("txtParent"))->text(), QStringLiteral("Group:Holding"));
}

// Each row breaks one rule. The messages give the limits: 60 characters for the name and 50 for
// the fax. Three blanks count as an empty name, so the name is trimmed before that check.
void TestCompanyEdit::badInputIsRefusedWithNothingSaved_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << "txtCompanyName"
                                << "   "
                                << "Company Name is empty!";
    QTest::newRow("name of 61 characters") << "txtCompanyName" << QString(61, QLatin1Char('N'))
                                           << "Company Name is 61 characters long; it can hold at most 60. "
                                              "Shorten it and save again.";
    QTest::newRow("fax of 51 characters")
        << "txtFax" << QString(51, QLatin1Char('5'))
        << "FAX is 51 characters long; it can hold at most 50. Shorten it and "
           "save again.";
}

void TestCompanyEdit::badInputIsRefusedWithNothingSaved()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    Editor editor(acme);
    // A valid change is typed first. Phone1 still being empty afterwards then proves the refused
    // save wrote nothing.
    editor.type(QStringLiteral("txtPhone1"), QStringLiteral("123"));
    editor.type(box, text);
    QVERIFY(!editor.ok());
    QCOMPARE(m_prompts->messageTexts(), QStringList{message});
    QVERIFY(editor.form().isVisible());
    // After the refusal, focus moves to the box that broke the rule.
    QCOMPARE(editor.form().focusWidget(), editor.box(box));
    // OK stays enabled unless the name box is blank. "   " trims to nothing, so OK is expected
    // disabled in that row. It stays enabled for the 61-character name and for the long fax.
    QCOMPARE(editor.button(QStringLiteral("cmdOK"))->isEnabled(),
             box != QLatin1String("txtCompanyName") || text.trimmed().size() > 0);
    QVERIFY(CompanyValue(acme, QStringLiteral("Phone1")).toString().isEmpty());

    // A name of exactly 60 characters is saved.
    editor.type(QStringLiteral("txtCompanyName"), QString(60, QLatin1Char('N')));
    // The fax is also set to exactly its 50-character limit, so the second save passes every
    // length check in every row.
    editor.type(QStringLiteral("txtFax"), QString(50, QLatin1Char('5')));
    QVERIFY(editor.ok());
    QCOMPARE(CompanyValue(acme, QStringLiteral("CompanyName")).toString().size(), 60);
}

// In the "German groups" row the dot is a group separator, so "1.500" is stored as 1500. Text that
// is not a number, and empty text, store 0. 1e308 is kept as typed and shown in exponent form
// instead of with two decimals.
void TestCompanyEdit::creditLimit_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("number") << "C" << "2500.75" << 2500.75 << "2500.75";
    QTest::newRow("German decimal comma") << "de_DE" << "2500,5" << 2500.5 << "2500,50";
    QTest::newRow("German groups") << "de_DE" << "1.500" << 1500.0 << "1500,00";
    QTest::newRow("French decimal comma") << "fr_FR" << "0,75" << 0.75 << "0,75";
    QTest::newRow("text that is not a number") << "C" << "abc" << 0.0 << "0.00";
    QTest::newRow("empty") << "C" << "" << 0.0 << "0.00";
    QTest::newRow("largest double range") << "C" << "1e308" << 1e308 << "1e+308";
}

// A limit typed in the user's locale is stored as the number and shown in the
// locale with two decimals when the company is opened again.
void TestCompanyEdit::creditLimit()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    // The process-wide default locale is saved first so it can be put back afterwards.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    QString reopenedText;
    {
        Editor editor(acme);
        editor.type(QStringLiteral("txtCreditLimit"), typed);
        // Phone1 is typed so there is a change to save whatever the limit text is, including the
        // empty row.
        editor.type(QStringLiteral("txtPhone1"), QStringLiteral("1"));
        const bool saved = editor.ok();
        // The reopen happens while the test locale is still the default, so the shown text uses
        // that locale's separators.
        Editor reopened(acme);
        reopenedText = reopened.box(QStringLiteral("txtCreditLimit"))->text();
        // The locale is restored before QVERIFY because a failing check returns at once. Without
        // this, later tests would run with the changed locale.
        QLocale::setDefault(before);
        QVERIFY(saved);
    }
    // This restores the locale again on the normal path. Setting the same default twice has no
    // further effect.
    QLocale::setDefault(before);
    QCOMPARE(CompanyValue(acme, QStringLiteral("CreditLimit")).toDouble(), stored);
    QCOMPARE(reopenedText, shown);
    // None of these inputs, not even "abc", raises a message.
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestCompanyEdit::vanishedRowsGiveClearMessages()
{
    const qint32 holding = AddCompanyRow(QStringLiteral("Holding"), QStringLiteral("Holding"));
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Holding:Acme"), holding);
    {
        Editor editor(acme);
        editor.type(QStringLiteral("txtPhone1"), QStringLiteral("1"));
        // The parent row is deleted while the editor is open, so the save must refuse with a
        // message about the parent.
        Execute(QStringLiteral("delete from Company where PKey=%1").arg(holding));
        QVERIFY(!editor.ok());
        QVERIFY(m_prompts->messageTexts().last().contains(QStringLiteral("parent company no longer exists")));
        // Unticking the parent removes the dangling link. The save then goes through with the
        // plain name as the full name.
        editor.control<QCheckBox>(QStringLiteral("chkParent"))->click();
        QVERIFY(editor.ok());
        QCOMPARE(CompanyValue(acme, QStringLiteral("FullName")).toString(), QStringLiteral("Acme"));
    }
    {
        Editor editor(acme);
        editor.type(QStringLiteral("txtPhone1"), QStringLiteral("2"));
        // This time the company's own row is deleted. The save refuses and does not put the row
        // back, so Count stays 0.
        Execute(QStringLiteral("delete from Company where PKey=%1").arg(acme));
        QVERIFY(!editor.ok());
        QVERIFY(
            m_prompts->messageTexts().last().contains(QStringLiteral("deleted while the editor was open")));
        QCOMPARE(Count(QStringLiteral("Company")), 0);
    }
    // Opening a company that is gone says so and closes the editor.
    Editor gone(acme);
    // QTRY_VERIFY polls, which lets the editor hide itself after the constructor has returned.
    QTRY_VERIFY(!gone.form().isVisible());
    QVERIFY(m_prompts->messageTexts().last().contains(QStringLiteral("no longer exists")));
}

// Each row types a name, queues the answer to the save question, and gives the name left in the
// table plus any further messages. With Yes and an empty name, the save is refused but the editor
// still closes.
void TestCompanyEdit::closingAsksToSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("Yes saves") << "Acme Ltd" << int(PromptAnswer::Yes) << "Acme Ltd" << none;
    QTest::newRow("No leaves it") << "Acme Ltd" << int(PromptAnswer::No) << "Acme" << none;
    QTest::newRow("Yes with an empty name closes unsaved")
        << "" << int(PromptAnswer::Yes) << "Acme" << QStringList{"Company Name is empty!"};
}

void TestCompanyEdit::closingAsksToSave()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(QStringList, messages);
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    Editor editor(acme);
    editor.type(QStringLiteral("txtCompanyName"), name);
    // The answer is queued before Cancel is clicked, so the question raised by Cancel takes it.
    m_prompts->queueAnswer(static_cast<PromptAnswer>(answer));
    editor.click(QStringLiteral("cmdCancel"));
    QVERIFY(!editor.form().isVisible());
    // The save question is the first message. Any later ones come from the save attempt.
    QCOMPARE(m_prompts->messages().first().text, QStringLiteral("Save or don't save?"));
    QCOMPARE(m_prompts->messages().first().title, QStringLiteral("Save or not "));
    QCOMPARE(m_prompts->messageTexts().mid(1), messages);
    QCOMPARE(CompanyValue(acme, QStringLiteral("CompanyName")).toString(), stored);
    // pbOk ends up true only in the "Yes saves" row, the one where the stored name changed.
    QCOMPARE(editor.form().pbOk, stored != QLatin1String("Acme"));

    // An unchanged editor closes without a question.
    Editor unchanged(acme);
    // Closing an untouched editor directly asks nothing, so the message count is still the earlier
    // total.
    unchanged.form().close();
    QVERIFY(!unchanged.form().isVisible());
    QCOMPARE(m_prompts->messages().size(), messages.size() + 1);
}

void TestCompanyEdit::closingLearnsCompletions()
{
    // afcity.dat is seeded with one entry in CRLF lines.
    QFile seed(TestHome::path(QStringLiteral("afcity.dat")));
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write("Springfield\r\n");
    seed.close();
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    // The stored ShippCity, "Spring", is a prefix of the seeded "Springfield".
    Execute(QStringLiteral("update Company set BillingCity='Boston',ShippCity='Spring',Bank='First Bank',"
                           "BillingState='MA',ShippState='MA' where PKey=%1")
                .arg(acme));
    Editor editor(acme);
    // Stored values are shown as stored, not completed.
    QCOMPARE(editor.box(QStringLiteral("txtShippCity"))->text(), QStringLiteral("Spring"));
    editor.form().close();
    // After the close, afcity.dat holds the seed followed by Boston, with no line for "Spring". MA
    // appears once in afstate.dat even though two fields hold it.
    QCOMPARE(FileBytes(QStringLiteral("afcity.dat")), QByteArray("Springfield\r\nBoston\r\n"));
    QCOMPARE(FileBytes(QStringLiteral("afstate.dat")), QByteArray("MA\r\n"));
    QCOMPARE(FileBytes(QStringLiteral("afbank.dat")), QByteArray("First Bank\r\n"));
    // Learning completions on close raises no prompt.
    QVERIFY(m_prompts->messages().isEmpty());
}

void TestCompanyEdit::copyToShippingCompletes()
{
    QFile seed(TestHome::path(QStringLiteral("afcity.dat")));
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write("Springfield\r\n");
    seed.close();
    Editor editor;
    editor.type(QStringLiteral("txtBillingAddress1"), QStringLiteral("1 Main St"));
    // "Sprx" matches no entry, so it stays as typed.
    editor.type(QStringLiteral("txtBillingCity"), QStringLiteral("Sprx"));
    QCOMPARE(editor.box(QStringLiteral("txtBillingCity"))->text(), QStringLiteral("Sprx"));
    // After backspace the box holds "Springfield", the seeded entry that starts with "Spr".
    QTest::keyClick(editor.box(QStringLiteral("txtBillingCity")), Qt::Key_Backspace);
    QCOMPARE(editor.box(QStringLiteral("txtBillingCity"))->text(), QStringLiteral("Springfield"));
    editor.box(QStringLiteral("txtBillingCity"))->setText(QStringLiteral("Spring"));
    editor.type(QStringLiteral("txtBillingPostalCode"), QStringLiteral("01101"));
    // The copy completes the city: billing holds "Spring" but shipping receives "Springfield".
    // Address and postal code are copied unchanged.
    editor.click(QStringLiteral("cmdCopy"));
    QCOMPARE(editor.box(QStringLiteral("txtShippAddress1"))->text(), QStringLiteral("1 Main St"));
    QCOMPARE(editor.box(QStringLiteral("txtShippCity"))->text(), QStringLiteral("Springfield"));
    QCOMPARE(editor.box(QStringLiteral("txtShippPostalCode"))->text(), QStringLiteral("01101"));
}

// right is the CompanyEdit value given to the current user. rows is how many companies exist after
// the tab change.
void TestCompanyEdit::automaticSaveOfNewCompany_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("with the right") << 1 << "Acme" << 1 << QStringList();
    QTest::newRow("with the right, empty name") << 1 << "" << 0 << QStringList{"Company Name is empty!"};
    QTest::newRow("without the right") << 0 << "Acme" << 0 << QStringList();
}

void TestCompanyEdit::automaticSaveOfNewCompany()
{
    QFETCH(int, right);
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(QStringList, messages);
    CurrentUser.CompanyEdit = right;
    // The user key 7 is what the later OK save writes into UserRecord.
    CurrentUser.UserKey = 7;
    Editor editor;
    if (!name.isEmpty())
        editor.type(QStringLiteral("txtCompanyName"), name);
    // Moving a new company to tab 1 triggers the save under test. With the right it inserts the
    // row, or refuses an empty name aloud. Without the right it saves nothing and says nothing.
    editor.control<QTabWidget>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
    QCOMPARE(Count(QStringLiteral("Company")), rows);
    QCOMPARE(m_prompts->messageTexts(), messages);
    // A save made by the tab change leaves pbOk false.
    QCOMPARE(editor.form().pbOk, false);
    // A refused save goes back to the first page.
    QCOMPARE(editor.control<QTabWidget>(QStringLiteral("TabStrip1"))->currentIndex(),
             messages.isEmpty() ? 1 : 0);
    // When nothing was saved, there is no key to follow up on.
    if (rows == 0)
        return;
    const qint32 key = editor.form().pbTekKey;
    QCOMPARE(key, LastKey(QStringLiteral("Company")));
    // The owner goes in with the next save, which updates the same row.
    editor.control<QTabWidget>(QStringLiteral("TabStrip1"))->setCurrentIndex(0);
    editor.type(QStringLiteral("txtPhone1"), QStringLiteral("9"));
    QVERIFY(editor.ok());
    // There is still one row, so the key from the automatic save was reused rather than a second
    // row being inserted.
    QCOMPARE(Count(QStringLiteral("Company")), 1);
    QCOMPARE(CompanyValue(key, QStringLiteral("UserRecord")).toInt(), 7);
    QCOMPARE(CompanyValue(key, QStringLiteral("Phone1")).toString(), QStringLiteral("9"));
}

void TestCompanyEdit::emailDoubleClickOpensMessage()
{
    QStringList links;
    // The opener records each link instead of launching a mail client. cleanup removes it again.
    SetMailLinkOpener([&links](const QString &link) { links << link; });
    Editor editor;
    editor.type(QStringLiteral("txtEmail"), QStringLiteral("ann@example.com"));
    QTest::mouseDClick(editor.box(QStringLiteral("txtEmail")), Qt::LeftButton);
    // The link is built from "mailto:", the typed address and a fixed subject.
    QCOMPARE(links, QStringList{"mailto:ann@example.com?subject=From"});
}

void TestCompanyEdit::openersGiveOneEditorPerCompany()
{
    const qint32 acme = AddCompanyRow(QStringLiteral("Acme"), QStringLiteral("Acme"));
    QMdiArea area;
    area.show();
    const EditorOpeners openers = CompanyEditorOpeners(&area);
    EditorRequest request;
    request.pbTekKey = acme;
    // Opening the same existing key twice reuses its window.
    openers.open(request);
    openers.open(request);
    QCOMPARE(area.subWindowList().size(), 1);
    request.pbTekKey = 0;
    // Each request with key 0 gets a window of its own, so two more requests make three windows.
    openers.open(request);
    openers.open(request);
    QCOMPARE(area.subWindowList().size(), 3);

    // Cancel closes the child window around the editor.
    auto *editor = qobject_cast<CompanyEdit *>(area.subWindowList().first()->widget());
    QVERIFY(editor);
    QCOMPARE(editor->pbTekKey, acme);
    Control<QPushButton>(*editor, QStringLiteral("cmdCancel"))->click();
    // QTRY_COMPARE waits while the sub-window closes after the click.
    QTRY_COMPARE(area.subWindowList().size(), 2);

    // The picker's modal run reports what the editor saved.
    m_prompts->queueModal([](QDialog &dialog) {
        QTest::keyClicks(Control<QLineEdit>(dialog, QStringLiteral("txtCompanyName")),
                         QStringLiteral("Beta"));
        Control<QPushButton>(dialog, QStringLiteral("cmdOK"))->click();
        return dialog.result();
    });
    // An empty request opens a new company. The outcome carries pbOk and the key of the row that
    // was saved.
    const EditorOutcome outcome = openers.runModal(EditorRequest{});
    QVERIFY(outcome.pbOk);
    QCOMPARE(outcome.pbTekKey, LastKey(QStringLiteral("Company")));
    QCOMPARE(CompanyValue(outcome.pbTekKey, QStringLiteral("CompanyName")).toString(),
             QStringLiteral("Beta"));
}

QTEST_MAIN(TestCompanyEdit)
#include "tst_companyedit.moc"
