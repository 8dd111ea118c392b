/*
 * Turns the filter dialogs' fields into SQL condition text and stores those fields in the settings
 * file. The company, material and person definitions are each built once into a function-local
 * static. They are assembled from Range and Criterion, which derive every control and settings key
 * from one base name; FilterDefinitionOfKind picks a definition by its section. FilterCondition
 * walks a definition's criteria in order and asks CriterionFragment for each piece.
 * CriterionFragment dispatches to RangeFragment, TextFragment or NumberFragment, and
 * FilterCondition joins the non-empty pieces with " AND". Every write of fields or status bumps
 * one shared counter, which FilterWriteCount reports.
 */
#include "FilterConditions.h"

#include "ListQueries.h"
#include "data/ItemMinimum.h"
#include "data/Values.h"
#include "settings/SettingsFile.h"

#include <QLocale>

namespace {

// Stored in the same section as the fields but kept out of the definitions' key lists; it is read
// and written separately.
const QString kStatusKey = QStringLiteral("FilterStatus");
// The operators a dialog offers, in display order. NumberFragment rejects any operator missing
// from kNumberOperators, so this list also decides which operators can reach the SQL.
const QStringList kTextOperators = {QStringLiteral("Like"), QStringLiteral("="), QStringLiteral("<>")};
const QStringList kNumberOperators = {QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<>"),
                                      QStringLiteral("<")};

// From the base name "Name" this makes chkName, txtNameFrom (lower bound) and txtName (upper
// bound). The operator key and the operator list stay empty.
FilterCriterion Range(const QString &caption, const QString &name, const QString &column)
{
    FilterCriterion criterion;
    criterion.kind = CriterionKind::NameRange;
    criterion.caption = caption;
    criterion.checkKey = QStringLiteral("chk") + name;
    criterion.fromKey = QStringLiteral("txt") + name + QStringLiteral("From");
    criterion.textKey = QStringLiteral("txt") + name;
    criterion.column = column;
    return criterion;
}

// From "Country" this makes chkCountry, cmbCountry and txtCountry. Number criteria get the number
// operators; every other kind gets the text operators.
FilterCriterion Criterion(CriterionKind kind, const QString &caption, const QString &name,
                          const QString &column)
{
    FilterCriterion criterion;
    criterion.kind = kind;
    criterion.caption = caption;
    criterion.checkKey = QStringLiteral("chk") + name;
    criterion.operatorKey = QStringLiteral("cmb") + name;
    criterion.textKey = QStringLiteral("txt") + name;
    criterion.column = column;
    criterion.operators = kind == CriterionKind::Number ? kNumberOperators : kTextOperators;
    return criterion;
}

// Splits on single blanks, so the key lists below must keep exactly one blank between keys.
QStringList Words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

// Without a lower bound the range does not apply. A blank upper bound is replaced in the caller's
// fields, so a later WriteFilterFields stores kOpenUpperBound. For example, from "Smith" with a
// blank upper bound gives " FullName  Between 'Smith' AND 'ZZZZZZZZZZZZZZ'".
QString RangeFragment(const FilterCriterion &criterion, FilterFields &fields)
{
    const QString from = fields.value(criterion.fromKey);
    if (from.isEmpty())
        return {};
    // Only the upper bound is trimmed before the test: an upper bound of blanks counts as empty,
    // while the lower bound is taken as it stands.
    if (fields.value(criterion.textKey).trimmed().isEmpty())
        fields[criterion.textKey] = kOpenUpperBound;
    return QStringLiteral(" ") + criterion.column + QStringLiteral("  Between '") + QuoteSql(from) +
           QStringLiteral("' AND '") + QuoteSql(fields.value(criterion.textKey)) + QStringLiteral("'");
}

// Like wraps the value in % on both sides, so it matches anywhere in the column. With Like and
// O'Hara the result is " BillingCity LIKE '%O''Hara%'".
QString TextFragment(const FilterCriterion &criterion, const QString &op, const QString &text)
{
    const QString value = QuoteSql(text);
    // Only the person filter's Department sets this. It gives "= 'Sales'" where the others give
    // "='Sales'"; Like has no such variant.
    const QString blank = criterion.blankAfterOperator ? QStringLiteral(" ") : QString();
    const QString head = QStringLiteral(" ") + criterion.column;
    if (op == QLatin1String("="))
        return head + QStringLiteral(" =") + blank + QStringLiteral("'") + value + QStringLiteral("'");
    if (op == QLatin1String("Like"))
        return head + QStringLiteral(" LIKE '%") + value + QStringLiteral("%'");
    if (op == QLatin1String("<>"))
        return head + QStringLiteral(" <>") + blank + QStringLiteral("'") + value + QStringLiteral("'");
    // An operator outside the three gives no fragment, so the criterion is dropped from the
    // condition.
    return {};
}

QString NumberFragment(const FilterCriterion &criterion, const QString &op, const QString &text)
{
    // The operator goes into the SQL unquoted, so it must be one of the offered number operators.
    // Text that is not numeric drops the criterion.
    if (!kNumberOperators.contains(op) || !IsNumeric(text))
        return {};
    // Only the number itself reaches the SQL, in the form SQL reads.
    const QString number = QString::number(ToDouble(text), 'g', QLocale::FloatingPointShortest);
    const QString column = criterion.nullIsZero
                               ? QStringLiteral("iif(isnull(") + criterion.column + QStringLiteral("),0,") +
                                     criterion.column + QStringLiteral(")")
                               : criterion.column;
    // No blank separates operator and number: " Cost >12.5", or with nullIsZero "
    // iif(isnull(SumQuantity),0,SumQuantity) <5".
    return QStringLiteral(" ") + column + QStringLiteral(" ") + op + number;
}

} // namespace

const FilterDefinition &CompanyFilterDefinition()
{
    // Built once, on the first call, by the immediately invoked lambda.
    static const FilterDefinition definition = [] {
        FilterDefinition d;
        d.section = QStringLiteral("FilterCompany");
        d.caption = QStringLiteral("Company Filter");
        d.criteria << Range(QStringLiteral("Company Name: from"), QStringLiteral("Name"),
                            QStringLiteral("FullName"))
                   << Criterion(CriterionKind::Text, QStringLiteral("Country:"), QStringLiteral("Country"),
                                QStringLiteral("BillingCountry"))
                   << Criterion(CriterionKind::Text, QStringLiteral("State:"), QStringLiteral("State"),
                                QStringLiteral("BillingState"))
                   << Criterion(CriterionKind::Text, QStringLiteral("City:"), QStringLiteral("City"),
                                QStringLiteral("BillingCity"));
        // The key list is kept apart from the criteria and must name every key they use, because
        // ReadFilterFields loads only the keys listed here.
        d.keys =
            Words("chkName txtNameFrom txtName chkCountry cmbCountry txtCountry chkState txtState cmbState "
                  "chkCity txtCity cmbCity");
        return d;
    }();
    return definition;
}

const FilterDefinition &MaterialFilterDefinition()
{
    static const FilterDefinition definition = [] {
        FilterDefinition d;
        d.section = QStringLiteral("FilterMaterial");
        d.caption = QStringLiteral("Material Filter");
        // An item without movements has no on-hand figure: it has none in stock.
        FilterCriterion onHand = Criterion(CriterionKind::Number, QStringLiteral("On hand:"),
                                           QStringLiteral("Onhand"), QStringLiteral("SumQuantity"));
        onHand.nullIsZero = true;
        d.criteria << Range(QStringLiteral("Material Name: from"), QStringLiteral("Name"),
                            QStringLiteral("MaterialName"))
                   << Criterion(CriterionKind::Text, QStringLiteral("Vendor:"), QStringLiteral("Vendor"),
                                QStringLiteral("CompanyName"))
                   << Criterion(CriterionKind::Number, QStringLiteral("Cost:"), QStringLiteral("Cost"),
                                QStringLiteral("Cost"))
                   << onHand
                   // None set is no number: such items pass neither test.
                   << Criterion(CriterionKind::Number, QStringLiteral("Minimum:"), QStringLiteral("Minimum"),
                                ItemMinimumColumn(QStringLiteral("Minimum")))
                   << Criterion(CriterionKind::Number, QStringLiteral("Order quantity:"),
                                QStringLiteral("OrderQuantity"), ItemMinimumColumn(QStringLiteral("OrderQuantity")));
        d.keys = Words("chkName txtNameFrom txtName chkVendor cmbVendor txtVendor chkCost txtCost cmbCost "
                       "chkOnhand txtOnhand cmbOnhand chkMinimum txtMinimum cmbMinimum chkOrderQuantity "
                       "txtOrderQuantity cmbOrderQuantity");
        return d;
    }();
    return definition;
}

const FilterDefinition &PersonFilterDefinition()
{
    static const FilterDefinition definition = [] {
        FilterDefinition d;
        d.section = QStringLiteral("FilterPerson");
        d.caption = QStringLiteral("Person Filter");
        FilterCriterion department = Criterion(CriterionKind::Text, QStringLiteral("Department:"),
                                               QStringLiteral("Department"), QStringLiteral("Department"));
        // The only criterion with a blank after "=" and "<>".
        department.blankAfterOperator = true;
        d.criteria << department
                   << Range(QStringLiteral("Last Name: from"), QStringLiteral("LastName"),
                            QStringLiteral("LastName"))
                   << Criterion(CriterionKind::Text, QStringLiteral("Company:"), QStringLiteral("Company"),
                                QStringLiteral("Company"))
                   << Criterion(CriterionKind::Text, QStringLiteral("State:"), QStringLiteral("State"),
                                QStringLiteral("State"))
                   << Criterion(CriterionKind::Text, QStringLiteral("City:"), QStringLiteral("City"),
                                QStringLiteral("City"));
        d.keys = Words("chkDepartment cmbDepartment txtDepartment chkLastName txtLastNameFrom txtLastName "
                       "chkCompany cmbCompany txtCompany chkState txtState cmbState chkCity txtCity cmbCity");
        return d;
    }();
    return definition;
}

const FilterDefinition *FilterDefinitionOfKind(const QString &kind)
{
    for (const FilterDefinition *definition :
         {&CompanyFilterDefinition(), &MaterialFilterDefinition(), &PersonFilterDefinition()}) {
        // The comparison is case-sensitive: the kind "Company" matches the section
        // "FilterCompany".
        if (definition->section == QStringLiteral("Filter") + kind)
            return definition;
    }
    return nullptr;
}

QString CriterionFragment(const FilterCriterion &criterion, FilterFields &fields)
{
    // Only exactly "1" turns a criterion on. A missing key reads as empty and therefore counts as
    // unchecked.
    if (fields.value(criterion.checkKey) != QLatin1String("1"))
        return {};
    // A name range is handled first because it has no operator box.
    if (criterion.kind == CriterionKind::NameRange)
        return RangeFragment(criterion, fields);
    const QString op = fields.value(criterion.operatorKey);
    const QString text = fields.value(criterion.textKey);
    // Text and number criteria need both an operator and a text; if either is empty the criterion
    // is left out.
    if (op.isEmpty() || text.isEmpty())
        return {};
    if (criterion.kind == CriterionKind::Number)
        return NumberFragment(criterion, op, text);
    return TextFragment(criterion, op, text);
}

QString FilterCondition(const FilterDefinition &definition, FilterFields &fields)
{
    QString condition;
    for (const FilterCriterion &criterion : definition.criteria) {
        const QString fragment = CriterionFragment(criterion, fields);
        if (fragment.isEmpty())
            continue;
        // Each fragment brings its own leading blank, so joining gives " FullName  Between 'A' AND
        // 'C' AND BillingState ='NY'".
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND");
        condition += fragment;
    }
    return condition;
}

FilterFields ReadFilterFields(const FilterDefinition &definition, const QString &settingsFile)
{
    FilterFields fields;
    for (const QString &key : definition.keys) {
        // Check boxes default to "0", so a filter never saved starts with every criterion off.
        const QString fallback = key.startsWith(QLatin1String("chk")) ? QStringLiteral("0") : QString();
        fields.insert(key, ReadSetting(settingsFile, definition.section, key, fallback));
    }
    return fields;
}

namespace {

// A function-local counter shared by both writers. It counts calls, not keys, and only starts from
// zero when the program starts.
quint64 &FilterWrites()
{
    static quint64 writes = 0;
    return writes;
}

} // namespace

void WriteFilterFields(const FilterDefinition &definition, const FilterFields &fields,
                       const QString &settingsFile)
{
    // This call counts once here and once more inside WriteFilterStatus, so one save moves the
    // count by two. Readers compare the count only for change.
    ++FilterWrites();
    for (const QString &key : definition.keys)
        WriteSetting(settingsFile, definition.section, key, fields.value(key));
    // The status is written after the fields, so "On" appears only once all fields are stored.
    WriteFilterStatus(definition.section, true, settingsFile);
}

QString ReadFilterStatus(const QString &section, const QString &settingsFile)
{
    return ReadSetting(settingsFile, section, kStatusKey, QString());
}

void WriteFilterStatus(const QString &section, bool on, const QString &settingsFile)
{
    // The count moves after the write, so a reader that sees the new count will also find the new
    // status.
    WriteSetting(settingsFile, section, kStatusKey, on ? QStringLiteral("On") : QStringLiteral("Off"));
    ++FilterWrites();
}

quint64 FilterWriteCount()
{
    return FilterWrites();
}
