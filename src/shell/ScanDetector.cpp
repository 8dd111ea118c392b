#include "ScanDetector.h"

bool ScanDetector::continuesBurst(qint64 timeMs) const
{
    // A clock that went back (a key time stamp from another source) counts
    // as a pause: better a missed scan than a person's keys taken for one.
    return !m_held.isEmpty() && timeMs >= m_lastKeyMs && timeMs - m_lastKeyMs <= kMaxKeyGapMs;
}

ScanDetector::Step ScanDetector::character(const QString &text, qint64 timeMs)
{
    Step step;
    if (!m_held.isEmpty() && !continuesBurst(timeMs))
        step.releaseHeld = release();
    m_held.append(text);
    m_lastKeyMs = timeMs;
    step.holdKey = true;
    return step;
}

bool ScanDetector::enterEndsScan(qint64 timeMs) const
{
    return m_held.size() >= kMinCodeLength && continuesBurst(timeMs);
}

ScanDetector::Step ScanDetector::enter(qint64 timeMs)
{
    Step step;
    if (enterEndsScan(timeMs)) {
        step.code = m_held.join(QString());
        m_held.clear();
        return step;
    }
    step.releaseHeld = release();
    return step;
}

bool ScanDetector::release()
{
    const bool held = !m_held.isEmpty();
    m_held.clear();
    return held;
}
