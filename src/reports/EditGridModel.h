#pragma once

#include "data/FieldType.h"
#include "data/RecordSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

// The table behind the history grid: the rows of a query (formatted by the
// grid-filling rules when the view asks), an optional computed column, blank
// rows appended after the records, texts written into single cells, and a
// background colour per row. Rows and columns are 0-based data rows here;
// the grid adds its header row on top.
class EditGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit EditGridModel(QObject *parent = nullptr);

    // Takes the open record set; an empty one gets one blank row. Clears
    // every written text, colour and computed column.
    void setRecords(RecordSet records);

    int recordCount() const { return m_recordRows; }
    int blankRows() const { return m_blankRows; }
    // Keeps the records and appends or removes blank rows; never fewer than 0.
    void setBlankRows(int count);

    QString fieldName(int column) const { return m_names.value(column); }
    FieldType fieldType(int column) const;
    // The value of column 0 of a record row; 0 for a blank row.
    qint32 keyAt(int row) const;

    QString text(int row, int column) const;
    // The value behind a cell's text (GridValueRole): a written text, an
    // amount, the record's value; null on a blank row.
    QVariant value(int row, int column) const;
    void setText(int row, int column, const QString &text);

    // The column shown from numbers computed for every record row (amounts),
    // formatted with two decimals; a text written into a cell still wins.
    void setComputedColumn(int column, std::vector<double> values);

    QColor rowColor(int row) const { return m_rowColors.value(row); }
    // The text colour of every cell of a row, in place of the number colours.
    void setRowTextColor(int row, const QColor &color);
    QColor rowTextColor(int row) const { return m_rowTextColors.value(row); }
    void setRowColor(int row, const QColor &color);

    // Cells of fractional number columns (and the computed column) are drawn
    // in the negative colour below 0, else in the positive colour.
    // The number colours, and the grid's background (its text keeps to it).
    void setNumberColors(const QColor &negative, const QColor &positive,
                         const QColor &background = Qt::white);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    bool isFractionalColumn(int column) const;

    RecordSet m_records;
    int m_recordRows = 0;
    int m_blankRows = 0;
    QStringList m_names;
    QStringList m_headings;
    std::vector<FieldType> m_types;
    std::vector<bool> m_money; // IsMoneyField per column
    QHash<quint64, QString> m_written;
    std::optional<int> m_computedColumn;
    std::vector<double> m_computed;
    QHash<int, QColor> m_rowColors;
    QHash<int, QColor> m_rowTextColors;
    QColor m_negative = Qt::red;
    QColor m_positive = Qt::black;
    QColor m_background = Qt::white;
};

// A number with two decimals ("0.00" and "#0.00" both give this) in the
// user's locale, never "-0.00": MoneyText.
QString TwoDecimals(double value);
