/*
 * Turns reorder lines into a printed report and into CSV. BuildReorderReport fills the report's
 * table with the seven fields of Columns plus a currency field for vendor totals. It writes one
 * row per item, then one total row per vendor group, and lays out seven columns on a portrait
 * page. It adds a second bound box over the amount column for vendor totals and binds footer Total
 * 1 to Amount. ShowReorderReport reads the list, builds the report under a busy cursor, and offers
 * CSV of the same lines.
 */
#include "reports/ReorderReport.h"

#include "data/CsvWriter.h"
#include "data/DataError.h"
#include "reports/BusyCursor.h"
#include "reports/ColumnPlacement.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"

#include <QDate>
#include <QLocale>

namespace {

const QString Title = QStringLiteral("Reorder list");

struct ReorderColumn
{
    const char *field;
    FieldType type;
    int width; // twips
};

// The columns in the order of ReorderListTable; the amount is money by its name.
const ReorderColumn Columns[] = {
    {"Vendor", FieldType::Text, 1800},    {"Item", FieldType::Text, 2300},
    {"OnHand", FieldType::Double, 850},   {"Minimum", FieldType::Double, 850},
    {"ToOrder", FieldType::Double, 850},  {"Cost", FieldType::Double, 950},
    {"Amount", FieldType::Double, 1100},
};
// Report columns are counted from 1, so column 7 is field 6, which is Amount.
constexpr int AmountColumn = 7; // report column of the amount
// A vendor's total stands in the amount column in a field of its own, so
// that the report footer's sum of Amount counts every item once.
const QString VendorAmountField = QStringLiteral("VendorAmount");

} // namespace

RptList BuildReorderReport(const QList<ReorderLine> &lines, PrinterControl &printer)
{
    RptList report;
    ReportData &data = report.data();
    QList<int> widths;
    for (const ReorderColumn &column : Columns) {
        data.addField(QString::fromLatin1(column.field), column.type);
        widths << column.width;
    }
    const int vendorAmount = data.addField(VendorAmountField, FieldType::Currency);
    // Reserves room for one row per item and one total row per vendor. There are no more groups
    // than lines, so this is at most twice the number of lines.
    data.reserveRows(int(lines.size()) * 2);
    for (const ReorderGroup &group : GroupReorderList(lines)) {
        for (qsizetype i = 0; i < group.lines.size(); ++i) {
            const ReorderLine &line = group.lines.at(i);
            const int row = data.addRow();
            // The vendor is written only on a group's first row, so the name is not repeated down
            // the group.
            if (i == 0)
                data.setValue(row, 0, ReorderVendorCaption(group.vendor));
            const QVariantList values = {line.item,    line.onHand, line.minimum,
                                         line.toOrder, line.cost,   line.amount};
            // Fields 1 to 6 take item through amount, in the order of Columns.
            for (int field = 0; field < values.size(); ++field)
                data.setValue(row, field + 1, values.at(field));
        }
        const int total = data.addRow();
        data.setValue(total, 0, ReorderVendorCaption(group.vendor));
        data.setValue(total, 1, QStringLiteral("Total"));
        data.setValue(total, vendorAmount, group.amount);
    }

    report.reset(FormFont::current());
    report.setTitle(Title);
    report.setSecondTitle(QStringLiteral("Items below their minimum on %1")
                              .arg(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    const QStringList headings = {QStringLiteral("Vendor"),   QStringLiteral("Item"),
                                  QStringLiteral("On hand"),  QStringLiteral("Minimum"),
                                  QStringLiteral("To order"), QStringLiteral("Cost"),
                                  QStringLiteral("Amount")};
    for (int column = 1; column <= headings.size(); ++column) {
        RptControl &heading = report.heading(column);
        RptControl &box = report.textBox(column);
        heading.caption = headings.at(column - 1);
        box.field = data.fieldName(column - 1);
        // Every field but Vendor and Item is Double, so those five columns align right together
        // with their headings.
        const bool number = data.fieldType(column - 1) != FieldType::Text;
        heading.alignment = number ? Qt::AlignRight : Qt::AlignLeft;
        box.alignment = heading.alignment;
    }
    const PrintableSize page = PortraitPrintableSize();
    // The column widths add up to 8700 twips and are fitted to the printable page. Layout comes
    // before the vendor-total box is copied, so the copy takes the amount column's placed position
    // and width.
    ApplyPlacement(report, PlaceColumns(widths, page.width, page.height), page, printer);

    RptControl vendorTotal = report.textBox(AmountColumn);
    vendorTotal.name = QStringLiteral("TextVendorAmount");
    vendorTotal.field = VendorAmountField;
    report.addControl(RptSectionId::Detail, vendorTotal);

    // Shows the footer label and puts Total 1 under the amount column. Its top is the label's top,
    // shifted by the amount box's offset within a detail row, so the total lines up with the
    // label.
    RptControl *label = report.control(QStringLiteral("lblTotal"));
    label->visible = true;
    RptControl &sum = report.total(1);
    const RptControl &amount = report.textBox(AmountColumn);
    sum.left = amount.left;
    sum.width = amount.width;
    sum.top = label->top + amount.top - RptList::kTextTop;
    // Summing Amount leaves the vendor totals out, because they sit in VendorAmount.
    sum.field = amount.field;
    sum.alignment = amount.alignment;
    sum.visible = true;
    return report;
}

void WriteReorderCsv(const QList<ReorderLine> &lines, CsvWriter &writer)
{
    // The CSV follows ReorderListTable, not the report's table. Double cells are written as
    // numbers in the writer's format and all other cells as text.
    for (const QVariantList &cells : ReorderListTable(lines)) {
        QStringList texts;
        for (const QVariant &cell : cells) {
            const FieldType type = cell.typeId() == QMetaType::Double ? FieldType::Double : FieldType::Text;
            texts << CsvValueText(cell, type, writer.format());
        }
        writer.writeRecord(texts);
        // Writing stops at the first record the writer fails on.
        if (!writer.ok())
            return;
    }
}

void ShowReorderReport(QWidget *parent)
{
    // One PrinterControl serves this report for the life of the program, across all its previews.
    static PrinterControl printer;
    QList<ReorderLine> lines;
    std::shared_ptr<const RptList> report;
    try {
        const BusyCursor busy;
        lines = ReadReorderList();
        report = std::make_shared<const RptList>(BuildReorderReport(lines, printer));
    } catch (const DataError &error) {
        ShowMessage(error.description(), Title, PromptIcon::Critical);
        return;
    }
    ReportPreview preview(report, parent);
    preview.offerCsv(Title + QStringLiteral(".csv"),
                     [lines](CsvWriter &writer) { WriteReorderCsv(lines, writer); });
    ShowModal(preview);
}
