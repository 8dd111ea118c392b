#include "ScanInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The held keys go on this long after the last of them when nothing follows:
// the detector's gap and a margin, since the timer runs on the time the keys
// are handled and the detector on the time they were pressed.
constexpr int kHandOnAfterMs = static_cast<int>(ScanDetector::kMaxKeyGapMs) + 30;

// Enter, Return, or a key that types a line end (a scanner set to end its
// codes with a line feed).
bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
           key->text() == QLatin1String("\r") || key->text() == QLatin1String("\n");
}

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// Shift (capitals), the keypad and AltGr's group switch still type text; a
// key with Ctrl, Alt or Meta is a command.
bool TypesOnly(Qt::KeyboardModifiers modifiers)
{
    return !(modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier));
}

bool IsCharacter(const QKeyEvent *key)
{
    const QString text = key->text();
    if (text.isEmpty() || key->isAutoRepeat() || !TypesOnly(key->modifiers()))
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

qint64 SteadyMilliseconds()
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

ScanInput::ScanInput(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("scanInput"));
    m_pause.setSingleShot(true);
    m_pause.setInterval(kHandOnAfterMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        m_detector.release();
        handOnHeldKeys();
    });
}

void ScanInput::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

void ScanInput::setActive(bool active)
{
    if (!active) {
        m_detector.release();
        handOnHeldKeys();
    }
    m_active = active;
}

void ScanInput::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 ScanInput::timeOf(const QKeyEvent *key) const
{
    if (m_clock)
        return m_clock();
    // The windowing system stamps each key when it was pressed, so keys that
    // waited while the program was busy keep their real pace.
    if (key->timestamp() != 0)
        return static_cast<qint64>(key->timestamp());
    return SteadyMilliseconds();
}

bool ScanInput::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_active || m_handingOn)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claimed as a key, the Enter that ends a scan reaches the filter
        // instead of a shortcut or a default button. Any other key that may
        // be a shortcut comes after the held keys, which go on first.
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsModifierKey(key->key()) || IsCharacter(key))
            return false;
        if (IsEnter(key) && TypesOnly(key->modifiers()) && m_detector.enterEndsScan(timeOf(key))) {
            event->accept();
            return true;
        }
        m_detector.release();
        handOnHeldKeys();
        return false;
    }
    case QEvent::KeyPress:
        return keyPressed(watched, static_cast<QKeyEvent *>(event));
    case QEvent::FocusOut:
        m_detector.release();
        handOnHeldKeys();
        return false;
    default:
        return false;
    }
}

bool ScanInput::keyPressed(QObject *watched, QKeyEvent *key)
{
    if (IsModifierKey(key->key()))
        return false;
    if (IsEnter(key) && TypesOnly(key->modifiers()) && !key->isAutoRepeat()) {
        const ScanDetector::Step step = m_detector.enter(timeOf(key));
        if (step.code) {
            m_held.clear();
            m_pause.stop();
            Q_EMIT scanned(*step.code);
            return true;
        }
        handOnHeldKeys();
        return false;
    }
    if (IsCharacter(key)) {
        const ScanDetector::Step step = m_detector.character(key->text(), timeOf(key));
        if (step.releaseHeld)
            handOnHeldKeys();
        m_held.append({watched, key->key(), key->modifiers(), key->text()});
        m_pause.start();
        return true;
    }
    m_detector.release();
    handOnHeldKeys();
    return false;
}

void ScanInput::handOnHeldKeys()
{
    m_pause.stop();
    const QList<HeldKey> held = std::exchange(m_held, {});
    m_handingOn = true;
    for (const HeldKey &key : held) {
        if (!key.target)
            continue;
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(key.target, &press);
    }
    m_handingOn = false;
}
