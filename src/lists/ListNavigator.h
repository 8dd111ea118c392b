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
    // into view when asked (ShowCount).
    void ShowCount(bool scrollIntoView = true);

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(int row);
    // The count box wide enough for "0000000/0000000" in its font.
    void fitCountToFont();

    ListGrid *m_grid;
    QLineEdit *m_count = nullptr;
};
