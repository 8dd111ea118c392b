/*
 * Saves and restores a table view's column widths and first row height in ProjectGr.ini in the
 * program folder. Lengths are converted between pixels and twips and divided by the form font
 * scale, so stored values hold for the design font size. SaveColumnWidths and LoadColumnWidths
 * walk view columns from 1 on with the same section and key names, and ParseTwips checks every
 * value read back.
 */
#include "ColumnWidths.h"

#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/FormFont.h"
#include "shell/Twips.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

#include <cmath>

namespace {

const QString kRowHeightKey = QStringLiteral("RowHeight");

QString Section(const QString &gridName)
{
    return QStringLiteral("GridColumn") + gridName;
}

QString ColumnKey(int column)
{
    return QStringLiteral("Column") + QString::number(column);
}

int ColumnCount(const QTableView *grid)
{
    // A grid without a model has no columns, so the save and load loops do nothing.
    return grid->model() ? grid->model()->columnCount() : 0;
}

bool HasDataRow(const QTableView *grid)
{
    return grid->model() && grid->model()->rowCount() > 0;
}

QString TwipsText(double twips)
{
    // Rounds to the nearest whole number, halves away from zero: 1439.5 twips is stored as 1440.
    return QString::number(std::llround(twips));
}

} // namespace

QString ColumnWidthsFilePath()
{
    return ProgramFile(QStringLiteral("ProjectGr.ini"));
}

std::optional<int> ParseTwips(const QString &text)
{
    // At most nine digits keeps the value below 10^9, inside int range. Signs, spaces and decimals
    // are refused.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,9}$"));
    if (!wholeNumber.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

void SaveColumnWidths(const QTableView *grid, const QString &gridName)
{
    const QString file = ColumnWidthsFilePath();
    const QString section = Section(gridName);
    // Stored lengths are those of the design font size.
    const double scale = FormFontWidthScale(*grid);
    const int columns = ColumnCount(grid);
    for (int column = 1; column < columns; ++column) {
        const int width = grid->columnWidth(column);
        // A hidden column reports width 0, so it is skipped: a stored 0 stays and keeps the column
        // hidden on the next load. Widths are divided by the scale, so 1500 twips at a scale of
        // 1.25 are stored as 1200.
        if (width > 0)
            WriteSetting(file, section, ColumnKey(column), TwipsText(PixelsToTwipsX(width, grid) / scale));
    }
    // Only row 0's height is stored, and only when the grid has a row to measure.
    if (HasDataRow(grid))
        WriteSetting(file, section, kRowHeightKey,
                     TwipsText(PixelsToTwipsY(grid->rowHeight(0), grid) / scale));
}

bool ColumnWidthStored(const QString &gridName, int column)
{
    const QString file = ColumnWidthsFilePath();
    // Without the file no width is stored, so the setting is not read at all.
    return QFileInfo::exists(file) &&
           ParseTwips(ReadSetting(file, Section(gridName), ColumnKey(column), QString())).has_value();
}

void LoadColumnWidths(QTableView *grid, const QString &gridName)
{
    const QString file = ColumnWidthsFilePath();
    // Until a width is first saved there is no file: one look instead of one
    // per column (each look is a system call on every node load).
    if (!QFileInfo::exists(file))
        return;
    const QString section = Section(gridName);
    const double scale = FormFontWidthScale(*grid);
    const int columns = ColumnCount(grid);
    for (int column = 1; column < columns; ++column) {
        const std::optional<int> twips = ParseTwips(ReadSetting(file, section, ColumnKey(column), QString()));
        if (!twips)
            continue;
        // A stored 0 hides the column; any other value shows it again, undoing a hide from an
        // earlier load.
        if (*twips == 0) {
            grid->setColumnHidden(column, true);
            continue;
        }
        grid->setColumnHidden(column, false);
        // The stored twips are scaled back up, so 1200 at a scale of 1.25 become 1500 twips before
        // the conversion to pixels.
        grid->setColumnWidth(column, TwipsToPixelsX(*twips * scale, grid));
    }
    if (HasDataRow(grid)) {
        // The row height applies only when row 0 exists, matching what SaveColumnWidths stores.
        const std::optional<int> twips = ParseTwips(ReadSetting(file, section, kRowHeightKey, QString()));
        if (twips)
            grid->setRowHeight(0, TwipsToPixelsY(*twips * scale, grid));
    }
}
