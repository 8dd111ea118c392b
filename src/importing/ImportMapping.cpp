/*
 * Two tables, one of item fields and one of company fields, give each field its caption, its kind
 * of value and the headers that name it. Each table is indexed once by folded header, so a file's
 * header finds its field in one lookup. ImportMapping keeps one field per column, filled from the
 * headers by that lookup and changed later through setField. setField keeps each field on one
 * column at most. columnOf and cell then read a row through that list. The tables are static
 * locals built on first use and shared by every later call.
 */
#include "importing/ImportMapping.h"

#include <QHash>

namespace {

using F = ImportField;
using V = ImportValueKind;

// The order here is the order the wizard offers. Headers that fold alike, such as "Bar Code" and
// "Barcode", become a single key of the index.
QList<ImportFieldInfo> ItemFields()
{
    return {
        {F::ItemName,
         "Name",
         V::Text,
         {"Item Name", "Name", "Item", "Product", "Product Name", "Article", "Article Name", "Title"}},
        {F::Unit, "Unit", V::Text, {"Unit", "Units", "UoM", "Unit of Measure", "Measure"}},
        {F::Description, "Description", V::Text, {"Description", "Desc", "Label", "Long Description"}},
        {F::Cost,
         "Cost",
         V::Number,
         {"Cost", "Cost Price", "Unit Cost", "Purchase Price", "Buy Price", "Buying Price"}},
        {F::SalesPrice,
         "Sales price",
         V::Number,
         {"Sales Price", "Price", "Sale Price", "Selling Price", "Retail Price", "Unit Price", "List Price"}},
        {F::CategoryPath,
         "Category path",
         V::Path,
         {"Category", "Categories", "Category Path", "Catalogue", "Catalog", "Group", "Product Group",
          "Item Group"}},
        {F::ItemType, "Type", V::Text, {"Type", "Item Type", "Product Type", "Kind"}},
        {F::Manufacturer,
         "Manufacturer",
         V::Text,
         {"Manufacturer", "Maker", "Brand", "Make", "Mfr", "Producer"}},
        {F::Vendor,
         "Vendor",
         V::Text,
         {"Vendor", "Supplier", "Preferred Vendor", "Vendor Name", "Supplier Name"}},
        {F::BarCode,
         "Bar code",
         V::Text,
         {"Bar Code", "Barcode", "EAN", "EAN-13", "EAN-8", "UPC", "GTIN", "Barcode Number"}},
        {F::ReferenceNumber,
         "Reference number",
         V::Text,
         {"Reference No", "Reference", "Reference Number", "Ref", "Ref No", "SKU", "Item No", "Item Number",
          "Item Code", "Product Code", "Part Number", "Part No", "Article Number", "Art No", "Code"}},
        {F::Size, "Size", V::Text, {"Size", "Dimensions"}},
        {F::Colour, "Colour", V::Text, {"Colour", "Color"}},
        {F::Model, "Model", V::Text, {"Model", "Model No", "Model Number"}},
        {F::Notes, "Notes", V::Text, {"Notes", "Note", "Comment", "Comments", "Remarks"}},
        {F::OpeningQuantity,
         "Opening quantity",
         V::Number,
         {"On Hand", "Qty", "Quantity", "Stock", "In Stock", "Qty On Hand", "Quantity On Hand",
          "Opening Stock", "Opening Quantity"}},
        {F::OpeningLocation,
         "Opening location",
         V::Path,
         {"Location", "Location Path", "Warehouse", "Bin", "Storage Location"}},
        {F::Minimum,
         "Minimum",
         V::Number,
         {"Minimum", "Min", "Minimum Stock", "Min Stock", "Minimum Quantity", "Min Qty", "Reorder Point",
          "Reorder Level"}},
        {F::OrderQuantity,
         "Order quantity",
         V::Number,
         {"Order Quantity", "Order Qty", "Reorder Quantity", "Reorder Qty", "Reorder Amount"}},
        {F::Warranty, "Warranty", V::Date, {"Warranty", "Warranty Date", "Warranty Until", "Warranty End"}},
    };
}

// "Name", "Notes", "Category" and "Type" also appear among the item headers. They do not clash,
// because each kind has its own table and index.
QList<ImportFieldInfo> CompanyFields()
{
    return {
        {F::CompanyName, "Company name", V::Text, {"Company Name", "Company", "Name", "Short Name"}},
        {F::FullName, "Full name", V::Text, {"Full Company Name", "Full Name", "Legal Name"}},
        {F::Street1,
         "Street 1",
         V::Text,
         {"Street 1", "Street", "Address", "Address 1", "Address Line 1", "Billing Address",
          "Billing Street"}},
        {F::Street2, "Street 2", V::Text, {"Street 2", "Address 2", "Address Line 2"}},
        {F::Street3, "Street 3", V::Text, {"Street 3", "Address 3", "Address Line 3"}},
        {F::Street4, "Street 4", V::Text, {"Street 4", "Address 4", "Address Line 4"}},
        {F::City, "City", V::Text, {"City", "Town", "Billing City"}},
        {F::State, "State", V::Text, {"State", "Region", "Province", "County", "Billing State"}},
        {F::Country, "Country", V::Text, {"Country", "Billing Country"}},
        {F::PostalCode,
         "Zip",
         V::Text,
         {"Zip", "Zip Code", "Postal Code", "Postcode", "Post Code", "Billing Postal Code"}},
        {F::ShipStreet1,
         "Shipping street 1",
         V::Text,
         {"Shipping Street 1", "Shipping Street", "Shipping Address", "Shipping Address 1"}},
        {F::ShipStreet2, "Shipping street 2", V::Text, {"Shipping Street 2", "Shipping Address 2"}},
        {F::ShipStreet3, "Shipping street 3", V::Text, {"Shipping Street 3", "Shipping Address 3"}},
        {F::ShipStreet4, "Shipping street 4", V::Text, {"Shipping Street 4", "Shipping Address 4"}},
        {F::ShipCity, "Shipping city", V::Text, {"Shipping City"}},
        {F::ShipState, "Shipping state", V::Text, {"Shipping State"}},
        {F::ShipCountry, "Shipping country", V::Text, {"Shipping Country"}},
        {F::ShipPostalCode, "Shipping zip", V::Text, {"Shipping Zip", "Shipping Postal Code"}},
        {F::Phone, "Phone", V::Text, {"Phone", "Telephone", "Tel", "Phone 1", "Phone Number"}},
        {F::AltPhone,
         "Alt. phone",
         V::Text,
         {"Alt Phone", "Phone 2", "Mobile", "Mobile Phone", "Cell Phone", "Alternative Phone"}},
        {F::Fax, "Fax", V::Text, {"Fax", "Fax Number"}},
        {F::Email, "Email", V::Text, {"Email", "E-mail", "Mail", "Email Address"}},
        {F::WebPage,
         "Web page",
         V::Text,
         {"WebPage", "Web Page", "Website", "Web Site", "Web", "URL", "Homepage"}},
        {F::Contact, "Contact", V::Text, {"Contact", "Contact Person", "Contact Name"}},
        {F::AltContact, "Alt. contact", V::Text, {"Alt.Contact", "Alternative Contact", "Second Contact"}},
        {F::PaymentTerm, "Payment term", V::Text, {"Payment Term", "Payment Terms", "Terms"}},
        {F::CreditLimit, "Credit limit", V::Number, {"Credit Limit", "Credit"}},
        {F::ResaleNumber, "Resale number", V::Text, {"Resale Number", "Resale No"}},
        {F::AccountNumber,
         "Account number",
         V::Text,
         {"Account Number", "Account No", "Account", "Customer Number"}},
        {F::Bank, "Bank", V::Text, {"Bank", "Bank Name"}},
        {F::Comments, "Comments", V::Text, {"Comments", "Comment", "Notes", "Note", "Remarks"}},
        {F::CompanyCategory, "Category path", V::Path, {"Category", "Categories", "Category Path", "Group"}},
        {F::CompanyType, "Type", V::Text, {"Type", "Company Type"}},
    };
}

struct KindTable
{
    QList<ImportFieldInfo> fields;
    QHash<QString, ImportField> byHeader; // folded header to field
};

// The two tables are built on the first call, each once; C++ makes that initialisation happen once
// even when threads race. Any kind other than Items gets the company table.
const KindTable &TableOf(ImportKind kind)
{
    const auto make = [](QList<ImportFieldInfo> fields) {
        KindTable table{std::move(fields), {}};
        for (const ImportFieldInfo &info : table.fields)
            for (const QString &header : info.headers)
                table.byHeader.insert(FoldHeader(header), info.field);
        return table;
    };
    static const KindTable items = make(ItemFields());
    static const KindTable companies = make(CompanyFields());
    return kind == ImportKind::Items ? items : companies;
}

// This relies on the enum's order: every item field is declared between ItemName and Warranty, and
// every company field after them. A new item field must stay inside that range. None lies before
// ItemName, so it counts as a company field here.
bool IsItemField(ImportField field)
{
    return field >= ImportField::ItemName && field <= ImportField::Warranty;
}

} // namespace

const QList<ImportFieldInfo> &ImportFields(ImportKind kind)
{
    return TableOf(kind).fields;
}

// The pointer points into a static table, so it stays valid for the life of the program. The
// search is linear over the fields of one kind.
const ImportFieldInfo *FindImportField(ImportField field)
{
    if (field == ImportField::None)
        return nullptr;
    for (const ImportFieldInfo &info :
         ImportFields(IsItemField(field) ? ImportKind::Items : ImportKind::Companies))
        if (info.field == field)
            return &info;
    return nullptr;
}

// "Bar-Code " keeps only its letters, "BarCode", and folds to "barcode". In "Référence" the
// decomposed accents are combining marks, which are neither letters nor digits, so the result is
// "reference". Case folding runs last, on the filtered text.
QString FoldHeader(QStringView header)
{
    // Compatibility decomposition splits accents (and ligatures such as "ﬁ")
    // from their letters; the marks are then dropped with the punctuation.
    const QString decomposed = header.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.isLetterOrNumber())
            folded += c;
    return folded.toCaseFolded();
}

// An empty header or one made only of punctuation folds to the empty text, which no table holds,
// so it gives None.
ImportField FieldForHeader(ImportKind kind, QStringView header)
{
    return TableOf(kind).byHeader.value(FoldHeader(header), ImportField::None);
}

// m_fields gets exactly one entry per header, so columnCount() equals the header count. For
// headers "Name", "Item", "Cost", both of the first two name ItemName. Column 0 keeps it, column 1
// gets None and column 2 gets Cost.
ImportMapping::ImportMapping(ImportKind kind, const QStringList &headers) : m_kind(kind)
{
    m_fields.reserve(headers.size());
    for (const QString &header : headers) {
        const ImportField field = FieldForHeader(kind, header);
        m_fields << (field != ImportField::None && m_fields.contains(field) ? ImportField::None : field);
    }
}

ImportField ImportMapping::field(qsizetype column) const
{
    // QList::value returns the default for any index outside the list, negative ones included.
    return m_fields.value(column, ImportField::None);
}

// None passes the kind check, so it can always clear a column. Other columns lose the field before
// this column takes it. Example: column 2 holds Cost and setField(0, Cost) is called; column 2
// ends with None and column 0 with Cost. Giving a column the field it already has leaves it
// unchanged.
bool ImportMapping::setField(qsizetype column, ImportField field)
{
    if (column < 0 || column >= m_fields.size())
        return false;
    if (field != ImportField::None && IsItemField(field) != (m_kind == ImportKind::Items))
        return false;
    if (field != ImportField::None)
        for (ImportField &other : m_fields)
            if (other == field)
                other = ImportField::None;
    m_fields[column] = field;
    return true;
}

qsizetype ImportMapping::columnOf(ImportField field) const
{
    // None is answered with -1 and not looked up, since indexOf(None) would return the first
    // unmapped column.
    return field == ImportField::None ? -1 : m_fields.indexOf(field);
}

QString ImportMapping::cell(const QStringList &row, ImportField field) const
{
    const qsizetype column = columnOf(field);
    // row.value gives an empty text when the row has fewer cells than the mapping has columns.
    return column < 0 ? QString() : row.value(column);
}
