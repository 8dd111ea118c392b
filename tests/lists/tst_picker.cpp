// The picker: its selection protocol, its own view beside the shared node,
// New through the modal editor, Find across categories, re-filing by drop.

#include "ListWindowFixture.h"
#include "ScriptedPrompts.h"
#include "lists/PersonListM.h"
#include "shell/EditorServices.h"

#include <QInputDialog>
#include <QPushButton>

using namespace ListWindowFixture;

namespace {

// Runs the picker modally; the handler drives it and ends it.
qint32 Pick(ScriptedPrompts &prompts, const QString &kind, qint32 currentKey,
            const std::function<void(PersonListM &)> &drive)
{
    prompts.queueModal([drive](QDialog &dialog) {
        auto &picker = static_cast<PersonListM &>(dialog);
        drive(picker);
        return dialog.result();
    });
    return PersonListM::pick(kind, currentKey);
}

void ClickNode(PersonListM &picker, const QString &key)
{
    QTreeWidgetItem *node = picker.tree()->node(key);
    QVERIFY2(node, qPrintable(key));
    QTest::mouseClick(picker.tree()->viewport(), Qt::LeftButton, {},
                      picker.tree()->visualItemRect(node).center());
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
    void viewIsItsOwnNodeIsShared();
    void materialPickerViews();
    void newCompanyIsSelected();
    void findSwitchesToTheRecordsCategory();
    void dropRefilesACompany();

private:
    int m_logins = 0;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    qint32 m_suppliers = 0;
    qint32 m_acme = 0;
    qint32 m_bolt = 0;
};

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
    InstallEditorOpeners("Company", {});
    m_prompts.reset();
}

void TestPicker::selectionProtocol_data()
{
    QTest::addColumn<QString>("action");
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
    const qint32 empty = AddGroup("CompanyGroup", "Empty");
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
            QCOMPARE(picker.grid()->rowKey(1), 0);
            QTest::mouseClick(Control<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
        }
        QVERIFY(!picker.isVisible());
    });
    QCOMPARE(chosen, expected < 0 ? m_acme : expected);
    QVERIFY(m_prompts->unscripted().isEmpty());
    QVERIFY(Setting("CompanyListM", "MWidth").toInt() > 0);
}

void TestPicker::viewIsItsOwnNodeIsShared()
{
    SetSetting("CompanyList", "GroupCompany", "1");
    const qint32 bigType = AddGroup("CompanyType", "Big");
    Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("Categories"));
        QCOMPARE(picker.selectedNodeKey(), "gr" + QString::number(m_suppliers));
        picker.viewCombo()->setCurrentIndex(picker.viewCombo()->findText("Types"));
        ClickNode(picker, "gr" + QString::number(bigType));
        picker.reject();
    });
    QCOMPARE(Setting("CompanyListM", "GroupCompany"), QStringLiteral("3"));
    QCOMPARE(Setting("CompanyList", "GroupCompany"), QStringLiteral("1"));
    QCOMPARE(Setting("CompanyList", "CompanyType"), "gr" + QString::number(bigType));
    // The list window opens on its own view; its Types view on the picker's node.
    ListWindow list("Company");
    QCOMPARE(list.views()->currentText(), QStringLiteral("Categories"));
    list.chooseView("Types");
    QCOMPARE(list.window().selectedNodeKey(), "gr" + QString::number(bigType));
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
        picker.viewCombo()->setCurrentIndex(3);
        QCOMPARE(picker.tree()->root()->text(0), QStringLiteral("Materials by Companies"));
        QVERIFY(!Control<QPushButton>(picker, "cmdNew")->isHidden());
        picker.reject();
    });
}

void TestPicker::newCompanyIsSelected()
{
    CurrentUser.CompanyNew = 1;
    qint32 created = 0;
    EditorOpeners openers;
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
        QCOMPARE(picker.grid()->rowKey(picker.grid()->currentRow()), created);
        QTest::mouseClick(Control<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
    });
    QVERIFY(created > 0);
    QCOMPARE(chosen, created);
    RecordSet company;
    OpenQuery(company, "select Categories from Company where PKey=" + QString::number(created));
    QCOMPARE(company.value(0).toInt(), m_suppliers);
}

void TestPicker::findSwitchesToTheRecordsCategory()
{
    const qint32 other = AddGroup("CompanyGroup", "Other");
    const qint32 target = AddCompany("O'Hara Trading", other);
    SetSetting("CompanyListM", "GroupCompany", "2");
    Pick(*m_prompts, "Company", 0, [&](PersonListM &picker) {
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("ABC...Z"));
        m_prompts->queueModal([](QDialog &dialog) {
            static_cast<QInputDialog &>(dialog).setTextValue(QStringLiteral("o'hara"));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Control<QPushButton>(picker, "cmdFind"), Qt::LeftButton);
        QCOMPARE(picker.viewCombo()->currentText(), QStringLiteral("Categories"));
        QCOMPARE(picker.selectedNodeKey(), "gr" + QString::number(other));
        QCOMPARE(picker.grid()->rowKey(picker.grid()->currentRow()), target);

        m_prompts->queueModal([](QDialog &dialog) {
            static_cast<QInputDialog &>(dialog).setTextValue(QStringLiteral("nowhere"));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Control<QPushButton>(picker, "cmdFind"), Qt::LeftButton);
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
        picker.TreeView1_DragDrop("gr" + QString::number(other));
        // Dropped out of the shown category.
        QCOMPARE(picker.grid()->rowKey(1), 0);
        // The root and a category node of a record tree are no targets.
        ClickNode(picker, "gr" + QString::number(other));
        picker.TreeView1_DragDrop("gr");
        picker.reject();
    });
    RecordSet company;
    OpenQuery(company, "select Categories from Company where PKey=" + QString::number(m_acme));
    QCOMPARE(company.value(0).toInt(), other);
}

QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
