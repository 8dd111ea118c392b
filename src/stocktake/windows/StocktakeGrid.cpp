/*
 * Keeps one column of a QTableView as wide as the room the other shown columns leave in the
 * viewport. FitItemColumn attaches a fitter that the grid owns, so it is deleted with the grid.
 * The fitter refits on every viewport resize and whenever another column changes width.
 */
#include "StocktakeGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace {

class ItemColumnFitter : public QObject
{
public:
    ItemColumnFitter(QTableView *grid, int itemColumn, int minimum)
        : QObject(grid), m_grid(grid), m_itemColumn(itemColumn), m_minimum(minimum)
    {
        // The viewport is watched rather than the view, because its width is the room the cells
        // really get once the frame and scroll bars are taken off.
        grid->viewport()->installEventFilter(this);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            // The item column's own resize, which fit itself causes, is skipped so that fitting
            // does not set off fitting again.
            if (section != m_itemColumn)
                fit();
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

    void fit()
    {
        QHeaderView *header = m_grid->horizontalHeader();
        int others = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (column != m_itemColumn && !header->isSectionHidden(column))
                others += header->sectionSize(column);
        }
        // For example, a viewport of 800 with 340 in the other columns gives 460, and a viewport
        // of 450 gives 110, which is raised to the minimum.
        const int width = qMax(m_minimum, m_grid->viewport()->width() - others);
        if (header->sectionSize(m_itemColumn) != width)
            header->resizeSection(m_itemColumn, width);
    }

private:
    QTableView *m_grid;
    int m_itemColumn;
    int m_minimum;
};

} // namespace

void FitItemColumn(QTableView *grid, int itemColumn, int minimum)
{
    grid->horizontalHeader()->setSectionResizeMode(itemColumn, QHeaderView::Interactive);
    new ItemColumnFitter(grid, itemColumn, minimum);
}
