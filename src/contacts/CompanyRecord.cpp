/*
 * Holds one Company row, either read by key or added as a new row, and converts between that row
 * and the editor's CompanyValues. problem checks values before a save and returns a message plus
 * the name of the widget to point at. write copies every field into the row. save and saveNew
 * commit the row and, for a new one, find its key again through a temporary tag written to
 * UserRecord. open has to run first, since every other method works on the row it opens.
 */
#include "contacts/CompanyRecord.h"

#include "contacts/CompanyQueries.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordFunctions.h"
#include "data/Values.h"

namespace {

QString Text(const QVariant &value)
{
    return ValueText(value);
}

// Null fields pass through ValueOrZero before conversion, so missing keys and flags come out as
// numbers.
qint32 Number(const QVariant &value)
{
    return ToLong(ValueOrZero(value));
}

} // namespace

// These are the plain text columns that values and write copy one to one between the row and
// values.texts. A column added here is both read and written.
const QStringList &CompanyTextColumns()
{
    static const QStringList columns{QStringLiteral("BillingAddress1"),
                                     QStringLiteral("BillingAddress2"),
                                     QStringLiteral("BillingAddress3"),
                                     QStringLiteral("BillingAddress4"),
                                     QStringLiteral("BillingCity"),
                                     QStringLiteral("BillingState"),
                                     QStringLiteral("BillingPostalCode"),
                                     QStringLiteral("BillingCountry"),
                                     QStringLiteral("ShippAddress1"),
                                     QStringLiteral("ShippAddress2"),
                                     QStringLiteral("ShippAddress3"),
                                     QStringLiteral("ShippAddress4"),
                                     QStringLiteral("ShippCity"),
                                     QStringLiteral("ShippState"),
                                     QStringLiteral("ShippPostalCode"),
                                     QStringLiteral("ShippCountry"),
                                     QStringLiteral("Phone1"),
                                     QStringLiteral("Phone2"),
                                     QStringLiteral("Fax"),
                                     QStringLiteral("Email"),
                                     QStringLiteral("Webpage"),
                                     QStringLiteral("ResaleNumber"),
                                     QStringLiteral("PaymentTerm"),
                                     QStringLiteral("AccountNumber"),
                                     QStringLiteral("Bank"),
                                     QStringLiteral("Comments"),
                                     QStringLiteral("Contact"),
                                     QStringLiteral("AltContact")};
    return columns;
}

void CompanyRecord::open(qint32 companyKey, qint32 category, qint32 type)
{
    // For a new company the query still runs with key 0 or less; it serves to open the record set
    // that addNew adds to.
    OpenCompanyRow(m_row, companyKey);
    if (!m_row.isOpen())
        throw DataError(QStringLiteral("The company could not be read."));
    // Negative keys are treated as new, the same as 0.
    m_key = companyKey > 0 ? companyKey : 0;
    if (m_key == 0) {
        m_row.addNew();
        // A new row starts with the caller's category and type and is marked active.
        m_row.setValue(QStringLiteral("Categories"), category);
        m_row.setValue(QStringLiteral("CType"), type);
        m_row.setValue(QStringLiteral("InActive"), 0);
    } else if (m_row.eof()) {
        throw DataError(QStringLiteral("The company no longer exists: it may have been deleted meanwhile."));
    }
}

CompanyValues CompanyRecord::values()
{
    CompanyValues values;
    values.name = Text(m_row.value(QStringLiteral("CompanyName")));
    for (const QString &column : CompanyTextColumns())
        values.texts.insert(column, Text(m_row.value(column)));
    values.creditLimit = ValueText(m_row.value(QStringLiteral("CreditLimit")), true);
    values.contactKey = Number(m_row.value(QStringLiteral("ContactKey")));
    values.altContactKey = Number(m_row.value(QStringLiteral("AltContactKey")));
    values.category = Number(m_row.value(QStringLiteral("Categories")));
    values.type = Number(m_row.value(QStringLiteral("CType")));
    values.inActive = Number(m_row.value(QStringLiteral("InActive")));
    values.parentKey = Number(m_row.value(QStringLiteral("Parent")));
    // Only a positive parent key ticks the parent box. If that parent no longer exists, the name
    // shows empty, and because write keeps Parent only when the name is not blank, saving then
    // stores 0.
    if (values.parentKey > 0) {
        values.parentTicked = true;
        values.parentName = CompanyDisplayName(values.parentKey).value_or(QString());
    }
    return values;
}

// Checks run in order and return the first problem found, so the cheap length checks come before
// any database lookup. An empty CompanyProblem means the values can be saved.
CompanyProblem CompanyRecord::problem(const CompanyValues &values) const
{
    const QString nameBox = QStringLiteral("txtCompanyName");
    if (values.name.trimmed().isEmpty())
        return {kCompanyNameEmpty, nameBox};
    if (values.name.size() > kCompanyNameMaxLength)
        return {
            QStringLiteral("Company Name is %1 characters long; it can hold at most %2. Shorten it and save "
                           "again.")
                .arg(values.name.size())
                .arg(kCompanyNameMaxLength),
            nameBox};
    const QString fax = values.texts.value(QStringLiteral("Fax"));
    if (fax.size() > kFaxMaxLength)
        return {
            QStringLiteral("FAX is %1 characters long; it can hold at most %2. Shorten it and save again.")
                .arg(fax.size())
                .arg(kFaxMaxLength),
            QStringLiteral("txtFax")};
    // For an existing company, a row deleted while the editor was open blocks the save.
    if (!isNew() && !CompanyDisplayName(m_key))
        return {QStringLiteral("This company no longer exists: it was deleted while the editor was open. The "
                               "changes cannot be saved."),
                nameBox};
    // The parent is checked only when write would store it: box ticked, name not blank, and a
    // positive key.
    if (values.parentTicked && !values.parentName.trimmed().isEmpty() && values.parentKey > 0) {
        const QString parentButton = QStringLiteral("cmdParent");
        if (!CompanyDisplayName(values.parentKey))
            return {QStringLiteral("The parent company no longer exists. Choose another parent company or "
                                   "untick \"Parent Company\"."),
                    parentButton};
        // For a new company m_key is 0, so this check returns false at once; a new row has no
        // children yet.
        if (IsCompanyOrDescendant(values.parentKey, m_key))
            return {QStringLiteral("A company cannot be its own parent company nor belong to one of its own "
                                   "member companies. Choose another parent company."),
                    parentButton};
    }
    return {};
}

QString CompanyRecord::FullnameOf(const CompanyValues &values)
{
    // For example, parent name "North" and name "Depot" give "North:Depot"; an unticked box or a
    // blank parent name gives "Depot" alone.
    if (values.parentTicked && !values.parentName.trimmed().isEmpty())
        return values.parentName + QLatin1Char(':') + values.name;
    return values.name;
}

// Writes every field; a new row gets a fresh creation tag, which is returned
// (0 for an existing row).
qint32 CompanyRecord::write(const CompanyValues &values)
{
    m_row.setValue(QStringLiteral("CompanyName"), values.name);
    const bool withParent = values.parentTicked && !values.parentName.trimmed().isEmpty();
    m_row.setValue(QStringLiteral("FullName"), FullnameOf(values));
    // An unticked box or a blank parent name stores 0, even if a parent key had been chosen.
    m_row.setValue(QStringLiteral("Parent"), withParent ? values.parentKey : 0);
    for (const QString &column : CompanyTextColumns())
        m_row.setValue(column, values.texts.value(column));
    m_row.setValue(QStringLiteral("CreditLimit"), ToDouble(values.creditLimit));
    m_row.setValue(QStringLiteral("ContactKey"), values.contactKey);
    m_row.setValue(QStringLiteral("AltContactKey"), values.altContactKey);
    m_row.setValue(QStringLiteral("Categories"), values.category);
    m_row.setValue(QStringLiteral("CType"), values.type);
    m_row.setValue(QStringLiteral("InActive"), values.inActive);
    if (!isNew())
        return 0;
    // The tag is the only handle this code has for finding the new row's key after the save.
    const qint32 tag = MakeRecordTag();
    m_row.setValue(QStringLiteral("UserRecord"), tag);
    return tag;
}

void CompanyRecord::save(const CompanyValues &values)
{
    const qint32 tag = write(values);
    // The row has to be committed before the tag can be looked up in the table.
    SaveChanges(m_row);
    if (tag == 0)
        return;
    // TakeCompanyTag also clears the tag and saves again, so the stored row ends with UserRecord
    // 0.
    m_key = TakeCompanyTag(tag);
}

void CompanyRecord::saveNew(const CompanyValues &values, qint32 ownerKey)
{
    const qint32 tag = write(values);
    SaveChanges(m_row);
    if (tag == 0)
        return;
    // Unlike save, this leaves the tag in place while the key is found.
    m_key = CompanyKeyOfTag(tag);
    // The owner key is set only in the open row and is not saved here. If the tag is not found,
    // m_key stays 0.
    if (m_key > 0)
        m_row.setValue(QStringLiteral("UserRecord"), ownerKey);
}
