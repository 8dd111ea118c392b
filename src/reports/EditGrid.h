#pragma once

#include "reports/GridReport.h"

#include <QColor>
#include <QString>
#include <QWidget>

class EditGridModel;
class QLabel;
class QLineEdit;
class QTableView;
class RecordSet;

// The history grid of the record editors: the rows of a query with amounts
// (quantity × price) and their total in a box under the grid, row colours,
// and printing through the grid report.
//
// Rows are counted as the grid shows them: row 0 is the header row (the
// column captions), the records follow from row 1, then any blank rows.
// Columns are 0-based; column 0 holds the record key and is hidden. Widths
// are in twips; a width of 0 hides the column.
class EditGrid : public QWidget
{
    Q_OBJECT

public:
    explicit EditGrid(QWidget *parent = nullptr);
    ~EditGrid() override;

    // --- Settings read by the next load ---
    bool TotalVisible = true;
    int ActNumber = 2;       // quantity column
    int ActRateNumber = 3;   // price column
    int ActAmountNumber = 4; // amount column (quantity × price)
    int EstNumber = 0;       // with EstRateNumber: a second total of their products; 0 = none
    int EstRateNumber = 0;
    QColor NegativeColor = QColor(255, 0, 0);
    QColor PositiveColor = QColor(0, 0, 0);
    QString FontName;    // empty keeps the grid's font
    double FontSize = 0; // points; used between 7 and 30 (both excluded)
    int FontCharSet = 0; // kept for the settings; fonts on this platform carry no character set

    // Report columns to total when printing, comma-separated ("2,4"); empty
    // for none.
    QString Total;

    // Runs the query and shows its rows; an empty result shows one blank
    // row. Then computes the amounts and the total. A failed query (handled
    // by OpenQuery) leaves the grid as it was.
    void Show_Recordset(const QString &sql);
    // The same for rows already read.
    void showRecords(RecordSet records);

    int Rows() const;
    // Keeps the records and adds or removes blank rows at the end.
    void setRows(int rows);
    int Cols() const;
    int Row() const; // the current row; 0 when there is none
    void setRow(int row);
    int Col() const;
    void setCol(int column);

    int ColWidth(int column) const;
    void setColWidth(int column, int twips);
    QString TextMatrix(int row, int column) const;
    void setTextMatrix(int row, int column, const QString &text);
    QColor RowColor(int row) const; // invalid when the row has none
    void setRowColor(int row, const QColor &color);
    QColor RowTextColor(int row) const; // invalid when the row has none
    void setRowTextColor(int row, const QColor &color);

    // Places the total box: the caption before it, the estimate box (hidden
    // at width 0) and the total box at `totalLeft` from the grid's left.
    void TotalPos(const QString &caption, int estimateWidth, int totalWidth, int totalLeft);
    QString totalText() const;
    QString estimateText() const;

    // Makes the first record row whose key is `key` current, scrolls it to
    // the top and focuses the grid; keys of 0 or less do nothing.
    void FindKey(qint32 key);

    // What the grid report prints: every column with its caption, width,
    // field name and type, and every row after the header row.
    GridReportContents reportContents() const;
    // Prints the grid through the grid report, totalling the report columns
    // listed in Total.
    void PreviewGrid(const QString &title, const QString &title2 = QString());

    QTableView *view() const { return m_view; }

Q_SIGNALS:
    void DblClick();
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFont();
    void computeAmounts();
    void placeTotalBar();
    bool isColumn(int column) const;

    EditGridModel *m_model;
    QTableView *m_view;
    QWidget *m_totalBar;
    QLabel *m_totalCaption;
    QLineEdit *m_estimate;
    QLineEdit *m_total;
    QList<int> m_widths;
    int m_estimateWidth = 0;
    int m_totalWidth = 1100;
    int m_totalLeft = 3200;
};
