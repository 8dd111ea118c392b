/*
 * Looks a name up in one table and, when asked, adds a row for it and reads the new key back. Each
 * public function supplies three statement texts and a callback that fills the new row. The shared
 * FindOrCreate runs lookup, insert, save and relookup in that order. Location, Manufacturer,
 * MaterialGroup and MaterialType share one lookup on GroupName keyed by GroupID, while Material
 * and Company look up by their own name column and find the new row again by PKey.
 */
#include "inventory/FindOrCreate.h"

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <functional>

namespace {

// The SQL prefixes for one table; each ends just inside an opening quote, so appending
// Literal(name) completes the statement.
struct LookupTexts
{
    QString lookup;   // "select * from T where Column='"
    QString relookup; // the statement that finds the new row again
    QString keyField;
};

// Passes the name through QuoteSql and closes the quoted literal that the lookup text opened.
QString Literal(const QString &name)
{
    return QuoteSql(name) + QLatin1Char('\'');
}

qint32 FirstKey(const QString &sql, const QString &keyField)
{
    RecordSet records;
    OpenQuery(records, sql);
    if (records.eof())
        return 0;
    return ToLong(records.value(keyField));
}

qint32 FindOrCreate(const QString &name, bool create, const LookupTexts &texts,
                    const std::function<void(RecordSet &)> &fillNewRow)
{
    // A blank name never reaches the database and never creates an empty row.
    if (name.trimmed().isEmpty())
        return 0;
    RecordSet records;
    OpenQuery(records, texts.lookup + Literal(name));
    if (!records.eof())
        return ToLong(records.value(texts.keyField));
    if (!create)
        return 0;
    // The new row gets only what fillNewRow sets. Its key is not read from the row but found again
    // by name after the save, and a relookup that finds nothing gives 0.
    records.addNew();
    fillNewRow(records);
    SaveChanges(records);
    return FirstKey(texts.relookup + Literal(name), texts.keyField);
}

// Group tables find a new entry again with their first statement.
LookupTexts GroupLookup(const QString &table)
{
    const QString lookup = QStringLiteral("select * from ") + table + QStringLiteral(" where GroupName='");
    // One statement serves for both lookup and relookup, since select * already includes GroupID.
    return {lookup, lookup, QStringLiteral("GroupID")};
}

qint32 FindOrCreateGroup(const QString &table, const QString &name, bool create, bool withFullname)
{
    return FindOrCreate(name, create, GroupLookup(table), [&](RecordSet &row) {
        row.setValue(QStringLiteral("GroupName"), name);
        // Only Location and Manufacturer pass withFullname, so only their new rows also get
        // Fullname.
        if (withFullname)
            row.setValue(QStringLiteral("Fullname"), name);
    });
}

} // namespace

qint32 FindOrCreateItem(const QString &name, bool create)
{
    const LookupTexts texts{QStringLiteral("select * from Material where MaterialName='"),
                            QStringLiteral("select PKey from Material where MaterialName='"),
                            QStringLiteral("PKey")};
    return FindOrCreate(name, create, texts,
                        [&](RecordSet &row) { row.setValue(QStringLiteral("MaterialName"), name); });
}

qint32 FindOrCreateLocation(const QString &name, bool create)
{
    return FindOrCreateGroup(QStringLiteral("Location"), name, create, true);
}

qint32 FindOrCreateManufacturer(const QString &name, bool create)
{
    return FindOrCreateGroup(QStringLiteral("Manufacturer"), name, create, true);
}

qint32 FindOrCreateItemGroup(const QString &name, bool create)
{
    return FindOrCreateGroup(QStringLiteral("MaterialGroup"), name, create, false);
}

qint32 FindOrCreateItemType(const QString &name, bool create)
{
    return FindOrCreateGroup(QStringLiteral("MaterialType"), name, create, false);
}

qint32 FindOrCreateCompany(const QString &name, bool create, const NewCompanyFields &fields)
{
    const LookupTexts texts{QStringLiteral("select * from Company where CompanyName='"),
                            QStringLiteral("select PKey from Company where CompanyName='"),
                            QStringLiteral("PKey")};
    // With the default fields, every extra column is written as an empty string, and Categories is
    // written as 0.
    return FindOrCreate(name, create, texts, [&](RecordSet &row) {
        row.setValue(QStringLiteral("CompanyName"), name);
        row.setValue(QStringLiteral("Fullname"), name);
        row.setValue(QStringLiteral("Email"), fields.email);
        row.setValue(QStringLiteral("Categories"), fields.categories);
        row.setValue(QStringLiteral("BillingAddress1"), fields.billingAddress1);
        row.setValue(QStringLiteral("BillingAddress2"), fields.billingAddress2);
        row.setValue(QStringLiteral("BillingAddress3"), fields.billingAddress3);
        row.setValue(QStringLiteral("BillingCity"), fields.billingCity);
        row.setValue(QStringLiteral("BillingState"), fields.billingState);
        row.setValue(QStringLiteral("BillingCountry"), fields.billingCountry);
        row.setValue(QStringLiteral("BillingPostalCode"), fields.billingPostalCode);
        row.setValue(QStringLiteral("Phone1"), fields.phone1);
        row.setValue(QStringLiteral("Phone2"), fields.phone2);
        row.setValue(QStringLiteral("Contact"), fields.contact);
    });
}
