/*
 * Table model over a copied list of stocktake lines, shown one way for counting and another for
 * review. setLines replaces the whole list with a model reset. Only the Counted column of a
 * writable counting model is editable. setData parses the typed text with ParseTypedQuantity,
 * passes it to the count handler, and stores it on the line only when the handler accepts.
 */
#include "StocktakeLinesModel.h"

#include "StocktakeBook.h"
#include "data/Values.h"

#include <QBrush>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

// ok stays true for a blank text, so a blank means "clear the count" rather than an error. The
// user's locale is tried first, then the C locale, so a "." decimal mark still works where the
// locale uses another mark.
std::optional<double> ParseTypedQuantity(const QString &text, bool *ok)
{
    *ok = true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    double value = QLocale().toDouble(trimmed, ok);
    if (!*ok)
        value = QLocale::c().toDouble(trimmed, ok);
    if (!*ok)
        return std::nullopt;
    return value;
}

StocktakeLinesModel::StocktakeLinesModel(Use use, QObject *parent) : QAbstractTableModel(parent), m_use(use)
{
}

void StocktakeLinesModel::setLines(const QList<StocktakeLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

// Linear scan; when two lines share a key, the first one wins.
int StocktakeLinesModel::rowOfLine(qint32 lineKey) const
{
    for (int row = 0; row < m_lines.size(); ++row) {
        if (m_lines[row].key == lineKey)
            return row;
    }
    return -1;
}

int StocktakeLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int StocktakeLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool StocktakeLinesModel::showsColumn(int column) const
{
    if (m_use == Use::Counting)
        return column != Expected && column != Moved && column != Difference;
    return column != BarCode;
}

QVariant StocktakeLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const StocktakeLine &line = m_lines[index.row()];
    const int column = index.column();
    // Columns from Expected onward hold figures and are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return column >= Expected ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role == Qt::ToolTipRole && column == Item && line.addedWhileCounting)
        return QStringLiteral("Not on the sheet: added while counting");
    // A non-zero difference is drawn in the palette's link colour; a zero or missing difference
    // keeps the default colour.
    if (role == Qt::ForegroundRole && column == Difference) {
        const std::optional<double> difference = ShownDifference(line);
        if (difference && *difference != 0)
            return QBrush(QGuiApplication::palette().color(QPalette::Link));
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Location:
        return line.locationPath;
    case Item:
        // Only the display text carries the " *" mark, so an editor, or anything else reading
        // EditRole, gets the bare item name.
        return line.addedWhileCounting && role == Qt::DisplayRole ? line.item + QStringLiteral(" *")
                                                                  : line.item;
    case BarCode:
        return line.barCode;
    case Unit:
        return line.unit;
    case Expected:
        return FigureText(line.expected);
    case Moved:
        return FigureText(line.moved);
    case OnHand:
        return FigureText(line.onHand);
    case Counted:
        // An uncounted line shows an empty cell, not a zero.
        return line.counted ? FigureText(*line.counted) : QString();
    case Difference: {
        const std::optional<double> difference = ShownDifference(line);
        return difference ? FigureText(*difference) : QString();
    }
    default:
        return {};
    }
}

QVariant StocktakeLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Location:
        return QStringLiteral("Location");
    case Item:
        return QStringLiteral("Item");
    case BarCode:
        return QStringLiteral("Bar code");
    case Unit:
        return QStringLiteral("Unit");
    case Expected:
        return QStringLiteral("Expected at start");
    case Moved:
        return QStringLiteral("Moved since");
    case OnHand:
        // In counting, OnHand is the only figure column left shown, so it is headed simply as the
        // expected quantity.
        return m_use == Use::Counting ? QStringLiteral("Expected") : QStringLiteral("On hand now");
    case Counted:
        return QStringLiteral("Counted");
    case Difference:
        return QStringLiteral("Difference");
    default:
        return {};
    }
}

Qt::ItemFlags StocktakeLinesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_use == Use::Counting && !m_readOnly && index.column() == Counted)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool StocktakeLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checking through flags keeps the read-only and column rules in one place.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    bool ok = false;
    const std::optional<double> quantity = ParseTypedQuantity(value.toString(), &ok);
    // A text that is no number leaves the line unchanged and is reported through notANumber.
    if (!ok) {
        Q_EMIT notANumber(value.toString());
        return false;
    }
    StocktakeLine &line = m_lines[index.row()];
    // An unchanged value succeeds without calling the handler, so confirming a cell again writes
    // nothing.
    if (quantity == line.counted)
        return true;
    if (!m_countHandler)
        return false;
    // The handler sees the line with its old count, because the count is stored only after the
    // handler accepts it.
    if (!m_countHandler(line, quantity))
        return false;
    line.counted = quantity;
    // The whole row is signalled, because the Difference cell also depends on the new count.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}
