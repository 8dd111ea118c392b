#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Which column of an imported file goes into which field of an item or a
// company.

enum class ImportKind { Items, Companies };

enum class ImportField {
    None, // the column is left out
    // Items
    ItemName,
    Unit,
    Description,
    Cost,
    SalesPrice,
    CategoryPath, // catalogue levels joined by ":"
    ItemType,
    Manufacturer,
    Vendor, // a company's name
    BarCode,
    ReferenceNumber,
    Size,
    Colour,
    Model,
    Notes,
    OpeningQuantity,
    OpeningLocation, // a location path, levels joined by ":"
    Minimum,         // the stock below which the item is reordered
    OrderQuantity,   // the quantity it is reordered in
    Warranty,        // the end of the warranty, a date
    // Companies
    CompanyName,
    FullName,
    Street1,
    Street2,
    Street3,
    Street4,
    City,
    State,
    Country,
    PostalCode,
    ShipStreet1,
    ShipStreet2,
    ShipStreet3,
    ShipStreet4,
    ShipCity,
    ShipState,
    ShipCountry,
    ShipPostalCode,
    Phone,
    AltPhone,
    Fax,
    Email,
    WebPage,
    Contact,
    AltContact,
    PaymentTerm,
    CreditLimit,
    ResaleNumber,
    AccountNumber,
    Bank,
    Comments,
    CompanyCategory,
    CompanyType,
};

enum class ImportValueKind { Text, Number, Path, Date };

struct ImportFieldInfo
{
    ImportField field;
    QString caption; // as the wizard offers it
    ImportValueKind value;
    // The headers that name the field, the CSV export's own caption first;
    // compared folded (FoldHeader).
    QStringList headers;
};

// The fields of a kind in the order the wizard offers them.
const QList<ImportFieldInfo> &ImportFields(ImportKind kind);

// The description of a field of either kind; nullptr for None.
const ImportFieldInfo *FindImportField(ImportField field);

// A header as it is compared: lower case, accents and every character that is
// not a letter or a digit dropped ("Bar-Code ", "barcode" and "BAR_CODE" are
// one; "Référence" is "reference").
QString FoldHeader(QStringView header);

// The field a header names for the kind; None when it names none.
ImportField FieldForHeader(ImportKind kind, QStringView header);

// The field of each column of a file, found from its header and changeable.
// A field belongs to one column at most.
class ImportMapping
{
public:
    // Each column gets the field its header names; a field that an earlier
    // column already has is left to that column.
    ImportMapping(ImportKind kind, const QStringList &headers);

    ImportKind kind() const { return m_kind; }
    qsizetype columnCount() const { return m_fields.size(); }

    // None outside the columns.
    ImportField field(qsizetype column) const;

    // Gives the column the field; the column that had the field before has
    // none now. A field of the other kind is refused (false).
    bool setField(qsizetype column, ImportField field);

    // The column of a field; -1 when no column has it.
    qsizetype columnOf(ImportField field) const;

    // The cell of a row that the field's column holds; empty when no column
    // has the field or the row is shorter.
    QString cell(const QStringList &row, ImportField field) const;

private:
    ImportKind m_kind;
    QList<ImportField> m_fields;
};
