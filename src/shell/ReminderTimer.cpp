#include "ReminderTimer.h"

#include <QTime>

ReminderTimer::ReminderTimer(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LongTimer1"));
    m_clock.setInterval(60 * 1000);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        const QTime now = QTime::currentTime();
        tick(now.hour() * 60 + now.minute());
    });
    m_clock.start();
}

void ReminderTimer::tick(int minuteOfDay)
{
    if (m_enabled && m_period > 0 && minuteOfDay % m_period == 0)
        Q_EMIT reminder();
}
