#pragma once

#include <QWidget>

class ListGrid;
class QLineEdit;
class QToolButton;

// The record navigator over the grid's lower right corner (pctNavigator):
// cmdFirst, cmdPrevious, the read-only count txtCount, cmdNext, cmdLast.
class ListNavigator : public QWidget
{
    Q_OBJECT

public:
    ListNavigator(ListGrid *grid, QWidget *parent);

    // txtCount := "current/count" of the grid, scrolling the current row
    // into view (ShowCount).
    void ShowCount();

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

private:
    void moveTo(int row);

    ListGrid *m_grid;
    QLineEdit *m_count = nullptr;
};
