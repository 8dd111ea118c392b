/*
 * Sets an up and a down arrow button beside a number box and turns each click into a step of +1 or
 * -1 on the box's text, through the caller's rule when one was given.
 */
#include "inventory/UpDownButtons.h"

#include "data/Values.h"
#include "inventory/StockMovement.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDownButtons::UpDownButtons(QLineEdit *box, QWidget *parent, Step stepRule)
    : QWidget(parent), m_box(box), m_step(std::move(stepRule)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    // Auto-repeat makes a held button click again and again, so each repeat is one more step.
    m_up->setAutoRepeat(true);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    for (QToolButton *button : {m_up, m_down}) {
        // The buttons never take focus, so the cursor and selection stay in the box while they are
        // clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);

    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDownButtons::step(int delta)
{
    if (m_step)
        m_box->setText(m_step(m_box->text(), delta));
    else
        m_box->setText(MovementNumberText(ToDouble(m_box->text()) + delta));
}
