/*
 * Builds the record navigator: four flat buttons around a read-only count box, laid out left to
 * right as First, Previous, count, Next, Last. Each button calls a move step that checks the
 * wanted row against the grid's current row and row count. moveTo then selects that row and
 * refreshes the count text. The count box keeps a fixed width that is recomputed whenever its font
 * changes.
 */
#include "ListNavigator.h"

#include "ListGrid.h"
#include "ListSidePanel.h"
#include "shell/Prompts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <exception>

ListNavigator::ListNavigator(ListGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("pctNavigator"));
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    const auto addButton = [this, row](const char *name, const QString &toolTip,
                                       QStyle::StandardPixmap picture, void (ListNavigator::*step)()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(toolTip);
        button->setIcon(StandardPicture(picture));
        button->setAutoRaise(true);
        // Without focus the buttons leave keyboard focus where it was, so a click does not pull it
        // off the grid.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, step);
        row->addWidget(button);
    };
    addButton("cmdFirst", QStringLiteral("First record"), QStyle::SP_MediaSkipBackward,
              &ListNavigator::moveFirst);
    addButton("cmdPrevious", QStringLiteral("Previous record"), QStyle::SP_MediaSeekBackward,
              &ListNavigator::movePrevious);
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("txtCount"));
    m_count->setReadOnly(true);
    m_count->setFocusPolicy(Qt::NoFocus);
    m_count->setAlignment(Qt::AlignCenter);
    fitCountToFont();
    // The filter catches later font changes of the box; the width is first fitted just above.
    m_count->installEventFilter(this);
    row->addWidget(m_count);
    addButton("cmdNext", QStringLiteral("Next record"), QStyle::SP_MediaSeekForward,
              &ListNavigator::moveNext);
    addButton("cmdLast", QStringLiteral("Last record"), QStyle::SP_MediaSkipForward,
              &ListNavigator::moveLast);
}

void ListNavigator::fitCountToFont()
{
    m_count->setFixedWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000000/0000000")));
}

bool ListNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_count && event->type() == QEvent::FontChange)
        fitCountToFont();
    return QWidget::eventFilter(watched, event);
}

void ListNavigator::ShowCount(bool scrollIntoView)
{
    m_count->setText(m_grid->countText());
    // An empty count means no result set is open, so there is no row to scroll to.
    if (scrollIntoView && !m_count->text().isEmpty())
        m_grid->scrollCurrentRowIntoView();
}

void ListNavigator::moveFirst()
{
    if (m_grid->dataRowCount() > 0)
        moveTo(1);
}

void ListNavigator::movePrevious()
{
    if (m_grid->currentRow() > 1)
        moveTo(m_grid->currentRow() - 1);
}

void ListNavigator::moveNext()
{
    const int row = m_grid->currentRow();
    // Row 0 means no current row, so nothing moves; on the last row, e.g. 120 of 120, the step
    // stops too.
    if (row >= 1 && row < m_grid->dataRowCount())
        moveTo(row + 1);
}

void ListNavigator::moveLast()
{
    if (m_grid->dataRowCount() > 0)
        moveTo(m_grid->dataRowCount());
}

void ListNavigator::moveTo(int row)
{
    // An error from selecting the row is shown as a message instead of leaving the button's click
    // slot.
    try {
        m_grid->selectRow(row);
        ShowCount();
    } catch (const std::exception &error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}
