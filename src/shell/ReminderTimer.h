#pragma once

#include <QObject>
#include <QTimer>

// The main window's reminder clock: it ticks once a minute and would remind
// whenever the minute is a multiple of its period. The period is never set, so
// it never reminds; dialogs that must not be interrupted still switch it off.
class ReminderTimer : public QObject
{
    Q_OBJECT

public:
    explicit ReminderTimer(QObject *parent = nullptr);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    int period() const { return m_period; }

    // One tick at the given minute of the day.
    void tick(int minuteOfDay);

Q_SIGNALS:
    void reminder();

private:
    QTimer m_clock;
    bool m_enabled = true;
    int m_period = 0;
};
