/*
 * Builds the printed report of a list window and shows it in a preview. The columns to print are
 * taken from the kind's "List2Item" settings and checked against the kind's column table. The
 * matching fields of the list's records are then copied into the report's own data, so the report
 * no longer reads the record set. Headings, text boxes, alignments and widths are set next, and
 * the columns are placed on a portrait page. ListReportColumns chooses the columns,
 * BuildListReport does the copying and layout, and ShowListReport runs the build under a busy
 * cursor before handing the result to ShowReport.
 */
#include "lists/ListReport.h"

#include "lists/ColumnTable.h"
#include "lists/ListOptions.h"

#include "data/RecordSet.h"
#include "reports/BusyCursor.h"
#include "reports/ColumnPlacement.h"
#include "reports/ReportPreview.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/FormFont.h"
#include "shell/GridModel.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

// Only settings keys List2Item0 through List2Item24 are read, so a position of 25 or more is never
// printed.
constexpr int kListKeyCount = 25;
// Space that PlaceColumns leaves between neighbouring columns.
constexpr int kGap = 50;

QString ListSection(const QString &kind)
{
    return kind + QStringLiteral("List");
}

// Reads List2Item<position> from the section kind + "List". A missing key falls back to "0", and
// text that is no whole number also gives 0, so callers treat 0 as "no column". For example, " 7 "
// trims to 7.
qint64 ListEntry(const QString &kind, int position)
{
    bool ok = false;
    const qint64 value = ReadSetting(SettingsFilePath(), ListSection(kind),
                                     QStringLiteral("List2Item%1").arg(position), QStringLiteral("0"))
                             .trimmed()
                             .toLongLong(&ok);
    return ok ? value : 0;
}

// The options dialog's load and OK, without showing it: writes the keys of
// the default columns.
void ConfirmDefaultOptions(const QString &kind, bool onLocation)
{
    ListOptions options;
    options.pbRegim = kind;
    options.OnLocation = onLocation;
    options.load();
    // Clicking the dialog's own OK runs exactly what the user's OK runs.
    if (auto *ok = options.findChild<QAbstractButton *>(QStringLiteral("OKButton")))
        ok->click();
}

// Numeric types are right-aligned, dates are centred, and every other type is left-aligned.
Qt::Alignment ValueAlignment(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return Qt::AlignRight;
    case FieldType::Date:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

// A kind not named here only gets an "s" appended, so "User" gives "Users".
QString ListReportTitle(const QString &kind, const QString &nodeText)
{
    if (kind == QLatin1String("Material"))
        return QStringLiteral("Items from ") + nodeText;
    if (kind == QLatin1String("Company"))
        return QStringLiteral("Companies");
    if (kind == QLatin1String("Person"))
        return QStringLiteral("Persons");
    return kind + QStringLiteral("s");
}

QList<ListReportColumn> ListReportColumns(const QString &kind, bool onLocation, int fieldCount)
{
    // Entry 0 being 0 means no column choice is stored yet. Confirming the defaults first makes
    // the loop below read real keys.
    if (ListEntry(kind, 0) == 0)
        ConfirmDefaultOptions(kind, onLocation);
    ColumnTable table;
    LoadColumnTable(kind, table, onLocation);
    QList<ListReportColumn> columns;
    for (int position = 0; position < kListKeyCount; ++position) {
        const qint64 entry = ListEntry(kind, position);
        // With closed or null records fieldCount is 0, so nothing is printed. An entry at position
        // 3 is skipped when the records have only 3 fields.
        if (entry <= 0 || position >= fieldCount)
            continue;
        const QString caption = table.caption(entry);
        // An entry whose key has no caption in the table is dropped, so there can be fewer printed
        // columns than stored entries.
        if (caption.isEmpty())
            continue;
        columns << ListReportColumn{caption, table.field(entry)};
    }
    return columns;
}

RptList BuildListReport(const ListReportInput &input)
{
    RptList report;
    // A null or closed record set gives 0 fields. Then no column is chosen and no data is copied;
    // only the title and layout are set.
    const int fieldCount = input.records && input.records->isOpen() ? input.records->fieldCount() : 0;
    QList<ListReportColumn> columns = ListReportColumns(input.kind, input.onLocation, fieldCount);
    // Columns beyond the report's fixed number of boxes are cut from the end.
    if (columns.size() > RptList::kColumnCount)
        columns.resize(RptList::kColumnCount);

    // Copy the printed fields of the records in their shown order: the
    // preview stays open while the list goes on.
    ReportData &data = report.data();
    QList<int> sourceFields;
    QList<int> dataFields;
    if (fieldCount > 0) {
        // The first field of the records: what unused boxes are bound to.
        sourceFields << 0;
        dataFields << data.addField(input.records->fieldName(0), input.records->fieldType(0));
        for (const ListReportColumn &column : std::as_const(columns)) {
            const int source = input.records->fieldIndex(column.field);
            // A column missing from the records is not copied. A field already added, such as
            // field 0 or a duplicate entry, is added only once. sourceFields and dataFields always
            // grow together, so one index pairs them.
            if (source >= 0 && data.fieldIndex(column.field) < 0) {
                sourceFields << source;
                dataFields << data.addField(input.records->fieldName(source),
                                            input.records->fieldType(source));
            }
        }
        // A null the grid shows as 0 (on hand of an item never received) is
        // printed as 0 too.
        QList<bool> nullIsZero;
        for (const int source : std::as_const(sourceFields))
            nullIsZero << GridShowsNullAsZero(input.records->fieldType(source));
        const int rows = input.records->recordCount();
        data.reserveRows(rows);
        for (int row = 0; row < rows; ++row) {
            const int target = data.addRow();
            for (int index = 0; index < sourceFields.size(); ++index) {
                const QVariant value = input.records->valueAt(row, sourceFields.at(index));
                data.setValue(target, dataFields.at(index),
                              value.isNull() && nullIsZero.at(index) ? QVariant(0) : value);
            }
        }
    }

    report.reset(FormFont::current());
    report.setTitle(ListReportTitle(input.kind, input.nodeText));

    QList<int> widths;
    for (int index = 0; index < columns.size(); ++index) {
        // Grid column 0 is the hidden key, so printed column 0 takes the width of grid column 1. A
        // missing width gives 0.
        const int gridColumn = index + 1;
        widths << (gridColumn < input.columnWidths.size() ? input.columnWidths.at(gridColumn) : 0);
        const ListReportColumn &column = columns.at(index);
        // Headings and text boxes are numbered from 1, matching the grid columns.
        RptControl &heading = report.heading(index + 1);
        RptControl &box = report.textBox(index + 1);
        heading.caption = column.caption;
        heading.alignment = Qt::AlignHCenter;
        box.field = column.field;
        const int field = data.fieldIndex(column.field);
        // A column whose field was not copied is still given a box, left-aligned.
        box.alignment = field >= 0 ? ValueAlignment(data.fieldType(field)) : Qt::AlignLeft;
    }
    const PrintableSize page = PortraitPrintableSize();
    ApplyPlacement(report, PlaceColumns(widths, page.width, page.height, kGap), page, input.printer);
    return report;
}

ReportPreview *ShowListReport(const ListReportInput &input)
{
    // The busy cursor lasts until the report is built and handed to the preview.
    const BusyCursor busy;
    return ShowReport(BuildListReport(input), input.parent);
}
