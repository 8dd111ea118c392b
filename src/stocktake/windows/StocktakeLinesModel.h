#pragma once

#include "stocktake/Stocktake.h"

#include <QAbstractTableModel>

#include <functional>

// The lines of a stocktake for a grid. In counting the Counted column is
// typed into, and each entry is handed to the model's count handler before
// the line shows it; the review shows the figures a difference is made of.
class StocktakeLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Use { Counting, Review };
    enum Column { Location, Item, BarCode, Unit, Expected, Moved, OnHand, Counted, Difference, ColumnCount };

    // Takes the typed count of a line (nothing for an emptied cell); false
    // when it was refused, so the line keeps what it had.
    using CountHandler = std::function<bool(const StocktakeLine &line, std::optional<double> quantity)>;

    explicit StocktakeLinesModel(Use use, QObject *parent = nullptr);

    void setLines(const QList<StocktakeLine> &lines);
    const QList<StocktakeLine> &lines() const { return m_lines; }
    const StocktakeLine &lineAt(int row) const { return m_lines.at(row); }
    // The row of the line with that key; -1 when none.
    int rowOfLine(qint32 lineKey) const;

    void setCountHandler(CountHandler handler) { m_countHandler = std::move(handler); }
    // A read-only model (a closed stocktake) takes no typing.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The columns the use shows; the others are hidden by the window.
    bool showsColumn(int column) const;

Q_SIGNALS:
    // A typed count that is no number; the line keeps what it had.
    void notANumber(const QString &text);

private:
    Use m_use;
    QList<StocktakeLine> m_lines;
    CountHandler m_countHandler;
    bool m_readOnly = false;
};

// A typed quantity in the user's locale (or failing that with a "." for the
// decimal mark): nothing for a blank text; false in `ok` for a text that is
// no number.
std::optional<double> ParseTypedQuantity(const QString &text, bool *ok);
