/*
 * Turns a GridReportContents snapshot into an RptList report. GridReportData parses the cell texts
 * back into typed report fields, and GridReportColumns picks which grid columns print.
 * BuildGridReport places those columns on a portrait page and positions the totals named in the
 * comma list. PreviewGrid builds the report under a busy cursor, then shows it modally. Every
 * build uses the same PrinterControl from GridReportPrinterControl.
 */
#include "reports/GridReport.h"

#include "data/Values.h"
#include "reports/BusyCursor.h"
#include "reports/ColumnPlacement.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "shell/FormFont.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>

namespace {

// Printing stops at grid column 24. The minimum width both filters columns and bounds the
// placement, and the gap goes to PlaceColumns.
constexpr int kLastGridColumn = 24;
constexpr int kMinimumWidth = 11;
constexpr int kGap = 50;

enum class CellKind { Integer, Number, Date, Text };

CellKind KindOf(int type)
{
    switch (FieldType(type)) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return CellKind::Integer;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return CellKind::Number;
    case FieldType::Date:
        return CellKind::Date;
    default:
        return CellKind::Text;
    }
}

// A grid cell as a number: the grids write figures in the user's locale; a
// text the locale cannot read is tried in the C locale.
std::optional<double> CellNumber(const QString &cell)
{
    // A text that fails IsNumeric yields nothing, and the report cell is left unset rather than 0.
    return IsNumeric(cell) ? std::optional<double>(ToDouble(cell)) : std::nullopt;
}

// A grid cell as a date, in the forms the grids show dates in.
QVariant CellDate(const QString &cell)
{
    // Empty or unreadable text gives a null value. The forms are tried in order: locale short
    // date, the locale date-time pattern, ISO date-time, ISO date.
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return QVariant();
    const QLocale locale;
    QDate date = locale.toDate(text, QLocale::ShortFormat);
    if (date.isValid())
        return date;
    QDateTime dateTime = locale.toDateTime(text, QStringLiteral("dd-MMM-yyyy HH:mm"));
    if (dateTime.isValid())
        return dateTime;
    dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (dateTime.isValid())
        return dateTime;
    date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? QVariant(date) : QVariant();
}

FieldType DataType(CellKind kind)
{
    switch (kind) {
    case CellKind::Integer:
        return FieldType::Integer;
    case CellKind::Number:
        return FieldType::Double;
    case CellKind::Date:
        return FieldType::Date;
    case CellKind::Text:
        break;
    }
    return FieldType::Text;
}

QString FieldNameOf(const GridReportContents &grid, int column)
{
    const QString name = grid.columns.at(column).field.trimmed();
    // A blank field name becomes "Field" plus the column index: column 3 gives "Field3".
    return name.isEmpty() ? QStringLiteral("Field%1").arg(column) : name;
}

} // namespace

ReportData GridReportData(const GridReportContents &grid)
{
    ReportData data;
    QList<int> fields;
    QList<CellKind> kinds;
    for (int column = 0; column < grid.columns.size(); ++column) {
        const CellKind kind = KindOf(grid.columns.at(column).type);
        // Two grid columns of one name share one field, as in a table.
        QString name = FieldNameOf(grid, column);
        if (data.fieldIndex(name) >= 0)
            name = QStringLiteral("Field%1").arg(column);
        fields << data.addField(name, DataType(kind));
        kinds << kind;
    }
    data.reserveRows(int(grid.rows.size()));
    for (const QStringList &cells : grid.rows) {
        const int row = data.addRow();
        // Short rows leave trailing fields unset and extra cells are ignored.
        for (int column = 0; column < fields.size() && column < cells.size(); ++column) {
            const QString &cell = cells.at(column);
            switch (kinds.at(column)) {
            case CellKind::Integer:
            case CellKind::Number:
                if (const std::optional<double> number = CellNumber(cell))
                    data.setValue(row, fields.at(column), *number);
                break;
            case CellKind::Date:
                data.setValue(row, fields.at(column), CellDate(cell));
                break;
            case CellKind::Text:
                data.setValue(row, fields.at(column), cell);
                break;
            }
        }
    }
    return data;
}

QList<int> GridReportColumns(const GridReportContents &grid)
{
    QList<int> columns;
    const int last = std::min<int>(kLastGridColumn, int(grid.columns.size()) - 1);
    // Column 0 is skipped. A column prints only with a heading and a width of at least 11; columns
    // past 24 are dropped. The list holds grid column indices.
    for (int column = 1; column <= last; ++column) {
        const GridReportColumn &gridColumn = grid.columns.at(column);
        if (!gridColumn.heading.isEmpty() && gridColumn.width >= kMinimumWidth)
            columns << column;
    }
    return columns;
}

QList<QPair<int, int>> GridReportTotals(const QString &total, int reportColumnCount)
{
    QList<QPair<int, int>> totals;
    if (total.isEmpty())
        return totals;
    const QStringList parts = total.split(QLatin1Char(','));
    // The part's position + 1 is the total slot. Numbers refer to report column positions, not
    // grid columns. With 5 report columns, "2,x,9" yields only (1,2): the text part and the
    // out-of-range 9 are skipped.
    for (int part = 0; part < parts.size() && part < RptList::kTotalCount; ++part) {
        bool ok = false;
        const int column = parts.at(part).trimmed().toInt(&ok);
        if (ok && column >= 1 && column <= reportColumnCount)
            totals << qMakePair(part + 1, column);
    }
    return totals;
}

RptList BuildGridReport(const GridReportContents &grid, const QString &title, const QString &title2,
                        const QString &total, PrinterControl &printer)
{
    RptList report;
    report.data() = GridReportData(grid);
    report.reset(FormFont::current());
    report.setTitle(title);
    report.setSecondTitle(title2);

    const QList<int> gridColumns = GridReportColumns(grid);
    QList<int> widths;
    for (const int column : gridColumns)
        widths << grid.columns.at(column).width;
    const PrintableSize page = PortraitPrintableSize();
    const ColumnPlacement placement = PlaceColumns(widths, page.width, page.height, kGap, kMinimumWidth);
    for (int index = 0; index < gridColumns.size(); ++index) {
        const int column = gridColumns.at(index);
        // Headings and text boxes are numbered from 1 by report column position, not by grid
        // column.
        RptControl &heading = report.heading(index + 1);
        RptControl &box = report.textBox(index + 1);
        heading.caption = grid.columns.at(column).heading;
        heading.alignment = Qt::AlignHCenter;
        box.field = report.data().fieldName(column);
        const CellKind kind = KindOf(grid.columns.at(column).type);
        box.alignment =
            kind == CellKind::Integer || kind == CellKind::Number ? Qt::AlignRight : Qt::AlignHCenter;
    }
    ApplyPlacement(report, placement, page, printer);

    const QList<QPair<int, int>> totals = GridReportTotals(total, int(gridColumns.size()));
    RptControl *label = report.control(QStringLiteral("lblTotal"));
    // Totals stand on the line of their column; a total under the label
    // "Total:" moves every total one line down.
    int totalsTop = label->top;
    for (const auto &[number, column] : totals) {
        const RptControl &box = report.textBox(column);
        // One totalled box on the first text line that starts left of the label's right edge is
        // enough to push every total down one line.
        if (box.top == RptList::kTextTop && box.left < label->left + label->width)
            totalsTop = label->top + RptList::kTextHeight + 20;
    }
    for (const auto &[number, column] : totals) {
        RptControl &sum = report.total(number);
        const RptControl &box = report.textBox(column);
        sum.left = box.left;
        sum.width = box.width;
        // Each total keeps its box's offset from the first text line, so a box placed on a later
        // line keeps its line.
        sum.top = totalsTop + box.top - RptList::kTextTop;
        sum.field = box.field;
        sum.alignment = box.alignment;
        sum.visible = true;
    }
    // The label shows whenever Total is non-empty, even if no part parsed.
    if (!total.isEmpty())
        label->visible = true;
    return report;
}

PrinterControl &GridReportPrinterControl()
{
    // Created on first call and shared by every later preview.
    static PrinterControl control;
    return control;
}

void PreviewGrid(const GridReportContents &grid, const QString &title, const QString &title2,
                 const QString &total)
{
    // The busy cursor lives only inside the lambda, so it ends once the report is built and before
    // the modal preview opens.
    RptList report = [&] {
        const BusyCursor busy;
        return BuildGridReport(grid, title, title2, total, GridReportPrinterControl());
    }();
    ShowReportModal(std::move(report), QApplication::activeWindow());
}
