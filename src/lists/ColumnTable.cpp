/*
 * Fills a ColumnTable with the caption and query field of each column a list kind offers. The
 * constructor gives both lists kColumnTableSize empty strings, which Fill relies on, since it
 * writes by index. Each Load...Columns function writes its pairs from index 0 on, with PKey at
 * index 0, and LoadColumnTable picks the loader by kind name.
 */
#include "ColumnTable.h"

#include <initializer_list>
#include <utility>

namespace {

using Entry = std::pair<const char *, const char *>; // caption, field

// Writes the entries from index 0 on; with emptyRest the remaining entries up
// to 25 become empty.
void Fill(ColumnTable &table, std::initializer_list<Entry> entries, bool emptyRest)
{
    // Entries are written by index, so no list may be longer than the table's 26 entries; the
    // person list has exactly 26.
    int index = 0;
    for (const Entry &entry : entries) {
        table.ColumnCaptions[index] = QString::fromLatin1(entry.first);
        table.ColumnFields[index] = QString::fromLatin1(entry.second);
        ++index;
    }
    if (!emptyRest)
        return;
    // Clearing the rest matters when a table is reloaded for another kind, since leftover entries
    // would still offer the earlier kind's columns.
    for (; index < kColumnTableSize; ++index) {
        table.ColumnCaptions[index].clear();
        table.ColumnFields[index].clear();
    }
}

} // namespace

ColumnTable::ColumnTable()
{
    for (int index = 0; index < kColumnTableSize; ++index) {
        ColumnCaptions << QString();
        ColumnFields << QString();
    }
}

QString ColumnTable::caption(qint64 index) const
{
    // Any index outside the list, negative ones included, gives empty text.
    return index >= 0 && index < ColumnCaptions.size() ? ColumnCaptions.at(index) : QString();
}

QString ColumnTable::field(qint64 index) const
{
    return index >= 0 && index < ColumnFields.size() ? ColumnFields.at(index) : QString();
}

void LoadMaterialColumns(ColumnTable &table, bool withOnLocation)
{
    // Without withOnLocation, index 12 gets an empty field and offers no column. Minimum and Order
    // quantity stay at 13 and 14 either way, so stored indexes keep their meaning.
    Fill(table,
         {{"Number", "PKey"},
          {"Item Name", "MaterialName"},
          {"Unit", "MUnit"},
          {"Cost", "Cost"},
          {"On Hand", "SumQuantity"},
          {"Sales Price", "SalesPrice"},
          {"Category", "Category"},
          {"Bar Code", "BarCode"},
          {"Description", "MaterialLabel"},
          {"Type", "MaterialType"},
          {"Vendor", "CompanyName"},
          {"Reference No", "MaterialID"},
          withOnLocation ? Entry{"On Location", "On_Location"} : Entry{"", ""},
          {"Minimum", "Minimum"},
          {"Order quantity", "OrderQuantity"}},
         true);
}

void LoadCompanyColumns(ColumnTable &table)
{
    // 25 entries, indexes 0 to 24; Fill clears index 25.
    Fill(table,
         {{"Number", "PKey"},
          {"Company Name", "CompanyName"},
          {"Full Company Name", "FullName"},
          {"Street 1", "BillingAddress1"},
          {"Street 2", "BillingAddress2"},
          {"Street 3", "BillingAddress3"},
          {"Street 4", "BillingAddress4"},
          {"City", "BillingCity"},
          {"State", "BillingState"},
          {"Country", "BillingCountry"},
          {"Zip", "BillingPostalCode"},
          {"Phone", "Phone1"},
          {"Alt Phone", "Phone2"},
          {"Fax", "Fax"},
          {"Email", "Email"},
          {"WebPage", "WebPage"},
          {"Account Number", "AccountNumber"},
          {"Bank", "Bank"},
          {"Credit Limit", "CreditLimit"},
          {"Curr.Balance", "CurrBalance"},
          {"Contact", "Contact"},
          {"Alt.Contact", "AltContact"},
          {"Type", "CompanyType"},
          {"Resale Number", "ResaleNumber"},
          {"Category", "Category"}},
         true);
}

void LoadPersonColumns(ColumnTable &table)
{
    // 26 entries fill the table exactly, so nothing is cleared.
    Fill(table,
         {{"Number", "PKey"},
          {"Title", "Title"},
          {"First Name", "FirstName"},
          {"Middle Name", "MiddleName"},
          {"Last Name", "LastName"},
          {"Suffix", "Suffix"},
          {"Company", "CompanyName"},
          {"Department", "Department"},
          {"Job Title", "JobTitle"},
          {"Street", "Street"},
          {"Street 2", "Street2"},
          {"Street 3", "Street3"},
          {"City", "City"},
          {"State", "State"},
          {"Zip", "PostalCode"},
          {"Country", "Country"},
          {"Phone", "Phone"},
          {"Phone 2", "Phone2"},
          {"Mobile Phone", "MobilePhone"},
          {"Fax", "Fax"},
          {"Birthday", "Birthday"},
          {"Email", "EmailAddress"},
          {"Web Page", "WebPage"},
          {"Category", "Category"},
          {"Type", "PersonType"},
          {"Hourly rate", "HourlyRate"}},
         true);
}

void LoadUserColumns(ColumnTable &table)
{
    // Five entries; Fill clears indexes 5 to 25.
    Fill(table,
         {{"Number", "PKey"},
          {"User Name", "UserName"},
          {"Person Name", "PersonName"},
          {"Category", "Category"},
          {"Type", "UserType"}},
         true);
}

void LoadRentColumns(ColumnTable &table)
{
    // With emptyRest false only indexes 0 to 5 are written, so entries from 6 on keep whatever an
    // earlier loader put there (empty on a fresh table).
    Fill(table,
         {{"Number", "PKey"},
          {"DateAct", "DateAct"},
          {"Item Name", "MaterialName"},
          {"Quantity", "Quantity"},
          {"Company/Person", "CompanyName"},
          {"Date return", "DateBack"}},
         false);
}

void LoadDocumentColumns(ColumnTable &table)
{
    // 17 entries; Fill clears indexes 17 to 25.
    Fill(table,
         {{"Number", "PKey"},
          {"Document Name", "DocumentName"},
          {"Subject", "Subject"},
          {"Date creation", "DateCreate"},
          {"Date record", "DateRec"},
          {"Date reply", "DateRepl"},
          {"Category", "Category"},
          {"From person", "PersonFromN"},
          {"From company", "CompanyFromN"},
          {"Type", "DocumentType"},
          {"Status", "StatusDesc"},
          {"Priority", "PriorityDesc"},
          {"Project", "ProjectName"},
          {"Task", "TskName"},
          {"To person", "PersonToN"},
          {"To company", "CompanytoN"},
          {"Reply Status", "ReplDesc"}},
         true);
}

bool LoadColumnTable(const QString &kind, ColumnTable &table, bool withOnLocation)
{
    // No kind name here selects LoadRentColumns; it runs only when called directly.
    if (kind == QLatin1String("Material"))
        LoadMaterialColumns(table, withOnLocation);
    else if (kind == QLatin1String("Company"))
        LoadCompanyColumns(table);
    else if (kind == QLatin1String("Person"))
        LoadPersonColumns(table);
    else if (kind == QLatin1String("User"))
        LoadUserColumns(table);
    else if (kind == QLatin1String("Document"))
        LoadDocumentColumns(table);
    else
        return false;
    return true;
}
