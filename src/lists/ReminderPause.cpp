/*
 * Pauses the reminder timer for one scope: the constructor saves its enabled state and switches it
 * off, and the destructor puts that state back. QPointer skips the restore when the timer was
 * deleted meanwhile.
 */
#include "ReminderPause.h"

#include "shell/ReminderTimer.h"

#include <QApplication>
#include <QWidget>

ReminderPause::ReminderPause() : m_timer(findTimer())
{
    if (!m_timer)
        return;
    m_wasEnabled = m_timer->isEnabled();
    m_timer->setEnabled(false);
}

ReminderPause::~ReminderPause()
{
    if (m_timer)
        m_timer->setEnabled(m_wasEnabled);
}

ReminderTimer *ReminderPause::findTimer()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only direct children named LongTimer1 count; the first window holding one wins.
        if (auto *timer =
                window->findChild<ReminderTimer *>(QStringLiteral("LongTimer1"), Qt::FindDirectChildrenOnly))
            return timer;
    }
    return nullptr;
}
