#pragma once

#include "ColumnTable.h"
#include "data/RecordSet.h"

#include <QPixmap>
#include <QStringList>
#include <QTableView>

#include <functional>

class GridModel;
class QLabel;

// The grid of a list window (DataGrid1): a table view over the list result
// set through a GridModel, so no cell is copied and large lists show at
// once. Column 0 holds the record key and stays hidden. Rows are counted
// from 1 as the list windows count them (the header is row 0); 0 means no
// row.
class ListGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ListGrid(QWidget *parent = nullptr);
    ~ListGrid() override;

    // The records on display; open while they are shown.
    RecordSet &records() { return m_records; }
    GridModel *gridModel() const { return m_model; }

    // Shows the result set: a blank record (key 0, never saved) when it is
    // empty, the kept sort applied (a sort that does not fit is dropped),
    // row 1 current.
    void showRecords(const QString &sortClause);
    // Shows the result set as it comes: no blank row, no sort.
    void showRecordsAsTheyCome();
    // Shows nothing.
    void clearRecords();

    // Header captions from the column table (the first equal field name);
    // with specialHeaders also "Date" and "Date return" for DateAct and
    // DateBack, "Quantity", and "On Location" over the last column of the
    // location view; bold. Then the stored widths of widthsName and row 1
    // selected.
    void FormatGridHeader(const ColumnTable &columns, bool locationsView, const QString &widthsName,
                          bool specialHeaders = true);

    // Whether a column width or the row height differs from what was last
    // loaded from or saved to the width file; marking records the present
    // sizes as saved. Saving unchanged sizes would only rewrite the file.
    bool sizesChangedSinceStored() const;
    void markSizesStored();

    int dataRowCount() const;
    // The row the last click or key moved to; the end a Shift+click moved.
    int currentRow() const;
    // Makes the row current, selected across the visible columns.
    void selectRow(int row);
    // The selection is one range of rows: a plain click or key move starts
    // it, Shift+ and Ctrl+click (and Shift with a key) extend it from the
    // row it started on to the current row. So what is highlighted is what
    // a command on "the selected rows" acts on.
    // The row the selection started on; the current row when none.
    int selectionStartRow() const;
    // The first and last row of the selection, the current row included;
    // {0, 0} without rows.
    std::pair<int, int> selectedRowRange() const;
    int topRow() const;
    void setTopRow(int row);
    // The key (column 0) of a row; 0 for the blank row or outside the rows.
    qint32 rowKey(int row) const;
    // The first row holding the key; 0 when none.
    int rowOfKey(qint32 key) const;
    // The text of a cell as shown.
    QString cellText(int row, int column) const;
    // "current/count", e.g. "3/120"; empty when no result set is open.
    QString countText() const;
    // Scrolls so that the current row is visible, as the top row when it
    // was not.
    void scrollCurrentRowIntoView();

    // Sorting by a header click: toggles SortDirection (the first click sorts
    // ascending), sorts the result set in memory by shownFields[column] and
    // shows it again. False when there is nothing to sort by.
    bool sortByColumn(int column, const QStringList &shownFields);
    // The sort of the last header click as the result set reported it, and
    // its direction ("asc"/"desc"); empty before the first click.
    QString SortClause;
    QString SortDirection;

    // Top of the first data row in twips, taken after every node load: a
    // press above it is a press on the header.
    int headerBottomTwips() const;

    // Dragging rows: allowed by the list view; a press in column 1 of a row
    // with a key arms it, the first move starts it.
    void setDragAllowed(bool allowed) { m_dragAllowed = allowed; }
    bool dragArmed() const { return m_dragArmed; }
    // The picture a dragged row shows.
    void setDragIcon(const QPixmap &icon) { m_dragIcon = icon; }

    // Rows drawn in the warning colours (an overdue rent): the test is asked
    // with the row number (from 1) whenever a row is painted, so it follows
    // a sort. nullptr marks no row.
    void setRowWarning(std::function<bool(int row)> warned);
    bool rowWarned(int row) const;
    // The value behind a cell (GridValueRole): what a row test reads.
    QVariant cellValue(int row, int column) const;

Q_SIGNALS:
    void currentRowChanged();
    void editRequested(); // Enter on a data row
    void headerPressed(int column);
    void cellPressed(int row, int column);
    void scrolled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // While no width of the name column is stored, it takes the width the
    // other columns leave, and never less than its own.
    void fillNameColumn();
    // Rows tall enough for the grid's text.
    void fitRowsToFont();
    void bindModel();
    void paintGridLines();
    void startRowDrag();
    void showSortArrow(int column);

    RecordSet m_records;
    GridModel *m_model = nullptr;
    QWidget *m_sortPanel = nullptr; // pctSort
    QLabel *m_ascArrow = nullptr;   // imgAsc
    QLabel *m_descArrow = nullptr;  // imgDesc
    bool m_dragAllowed = false;
    bool m_dragArmed = false;
    int m_dragRow = -1; // view row painted red while dragged
    // Row of the selection's start, 1-based; 0 when unknown. Set from the
    // selection command a click or key gives, which is const.
    mutable int m_selectionStartRow = 0;
    QPixmap m_dragIcon;
    QList<int> m_storedSizes;
    std::function<bool(int row)> m_rowWarning;
    bool m_nameFills = false;
    bool m_fillingName = false;
    int m_nameWidth = 0; // the name column's own width while it fills
    friend class ListGridDelegate;
};
