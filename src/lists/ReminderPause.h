#pragma once

#include <QPointer>

class ReminderTimer;

// Switches the main window's reminder timer off for its lifetime and then back
// to the state it had, so that no reminder interrupts a modal dialog. Finds
// the timer by its name among the top-level windows; without one it does
// nothing.
class ReminderPause
{
public:
    ReminderPause();
    ~ReminderPause();
    ReminderPause(const ReminderPause &) = delete;
    ReminderPause &operator=(const ReminderPause &) = delete;

    // The running program's reminder timer, or nullptr.
    static ReminderTimer *findTimer();

private:
    QPointer<ReminderTimer> m_timer;
    bool m_wasEnabled = false;
};
