/*
 * Writes what a table view shows to a CSV file. ShownColumns fixes the columns and their order,
 * CellText picks each cell's value, and WriteViewCsv writes a header record followed by the shown
 * rows. ExportViewToCsv asks for a path, chooses the CSV format from the filter the user picked,
 * and runs the write under the busy pointer. InstallCsvExport attaches all of this to a view's
 * context menu and, optionally, to a button.
 */
#include "shell/GridExport.h"

#include "data/CsvWriter.h"
#include "data/DataError.h"
#include "shell/BusyPointer.h"
#include "shell/GridRoles.h"
#include "shell/Prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QStandardPaths>
#include <QTableView>

namespace {

const QString ExportCaption = QStringLiteral("Export to CSV");
const QString MachineFilter = QStringLiteral("CSV files (*.csv)");
const QString SpreadsheetFilter = QStringLiteral("CSV for spreadsheets (*.csv)");

// Walks the header's visual positions and maps each one to its logical column, so the order
// matches what the user sees after moving columns. A column counts as hidden when it is flagged
// hidden or has zero width.
QList<int> ShownColumns(const QTableView &view)
{
    const QHeaderView *header = view.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && header->sectionSize(column) > 0)
            columns << column;
    }
    return columns;
}

// The export role wins and is written as text. Otherwise a model that answers GridTypeRole has its
// GridValueRole value written with that type. Any other model falls back to the display text.
QString CellText(const QModelIndex &index, const CsvFormat &format)
{
    const QVariant exported = index.data(GridExportRole);
    if (exported.isValid())
        return CsvValueText(exported, FieldType::Text, format);
    const QVariant type = index.data(GridTypeRole);
    if (type.isValid())
        return CsvValueText(index.data(GridValueRole), static_cast<FieldType>(type.toInt()), format);
    return CsvValueText(index.data(Qt::DisplayRole), FieldType::Text, format);
}

// Falls back to the home folder when the documents location is empty or does not exist. Slashes
// become dashes, so a caption such as "A/B.csv" is proposed as "A-B.csv" and does not name a
// subfolder.
QString ProposedPath(const QString &fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString name = fileName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QDir(folder).filePath(name);
}

} // namespace

// Without a model nothing is written, not even the header.
void WriteViewCsv(const QTableView &view, CsvWriter &writer)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return;
    const QList<int> columns = ShownColumns(view);
    QStringList fields;
    for (const int column : columns)
        fields << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    writer.writeRecord(fields);

    const QHeaderView *rows = view.verticalHeader();
    // The row count comes from the model, and the vertical header maps each visual row to its
    // logical row. The loop stops as soon as the writer reports a failure.
    for (int visual = 0; visual < model->rowCount() && writer.ok(); ++visual) {
        const int row = rows->logicalIndex(visual);
        if (view.isRowHidden(row))
            continue;
        fields.clear();
        bool empty = true;
        for (const int column : columns) {
            fields << CellText(model->index(row, column), writer.format());
            // A row is dropped only when every shown cell's text is empty. With no shown columns,
            // every row counts as empty and only the header is written.
            empty = empty && fields.last().isEmpty();
        }
        if (!empty)
            writer.writeRecord(fields);
    }
}

bool ExportViewToCsv(const QTableView &view, const QString &fileName)
{
    FileDialogRequest request;
    request.title = ExportCaption;
    request.filter = MachineFilter + QStringLiteral(";;") + SpreadsheetFilter + QStringLiteral(";;All files (*)");
    request.defaultSuffix = QStringLiteral("csv");
    request.fileName = ProposedPath(fileName);
    request.directory = QFileInfo(request.fileName).absolutePath();
    request.confirmOverwrite = true;
    request.parent = view.window();
    QString chosenFilter;
    request.selectedFilter = &chosenFilter;
    const QString path = Prompts::instance().saveFileName(request);
    if (path.isEmpty())
        return false;
    // The spreadsheet format is used only on an exact match with the spreadsheet filter. The
    // machine filter and "All files" both give the default format.
    const CsvFormat format = chosenFilter == SpreadsheetFilter ? CsvFormat::spreadsheet(QLocale()) : CsvFormat();
    try {
        // The busy pointer lives inside the try block, so stack unwinding restores the cursor
        // before the error message appears.
        const BusyPointer busy;
        SaveCsvFile(path, [&view](CsvWriter &writer) { WriteViewCsv(view, writer); }, format);
    } catch (const DataError &error) {
        PromptMessage message;
        message.text = error.description();
        message.title = ExportCaption;
        message.icon = PromptIcon::Critical;
        message.parent = view.window();
        Prompts::instance().message(message);
        return false;
    }
    return true;
}

void InstallCsvExport(QTableView *view, std::function<QString()> fileName, QAbstractButton *button)
{
    // The action is parented to the view, and the view is also the connection's context. The
    // connection therefore ends with the view, and `fileName` is called again on each trigger.
    auto *action = new QAction(ExportCaption, view);
    action->setObjectName(QStringLiteral("actExportCsv"));
    QObject::connect(action, &QAction::triggered, view,
                     [view, fileName = std::move(fileName)] { ExportViewToCsv(*view, fileName()); });
    view->addAction(action);
    // This policy makes the view's context menu list its actions, replacing any other policy
    // already set.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (button) {
        button->setToolTip(ExportCaption);
        // The button triggers the same action, so both entry points share one handler.
        QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }
}
