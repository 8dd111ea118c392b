/*
 * Checks how ImportMapping assigns import fields to the columns of a header: FieldForHeader looks
 * up a header name for one import kind, ignoring case, accents, spaces and punctuation, and a
 * field can belong to at most one column. A test builds a mapping from a header list and inspects
 * it through field, columnOf, setField and cell. Another test shows that the captions a list
 * exports come back as the same fields, and a third shows that the offered header names never name
 * two fields within one kind.
 */
#include "importing/ImportMapping.h"
#include "lists/ColumnTable.h"

#include <QSet>
#include <QTest>

class TestImportMapping : public QObject
{
    Q_OBJECT

private slots:
    void exportHeadersMapBack_data();
    void exportHeadersMapBack();
    void headers_data();
    void headers();
    void noHeaderNamesTwoFields();
    void aFieldBelongsToOneColumn();
};

void TestImportMapping::exportHeadersMapBack_data()
{
    QTest::addColumn<ImportKind>("kind");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("leftOut"); // figures the database works out, not fields

    QTest::newRow("items") << ImportKind::Items << "Material" << QStringList{"Number", "On Location"};
    QTest::newRow("companies") << ImportKind::Companies << "Company" << QStringList{"Number", "Curr.Balance"};
}

// A list saved with "Export to CSV" has the captions of its columns as its
// header: every one of them that holds a field comes back into its own field.
void TestImportMapping::exportHeadersMapBack()
{
    QFETCH(ImportKind, kind);
    QFETCH(QString, list);
    QFETCH(QStringList, leftOut);
    ColumnTable table;
    // Loads the column table of the named list, whose captions form the header of an "Export to
    // CSV" file.
    QVERIFY(LoadColumnTable(list, table, true));
    QStringList header;
    // Empty captions would never appear in an exported header, so they are skipped.
    for (const QString &caption : table.ColumnCaptions)
        if (!caption.isEmpty())
            header << caption;

    const ImportMapping mapping(kind, header);
    QSet<ImportField> fields;
    for (qsizetype column = 0; column < header.size(); ++column) {
        const ImportField field = mapping.field(column);
        // A left-out column must map to no field, and every other column must map to a field that
        // no earlier column took.
        if (leftOut.contains(header[column])) {
            QCOMPARE(field, ImportField::None);
            continue;
        }
        QVERIFY2(field != ImportField::None, qPrintable(header[column]));
        QVERIFY2(!fields.contains(field), qPrintable(header[column]));
        fields << field;
    }
    // Every column except the left-out ones produced a distinct field.
    QCOMPARE(fields.size(), header.size() - leftOut.size());
}

void TestImportMapping::headers_data()
{
    QTest::addColumn<ImportKind>("kind");
    QTest::addColumn<QString>("header");
    QTest::addColumn<ImportField>("field");

    const ImportKind items = ImportKind::Items;
    const ImportKind companies = ImportKind::Companies;
    QTest::newRow("SKU") << items << "SKU" << ImportField::ReferenceNumber;
    QTest::newRow("EAN") << items << "EAN" << ImportField::BarCode;
    // Case, digits run together, an underscore or a hyphen do not stop a header from matching:
    // "ean13" and "BAR_CODE" both find the bar code.
    QTest::newRow("EAN-13") << items << "ean13" << ImportField::BarCode;
    QTest::newRow("Barcode") << items << "Barcode" << ImportField::BarCode;
    QTest::newRow("BAR_CODE") << items << "BAR_CODE" << ImportField::BarCode;
    QTest::newRow("Qty") << items << "Qty" << ImportField::OpeningQuantity;
    QTest::newRow("Quantity") << items << "quantity" << ImportField::OpeningQuantity;
    QTest::newRow("Price") << items << "Price" << ImportField::SalesPrice;
    QTest::newRow("Cost") << items << "COST" << ImportField::Cost;
    QTest::newRow("Name, spaces around") << items << "  Name " << ImportField::ItemName;
    QTest::newRow("Description") << items << "Description" << ImportField::Description;
    QTest::newRow("Unit") << items << "Unit" << ImportField::Unit;
    // Accents are folded away before the lookup, and so is case, as "ÇOLOR" shows.
    QTest::newRow("accents: Référence")
        << items << QStringLiteral("Référence") << ImportField::ReferenceNumber;
    QTest::newRow("accents and case: ÇOLOR") << items << QStringLiteral("ÇOLOR") << ImportField::Colour;
    QTest::newRow("Color") << items << "Color" << ImportField::Colour;
    QTest::newRow("Supplier") << items << "Supplier" << ImportField::Vendor;
    QTest::newRow("Location") << items << "Location" << ImportField::OpeningLocation;
    QTest::newRow("Minimum") << items << "Minimum" << ImportField::Minimum;
    QTest::newRow("Min") << items << "Min" << ImportField::Minimum;
    QTest::newRow("Reorder point") << items << "Reorder point" << ImportField::Minimum;
    QTest::newRow("Order quantity") << items << "Order quantity" << ImportField::OrderQuantity;
    QTest::newRow("Reorder quantity") << items << "Reorder Quantity" << ImportField::OrderQuantity;
    QTest::newRow("Warranty") << items << "Warranty" << ImportField::Warranty;
    // The lookup depends on the kind, so a header valid for items can mean nothing for companies.
    QTest::newRow("minimum of a company") << companies << "Minimum" << ImportField::None;
    QTest::newRow("unknown") << items << "Shelf life" << ImportField::None;
    QTest::newRow("empty") << items << "" << ImportField::None;
    QTest::newRow("item header in companies") << companies << "Vendor" << ImportField::None;
    QTest::newRow("Name of a company") << companies << "Name" << ImportField::CompanyName;
    QTest::newRow("E-mail") << companies << "E-Mail" << ImportField::Email;
    QTest::newRow("Postal code") << companies << "Postal code" << ImportField::PostalCode;
    QTest::newRow("Category of a company") << companies << "Category" << ImportField::CompanyCategory;
}

void TestImportMapping::headers()
{
    QFETCH(ImportKind, kind);
    QFETCH(QString, header);
    QFETCH(ImportField, field);
    QCOMPARE(FieldForHeader(kind, header), field);
    // The header is placed at column 1 behind a dummy "x", so the mapping is checked beyond the
    // first column.
    QCOMPARE(ImportMapping(kind, {QStringLiteral("x"), header}).field(1), field);
}

// The offered headers never make one file's column ambiguous.
void TestImportMapping::noHeaderNamesTwoFields()
{
    for (const ImportKind kind : {ImportKind::Items, ImportKind::Companies}) {
        QHash<QString, ImportField> seen;
        for (const ImportFieldInfo &info : ImportFields(kind)) {
            // FindImportField must return the same entry the kind's table holds.
            QCOMPARE(FindImportField(info.field), &info);
            for (const QString &header : info.headers) {
                // A header that folds to empty could never match, and one folded header naming two
                // fields would make a column ambiguous.
                const QString folded = FoldHeader(header);
                QVERIFY2(!folded.isEmpty(), qPrintable(header));
                QVERIFY2(!seen.contains(folded) || seen.value(folded) == info.field, qPrintable(header));
                seen.insert(folded, info.field);
            }
        }
    }
}

void TestImportMapping::aFieldBelongsToOneColumn()
{
    // "Price" and "Sales Price" both name SalesPrice, so only one of them can get it.
    ImportMapping mapping(ImportKind::Items, {"Price", "Sales Price", "Name", "Notes"});
    QCOMPARE(mapping.field(0), ImportField::SalesPrice); // the first column keeps it
    QCOMPARE(mapping.field(1), ImportField::None);
    QCOMPARE(mapping.columnOf(ImportField::SalesPrice), 0);

    // setField moves the field to the new column and clears it from the old one.
    QVERIFY(mapping.setField(1, ImportField::SalesPrice));
    QCOMPARE(mapping.field(0), ImportField::None);
    QCOMPARE(mapping.columnOf(ImportField::SalesPrice), 1);
    QCOMPARE(mapping.cell({"1", "2,5", "Bolt"}, ImportField::SalesPrice), QStringLiteral("2,5"));
    // A row shorter than the field's column gives an empty cell, and so does a field that no
    // column holds.
    QCOMPARE(mapping.cell({"1", "2,5", "Bolt"}, ImportField::Notes), QString()); // a short row
    QCOMPARE(mapping.cell({"1", "2,5", "Bolt", "x"}, ImportField::Cost), QString());

    // A companies field is refused in an items mapping, and so is column 4, which lies past the
    // four-column header.
    QVERIFY(!mapping.setField(2, ImportField::CompanyName));
    QVERIFY(!mapping.setField(4, ImportField::Cost));
    QCOMPARE(mapping.field(2), ImportField::ItemName);
    // Setting None is allowed and frees ItemName, so columnOf then returns -1.
    QVERIFY(mapping.setField(2, ImportField::None));
    QCOMPARE(mapping.columnOf(ImportField::ItemName), -1);
}

QTEST_GUILESS_MAIN(TestImportMapping)
#include "tst_importmapping.moc"
