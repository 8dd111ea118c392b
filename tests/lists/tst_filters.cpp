// The filter dialogs: the condition they build, their fields and settings,
// OK, Cancel and the close box, and the silent run of a list.

#include "ListTestFiles.h"
#include "ScriptedPrompts.h"
#include "TestWidgets.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "lists/ColumnTable.h"
#include "lists/FilterCompany.h"
#include "lists/FilterConditions.h"
#include "lists/FilterMaterial.h"
#include "lists/FilterPerson.h"
#include "lists/ListQueries.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ListTestFiles;

namespace {

// Q_ASSERT stops debug builds when no definition exists for the kind.
const FilterDefinition &DefinitionOf(const QString &kind)
{
    const FilterDefinition *definition = FilterDefinitionOfKind(kind);
    Q_ASSERT(definition);
    return *definition;
}

// "key=value|key=value"
FilterFields FieldsOf(const QString &text)
{
    FilterFields fields;
    for (const QString &pair : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // The split is at the first '=', so "cmbCity==" gives key cmbCity and value "=". A pair
        // without '=' makes indexOf return -1, and left(-1) and mid(0) then both give the whole
        // pair, as key and as value.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        fields.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return fields;
}

void WriteSettings(const QString &section, const QString &text)
{
    // Each parsed field is written as a key of the given section in the program's settings file.
    const FilterFields fields = FieldsOf(text);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QVERIFY(WriteSetting(SettingsFilePath(), section, it.key(), it.value()));
}

QString Setting(const QString &section, const QString &key)
{
    return ReadSetting(SettingsFilePath(), section, key, "missing");
}

// Ticks the check boxes, then types into the text and operator boxes (typing
// reaches enabled boxes only).
void Fill(QWidget &dialog, const QString &text)
{
    const FilterFields fields = FieldsOf(text);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // All check boxes are set in a first pass. Ticking one enables its boxes, and typing
        // reaches enabled boxes only.
        if (it.key().startsWith("chk"))
            Control<QCheckBox>(dialog, it.key())->setChecked(it.value() == "1");
    }
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key().startsWith("cmb")) {
            auto *box = Control<QComboBox>(dialog, it.key());
            // The operator box is editable, so its line edit is cleared and the operator typed.
            // This allows texts that are not among the box's items.
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), it.value());
        } else if (it.key().startsWith("txt")) {
            auto *box = Control<QLineEdit>(dialog, it.key());
            box->clear();
            QTest::keyClicks(box, it.value());
        }
    }
}

std::unique_ptr<FilterDialog> Shown(const QString &kind)
{
    // The dialog is shown, not executed, so the test goes on while it is open.
    std::unique_ptr<FilterDialog> dialog = CreateFilterDialog(kind);
    dialog->show();
    return dialog;
}

QStringList CheckCaptions(QWidget &dialog)
{
    QStringList captions;
    for (const QCheckBox *box : dialog.findChildren<QCheckBox *>())
        captions << box->text();
    return captions;
}

QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int index = 0; index < box->count(); ++index)
        items << box->itemText(index);
    return items;
}

// The operators each text or number criterion box must offer, in this order.
const QStringList kTextOperators{"Like", "=", "<>"};
const QStringList kNumberOperators{">", "=", "<>", "<"};

} // namespace

class TestFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void conditions_data();
    void conditions();
    void openUpperBoundIsWrittenIntoTheFields();

    void conditionsRunOnTheSchema_data();
    void conditionsRunOnTheSchema();

    void dialogs_data();
    void dialogs();
    void loadFillsFieldsAndEnabledState();
    void checkBoxEnablesItsFields();
    void okStoresAndBuilds();
    void cancelSwitchesTheFilterOff_data();
    void cancelSwitchesTheFilterOff();
    void closeBoxChangesNothing();
    void storedFilterIsAppliedSilently_data();
    void storedFilterIsAppliedSilently();

private:
    // Logins asked for by failing queries, counted by the hook that UseTemplateDatabase installs.
    int m_logins = 0;
};

void TestFilters::init()
{
    // Each test starts with none of these settings or column files.
    Remove({"stocklan.ini", "MaterialList.ini", "CompanyList.ini", "PersonList.ini"});
}

void TestFilters::conditions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("condition");

    // Name ranges.
    QTest::newRow("company range and city")
        << "Company"
        << "chkName=1|txtNameFrom=A|txtName=M|chkCity=1|cmbCity=Like|txtCity=York"
        << " FullName  Between 'A' AND 'M' AND BillingCity LIKE '%York%'";
    // A blank upper bound is replaced by the open bound of Zs. A blank lower bound is kept as it
    // is.
    QTest::newRow("open upper bound") << "Company"
                                      << "chkName=1|txtNameFrom=A|txtName=  "
                                      << " FullName  Between 'A' AND 'ZZZZZZZZZZZZZZ'";
    QTest::newRow("lower bound of blanks") << "Company"
                                           << "chkName=1|txtNameFrom=  |txtName="
                                           << " FullName  Between '  ' AND 'ZZZZZZZZZZZZZZ'";
    // Without a lower bound, or with the range unchecked, the range adds nothing.
    QTest::newRow("no lower bound") << "Company"
                                    << "chkName=1|txtNameFrom=|txtName=M"
                                    << "";
    QTest::newRow("range unchecked") << "Company"
                                     << "chkName=0|txtNameFrom=A|txtName=M"
                                     << "";
    // A non-blank upper bound is used untrimmed, blanks included.
    QTest::newRow("upper bound untrimmed") << "Material"
                                           << "chkName=1|txtNameFrom=B|txtName= M "
                                           << " MaterialName  Between 'B' AND ' M '";
    // Apostrophes in the bounds are doubled inside the SQL literals.
    QTest::newRow("bounds with apostrophes") << "Person"
                                             << "chkLastName=1|txtLastNameFrom=O'B|txtLastName=O'Z"
                                             << " LastName  Between 'O''B' AND 'O''Z'";

    // Text criteria.
    QTest::newRow("country =") << "Company"
                               << "chkCountry=1|cmbCountry==|txtCountry=USA"
                               << " BillingCountry ='USA'";
    QTest::newRow("state <>") << "Company"
                              << "chkState=1|cmbState=<>|txtState=NY"
                              << " BillingState <>'NY'";
    QTest::newRow("vendor Like with apostrophe") << "Material"
                                                 << "chkVendor=1|cmbVendor=Like|txtVendor=Joe's"
                                                 << " CompanyName LIKE '%Joe''s%'";
    QTest::newRow("department =") << "Person"
                                  << "chkDepartment=1|cmbDepartment==|txtDepartment=Sales"
                                  << " Department = 'Sales'";
    QTest::newRow("department <>") << "Person"
                                   << "chkDepartment=1|cmbDepartment=<>|txtDepartment=Sales"
                                   << " Department <> 'Sales'";
    QTest::newRow("department Like") << "Person"
                                     << "chkDepartment=1|cmbDepartment=Like|txtDepartment=Sal"
                                     << " Department LIKE '%Sal%'";
    QTest::newRow("person company, state, city")
        << "Person"
        << "chkCompany=1|cmbCompany==|txtCompany=Acme|chkState=1|cmbState=Like|txtState=N|chkCity=1|"
           "cmbCity=<>|txtCity=Rome"
        << " Company ='Acme' AND State LIKE '%N%' AND City <>'Rome'";
    // A text made of blanks still applies; an empty text drops the criterion.
    QTest::newRow("text of blanks applies") << "Company"
                                            << "chkCity=1|cmbCity==|txtCity= "
                                            << " BillingCity =' '";
    QTest::newRow("empty text") << "Company"
                                << "chkCity=1|cmbCity==|txtCity="
                                << "";
    // The operator must match one of the offered items exactly, case included. An empty operator,
    // one not in the list, or one in lower case drops the criterion.
    QTest::newRow("empty operator") << "Company"
                                    << "chkCity=1|cmbCity=|txtCity=York"
                                    << "";
    QTest::newRow("typed operator") << "Company"
                                    << "chkCity=1|cmbCity=>=|txtCity=York"
                                    << "";
    QTest::newRow("operator in other case") << "Company"
                                            << "chkCity=1|cmbCity=like|txtCity=York"
                                            << "";
    QTest::newRow("text unchecked") << "Company"
                                    << "chkCity=0|cmbCity==|txtCity=York"
                                    << "";

    // Number criteria: the number, never the typed text.
    QTest::newRow("cost > 10") << "Material"
                               << "chkCost=1|cmbCost=>|txtCost=10"
                               << " Cost >10";
    QTest::newRow("cost canonical") << "Material"
                                    << "chkCost=1|cmbCost==|txtCost= 12.50 "
                                    << " Cost =12.5";
    QTest::newRow("cost exponent") << "Material"
                                   << "chkCost=1|cmbCost=<|txtCost=1e3"
                                   << " Cost <1000";
    QTest::newRow("cost negative") << "Material"
                                   << "chkCost=1|cmbCost=<>|txtCost=-2"
                                   << " Cost <>-2";
    // A text that isn't a number drops only its own criterion. On hand reads SumQuantity, with a
    // null counted as 0.
    QTest::newRow("cost not a number, on hand <")
        << "Material"
        << "chkCost=1|cmbCost=>|txtCost=abc|chkOnhand=1|cmbOnhand=<|txtOnhand=5"
        << " iif(isnull(SumQuantity),0,SumQuantity) <5";
    // A number followed by more text is not a number, so nothing is added.
    QTest::newRow("cost with SQL") << "Material"
                                   << "chkCost=1|cmbCost=>|txtCost=1 or 1=1"
                                   << "";
    QTest::newRow("cost typed operator") << "Material"
                                         << "chkCost=1|cmbCost=>=|txtCost=3"
                                         << "";
    QTest::newRow("cost text operator") << "Material"
                                        << "chkCost=1|cmbCost=Like|txtCost=3"
                                        << "";
    // The criteria that apply are joined by AND, in the order the dialog shows them.
    QTest::newRow("all item criteria")
        << "Material"
        << "chkName=1|txtNameFrom=A|txtName=C|chkVendor=1|cmbVendor==|txtVendor=Acme|chkCost=1|cmbCost=>|"
           "txtCost=0.5|"
           "chkOnhand=1|cmbOnhand=<>|txtOnhand=0"
        << " MaterialName  Between 'A' AND 'C' AND CompanyName ='Acme' AND Cost >0.5 AND "
           "iif(isnull(SumQuantity),0,SumQuantity) <>0";
}

void TestFilters::conditions()
{
    QFETCH(QString, kind);
    QFETCH(QString, fields);
    QFETCH(QString, condition);

    FilterFields values = FieldsOf(fields);
    // FilterCondition takes the fields by reference and can change them, so a local copy is
    // passed.
    QCOMPARE(FilterCondition(DefinitionOf(kind), values), condition);
}

void TestFilters::openUpperBoundIsWrittenIntoTheFields()
{
    FilterFields fields = FieldsOf("chkName=1|txtNameFrom=A|txtName= ");
    // A range that applies with a blank upper bound gets kOpenUpperBound written back into the
    // fields.
    FilterCondition(CompanyFilterDefinition(), fields);
    QCOMPARE(fields.value("txtName"), kOpenUpperBound);

    // A range that does not apply keeps its blank bound.
    fields = FieldsOf("chkName=0|txtNameFrom=A|txtName=");
    FilterCondition(CompanyFilterDefinition(), fields);
    QCOMPARE(fields.value("txtName"), QString());
}

void TestFilters::conditionsRunOnTheSchema_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("names");

    // 300 copies of one accented letter test long, non-ASCII text; no company matches it.
    const QString longText(300, QChar(u'é'));
    // Joe's lies between J and Joe's, and its city, London, contains "don".
    QTest::newRow("company names with apostrophes")
        << "Company"
        << "chkName=1|txtNameFrom=J|txtName=Joe's|chkCity=1|cmbCity=Like|txtCity=don" << QStringList{"Joe's"};
    // The % and _ typed into the text go into the Like pattern, and both companies match. Acme's
    // state is 'Zürich ' with a trailing blank, and it still passes <> 'Zürich'.
    QTest::newRow("company wildcards and unicode")
        << "Company"
        << "chkCountry=1|cmbCountry=Like|txtCountry=%_|chkState=1|cmbState=<>|txtState=Zürich"
        << QStringList{"Acme", "Joe's"};
    QTest::newRow("company 300 characters") << "Company"
                                            << "chkCity=1|cmbCity==|txtCity=" + longText << QStringList{};
    // Hammer passes every criterion. Its name sorts after the quoted text "' or ''='" and the
    // upper bound is open. Its vendor, Joe's, contains an apostrophe. Its cost, 3, is above 2.5,
    // and its on hand, 4, is not −100. Saw fails because its cost is 2.
    QTest::newRow("items, every criterion")
        << "Material"
        << "chkName=1|txtNameFrom=' or "
           "''='|txtName=|chkVendor=1|cmbVendor=Like|txtVendor='|chkCost=1|cmbCost=>|"
           "txtCost=2.5|chkOnhand=1|cmbOnhand=<>|txtOnhand=-1e2"
        << QStringList{"Hammer"};
    // Saw has never been received: its on hand counts as 0.
    QTest::newRow("on hand below 5 includes the never received")
        << "Material"
        << "chkOnhand=1|cmbOnhand=<|txtOnhand=5" << QStringList{"Hammer", "Saw"};
    QTest::newRow("on hand 0 is the never received")
        << "Material"
        << "chkOnhand=1|cmbOnhand==|txtOnhand=0" << QStringList{"Saw"};
    // Hammer has exactly 4 on hand, so only Saw remains.
    QTest::newRow("on hand not 4 includes the never received")
        << "Material"
        << "chkOnhand=1|cmbOnhand=<>|txtOnhand=4" << QStringList{"Saw"};
    QTest::newRow("on hand above 0 leaves out the never received")
        << "Material"
        << "chkOnhand=1|cmbOnhand=>|txtOnhand=0" << QStringList{"Hammer"};
    // An item without a minimum or order quantity passes no test of it.
    QTest::newRow("minimum above 2") << "Material"
                                     << "chkMinimum=1|cmbMinimum=>|txtMinimum=2" << QStringList{"Hammer"};
    // Hammer's order quantity is null and fails < 100; Saw's 12 passes.
    QTest::newRow("order quantity below 100")
        << "Material"
        << "chkOrderQuantity=1|cmbOrderQuantity=<|txtOrderQuantity=100" << QStringList{"Saw"};
    // >= is not among the number operators, so the minimum criterion is dropped. Only on hand < 4
    // applies, which Saw meets with 0 and Hammer misses with 4.
    QTest::newRow("minimum and on hand")
        << "Material"
        << "chkMinimum=1|cmbMinimum=>=|txtMinimum=1|chkOnhand=1|cmbOnhand=<|txtOnhand=4" << QStringList{"Saw"};
    // O'Brien passes every criterion. Sales is not x'y, the last name runs from O' upward, and the
    // company is Joe's. The state '%' matches Like '%%%', and Dublin is not a double quote.
    QTest::newRow("persons, every criterion")
        << "Person"
        << "chkDepartment=1|cmbDepartment=<>|txtDepartment=x'y|chkLastName=1|txtLastNameFrom=O'|txtLastName=|"
           "chkCompany=1|cmbCompany==|txtCompany=Joe's|chkState=1|cmbState=Like|txtState=%|chkCity=1|cmbCity="
           "<>|"
           "txtCity=\""
        << QStringList{"O'Brien"};
}

void TestFilters::conditionsRunOnTheSchema()
{
    QFETCH(QString, kind);
    QFETCH(QString, fields);
    QFETCH(QStringList, names);

    // Each row starts from a fresh copy of the template database.
    UseTemplateDatabase(m_logins);
    const QStringList statements{
        "insert into Company (PKey,CompanyName,FullName,BillingCity,BillingCountry,BillingState) values "
        "(1,'Joe''s','Joe''s','London','UK','Kent')",
        "insert into Company (PKey,CompanyName,FullName,BillingCity,BillingCountry,BillingState) values "
        "(2,'Acme','Acme','Paris','F%_R','Zürich ')",
        "insert into Material (PKey,MaterialName,Cost,Vendor) values (1,'Hammer',3,1)",
        "insert into Material (PKey,MaterialName,Cost,Vendor) values (2,'Saw',2,1)",
        "insert into MaterialAction (MaterialKey,TypeAct,Quantity) values (1,0,4)",
        "insert into ItemMinimum (MatKey,Minimum,OrderQuantity) values (1,5,null), (2,1,12)",
        "insert into Person (PKey,LastName,CompanyKey,Department,City,State) values "
        "(1,'O''Brien',1,'Sales','Dublin','%')"};
    for (const QString &statement : statements)
        QVERIFY2(ExecuteStatement(statement), qPrintable(statement));

    FilterFields values = FieldsOf(fields);
    const QString condition = FilterCondition(DefinitionOf(kind), values);
    // Every row must build a condition to run.
    QVERIFY(!condition.isEmpty());
    ColumnTable table;
    LoadColumnTable(kind, table);
    const QString nameField = kind == "Company"    ? "FullName"
                              : kind == "Material" ? "MaterialName"
                                                   : "LastName";
    const QString base = kind == "Company"    ? QueryStringCompany(table).query
                         : kind == "Material" ? QueryStringMaterial(table).query
                                              : QueryStringPerson(table).query;

    RecordSet records;
    // The condition is appended to the kind's list query for category 0, so the database itself
    // must accept the SQL.
    OpenQuery(records, base + " where Categories=0 AND " + condition);
    QVERIFY2(records.isOpen(), qPrintable(CurrentConnectionErrors().join('\n') + "\n" + condition));
    // A failing query would ask for a login, and none may happen.
    QCOMPARE(m_logins, 0);
    QStringList found;
    RecordSet named;
    // The names come from the kind's List view, sorted, and the list query must return the same
    // number of rows.
    OpenQuery(named, "select " + nameField + " from " + kind + "List where Categories=0 AND " + condition +
                         " order by " + nameField);
    QVERIFY(named.isOpen());
    for (int row = 0; row < named.recordCount(); ++row)
        found << named.valueAt(row, 0).toString();
    QCOMPARE(found, names);
    QCOMPARE(records.recordCount(), names.size());
}

void TestFilters::dialogs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("checkCaptions");
    QTest::addColumn<QStringList>("operatorBoxes");
    QTest::addColumn<QList<QStringList>>("operators");
    QTest::addColumn<QString>("firstTextBox");

    QTest::newRow("companies") << "Company"
                               << "Company Filter"
                               << QStringList{"Company Name: from", "Country:", "State:", "City:"}
                               << QStringList{"cmbCountry", "cmbState", "cmbCity"}
                               << QList<QStringList>{kTextOperators, kTextOperators, kTextOperators}
                               << "txtNameFrom";
    QTest::newRow("items") << "Material"
                           << "Material Filter"
                           << QStringList{"Material Name: from", "Vendor:", "Cost:", "On hand:", "Minimum:",
                                          "Order quantity:"}
                           << QStringList{"cmbVendor", "cmbCost", "cmbOnhand", "cmbMinimum", "cmbOrderQuantity"}
                           << QList<QStringList>{kTextOperators, kNumberOperators, kNumberOperators,
                                                 kNumberOperators, kNumberOperators}
                           << "txtNameFrom";
    QTest::newRow("persons") << "Person"
                             << "Person Filter"
                             << QStringList{"Department:", "Last Name: from", "Company:", "State:", "City:"}
                             << QStringList{"cmbDepartment", "cmbCompany", "cmbState", "cmbCity"}
                             << QList<QStringList>{kTextOperators, kTextOperators, kTextOperators,
                                                   kTextOperators}
                             << "txtDepartment";
}

void TestFilters::dialogs()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, checkCaptions);
    QFETCH(QStringList, operatorBoxes);
    QFETCH(QList<QStringList>, operators);
    QFETCH(QString, firstTextBox);

    // The first criterion switched on, so that its text box can keep the focus.
    WriteSettings("Filter" + kind, "chkName=1|chkDepartment=1");
    const auto dialog = Shown(kind);
    // The object name, pbCurrent_Form and the settings section all read "Filter" followed by the
    // kind.
    QCOMPARE(dialog->objectName(), "Filter" + kind);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->pbCurrent_Form, "Filter" + kind);
    QCOMPARE(CheckCaptions(*dialog), checkCaptions);
    for (qsizetype box = 0; box < operatorBoxes.size(); ++box) {
        auto *operatorBox = Control<QComboBox>(*dialog, operatorBoxes.at(box));
        // Operator boxes are editable, so operators outside the list can be typed.
        QVERIFY(operatorBox && operatorBox->isEditable());
        QCOMPARE(Items(operatorBox), operators.at(box));
    }
    // Every settings key is a control of the dialog.
    for (const QString &key : dialog->definition().keys)
        QVERIFY2(dialog->findChild<QWidget *>(key), qPrintable(key));
    // OK is the default button, so Return in a text box accepts the dialog, which
    // okStoresAndBuilds relies on.
    QVERIFY(Control<QPushButton>(*dialog, "cmdOK")->isDefault());
    // Opens with the focus in its first text box.
    QCOMPARE(dialog->focusWidget(), Control<QLineEdit>(*dialog, firstTextBox));
}

void TestFilters::loadFillsFieldsAndEnabledState()
{
    WriteSettings("FilterMaterial", "chkName=0|txtNameFrom=A|txtName=K|chkVendor=1|cmbVendor=Like|"
                                    "txtVendor=Joe's|chkCost=1|cmbCost=>=|txtCost=4");
    FilterMaterial dialog;
    QCOMPARE(dialog.pbCurrent_Form, QStringLiteral("FilterMaterial"));
    // Loading the settings on construction does not switch the filter on.
    QVERIFY(!dialog.pbFilterIni);
    // Keys absent from the settings come back as 0 for check boxes and as empty for every other
    // field.
    QCOMPARE(dialog.fields(), FieldsOf("chkName=0|txtNameFrom=A|txtName=K|chkVendor=1|cmbVendor=Like|"
                                       "txtVendor=Joe's|chkCost=1|cmbCost=>=|txtCost=4|chkOnhand=0|"
                                       "cmbOnhand=|txtOnhand=|chkMinimum=0|cmbMinimum=|txtMinimum=|"
                                       "chkOrderQuantity=0|cmbOrderQuantity=|txtOrderQuantity="));
    // A stored operator outside the list, such as >=, is still shown as the box's text.
    QCOMPARE(Control<QComboBox>(dialog, "cmbCost")->currentText(), QStringLiteral(">="));
    QCOMPARE(Control<QComboBox>(dialog, "cmbOnhand")->currentIndex(), -1);

    // Boxes of an unticked criterion are disabled and tinted (192,192,255); those of a ticked one
    // are enabled and white.
    for (const char *name : {"txtNameFrom", "txtName", "cmbOnhand", "txtOnhand"}) {
        auto *field = Control<QWidget>(dialog, name);
        QVERIFY2(!field->isEnabled(), name);
        QCOMPARE(field->palette().color(QPalette::Base), QColor(192, 192, 255));
    }
    for (const char *name : {"cmbVendor", "txtVendor", "cmbCost", "txtCost"}) {
        auto *field = Control<QWidget>(dialog, name);
        QVERIFY2(field->isEnabled(), name);
        QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
    }
}

void TestFilters::checkBoxEnablesItsFields()
{
    const auto dialog = Shown("Person");
    auto *check = Control<QCheckBox>(*dialog, "chkLastName");
    // The box is toggled with a mouse click rather than setChecked, so the dialog reacts as it
    // does to the user.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    QVERIFY(check->isChecked());
    for (const char *name : {"txtLastNameFrom", "txtLastName"}) {
        QVERIFY(Control<QLineEdit>(*dialog, name)->isEnabled());
        QCOMPARE(Control<QLineEdit>(*dialog, name)->palette().color(QPalette::Base), QColor(Qt::white));
    }
    // Only the ticked criterion's boxes change; the company boxes stay disabled.
    QVERIFY(!Control<QComboBox>(*dialog, "cmbCompany")->isEnabled());

    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    QVERIFY(!Control<QLineEdit>(*dialog, "txtLastName")->isEnabled());
    QCOMPARE(Control<QLineEdit>(*dialog, "txtLastName")->palette().color(QPalette::Base),
             QColor(192, 192, 255));
}

void TestFilters::okStoresAndBuilds()
{
    const auto dialog = Shown("Company");
    // The state operator ! is not offered, so the state criterion is stored but left out of the
    // condition.
    Fill(*dialog, "chkName=1|txtNameFrom=A|chkCity=1|cmbCity=Like|txtCity=New York|chkState=1|cmbState=!|"
                  "txtState=NY");
    // Return in a text box triggers the default OK button.
    QTest::keyClick(Control<QLineEdit>(*dialog, "txtCity"), Qt::Key_Return);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->pbFilterIni);
    QCOMPARE(dialog->pbFilter_String,
             QStringLiteral(" FullName  Between 'A' AND 'ZZZZZZZZZZZZZZ' AND BillingCity LIKE '%New York%'"));
    // The dialog's own txtName now shows the open bound, yet the value stored below stays blank.
    QCOMPARE(Control<QLineEdit>(*dialog, "txtName")->text(), kOpenUpperBound);

    // Values are stored in the order of the definition's keys, followed by FilterStatus On.
    const QStringList expected{"1", "A", "", "0", "", "", "1", "NY", "!", "1", "New York", "Like", "On"};
    QStringList stored;
    for (const QString &key : CompanyFilterDefinition().keys + QStringList{"FilterStatus"})
        stored << Setting("FilterCompany", key);
    QCOMPARE(stored, expected);

    // The next showing loads what OK stored.
    FilterCompany again;
    // A new dialog reads back exactly the fields that were stored.
    QCOMPARE(again.fields(),
             FieldsOf("chkName=1|txtNameFrom=A|txtName=|chkCountry=0|cmbCountry=|txtCountry=|"
                      "chkState=1|txtState=NY|cmbState=!|chkCity=1|txtCity=New York|cmbCity=Like"));
}

void TestFilters::cancelSwitchesTheFilterOff_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

void TestFilters::cancelSwitchesTheFilterOff()
{
    QFETCH(bool, escape);
    const auto dialog = Shown("Material");
    Fill(*dialog, "chkCost=1|cmbCost=>|txtCost=3");
    // The first OK stores cost > 3 and switches the filter on.
    Control<QPushButton>(*dialog, "cmdOK")->click();
    QCOMPARE(dialog->pbFilter_String, QStringLiteral(" Cost >3"));

    dialog->show();
    // The changed cost of 9 is then abandoned through Cancel or Esc.
    Fill(*dialog, "txtCost=9");
    if (escape)
        QTest::keyClick(Control<QLineEdit>(*dialog, "txtCost"), Qt::Key_Escape);
    else
        QTest::mouseClick(Control<QPushButton>(*dialog, "cmdCancel"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->pbFilterIni);
    QVERIFY(dialog->pbFilter_String.isEmpty());
    // Cancel writes FilterStatus Off but leaves the stored fields alone. txtCost is still 3, and
    // no stored condition remains.
    QCOMPARE(Setting("FilterMaterial", "FilterStatus"), QStringLiteral("Off"));
    QCOMPARE(Setting("FilterMaterial", "txtCost"), QStringLiteral("3"));
    QCOMPARE(StoredFilterCondition("Material"), QString());
}

void TestFilters::closeBoxChangesNothing()
{
    const auto dialog = Shown("Person");
    Fill(*dialog, "chkCity=1|cmbCity==|txtCity=Rome");
    Control<QPushButton>(*dialog, "cmdOK")->click();
    const QByteArray settings = Read("stocklan.ini");

    dialog->show();
    Fill(*dialog, "txtCity=Milan|chkState=1|cmbState==|txtState=X");
    // close() hides the dialog without going through OK or Cancel.
    dialog->close();

    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->pbFilterIni);
    QCOMPARE(dialog->pbFilter_String, QStringLiteral(" City ='Rome'"));
    // The settings file is byte for byte what OK wrote, and the filter stays on with its earlier
    // condition.
    QCOMPARE(Read("stocklan.ini"), settings);

    // Shown again, it offers the stored fields, not the abandoned ones.
    dialog->show();
    // Shown again, the dialog reloads the stored fields and drops the abandoned edits.
    QCOMPARE(Control<QLineEdit>(*dialog, "txtCity")->text(), QStringLiteral("Rome"));
    QVERIFY(!Control<QCheckBox>(*dialog, "chkState")->isChecked());
}

void TestFilters::storedFilterIsAppliedSilently_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("condition");

    QTest::newRow("on") << "Company"
                        << "FilterStatus=On|chkCountry=1|cmbCountry=<>|txtCountry=UK"
                        << " BillingCountry <>'UK'";
    // With Off, or with no FilterStatus at all, there is no condition even when fields would
    // apply.
    QTest::newRow("off") << "Company"
                         << "FilterStatus=Off|chkCountry=1|cmbCountry=<>|txtCountry=UK"
                         << "";
    QTest::newRow("no status") << "Person"
                               << "chkCity=1|cmbCity==|txtCity=Rome"
                               << "";
    // On with no criterion that applies gives an empty condition.
    QTest::newRow("on, nothing applies") << "Material"
                                         << "FilterStatus=On|chkCost=1|cmbCost=>|txtCost=x"
                                         << "";
    // The hand-typed 07.0 is read as the number 7.
    QTest::newRow("on, typed by hand") << "Material"
                                       << "FilterStatus=On|chkOnhand=1|cmbOnhand=<|txtOnhand=07.0"
                                       << " iif(isnull(SumQuantity),0,SumQuantity) <7";
    // A missing upper bound becomes the open bound in the condition.
    QTest::newRow("on, open upper bound") << "Person"
                                          << "FilterStatus=On|chkLastName=1|txtLastNameFrom=K"
                                          << " LastName  Between 'K' AND 'ZZZZZZZZZZZZZZ'";
    // The User kind gets no condition, even with the status On.
    QTest::newRow("users have none") << "User"
                                     << "FilterStatus=On"
                                     << "";
}

void TestFilters::storedFilterIsAppliedSilently()
{
    QFETCH(QString, kind);
    QFETCH(QString, settings);
    QFETCH(QString, condition);

    WriteSettings("Filter" + kind, settings);
    ScriptedPrompts prompts;
    // ScriptedPrompts records any modal dialog or message, and none may appear while the stored
    // condition is built.
    QCOMPARE(StoredFilterCondition(kind), condition);
    QVERIFY(prompts.modalDialogs().isEmpty());
    QVERIFY(prompts.messages().isEmpty());
    // The silent OK stores the fields again, with the blank upper bound kept.
    if (!condition.isEmpty()) {
        QCOMPARE(Setting("Filter" + kind, "FilterStatus"), QStringLiteral("On"));
        // The open upper bound used in the condition is not stored, so txtLastName stays empty.
        if (kind == "Person")
            QCOMPARE(Setting("FilterPerson", "txtLastName"), QString());
    }
}

QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
