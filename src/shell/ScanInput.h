#pragma once

#include "ScanDetector.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QWidget;

// Takes bar code scans out of the keys typed into the watched widgets. The
// character keys are held back for a moment: when Enter ends a scanner's
// burst, the keys and the Enter go nowhere and `scanned` is emitted;
// otherwise they are handed on to their widget in order (on the next key
// that is no part of a scan, a pause, or the focus leaving), so a person's
// typing, the grid's keyboard search and the shortcuts work as before, only
// a few milliseconds later. Holding rather than taking back keys already
// delivered is what keeps an unknown code from changing anything: none of
// its keys ever reached the widget.
class ScanInput : public QObject
{
    Q_OBJECT

public:
    // Milliseconds since some start, for keys that carry no time stamp.
    using Clock = std::function<qint64()>;

    explicit ScanInput(QObject *parent);

    // Watches the keys sent to the widget (the one that has the focus when
    // keys are typed: an editable drop-down list itself, not its text box).
    void watch(QWidget *widget);

    // Inactive, every key goes straight on (a list without bar codes).
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The time of every key from now on, in place of the windowing system's
    // time stamps: for tests that type at a pace of their own.
    void setClock(Clock clock);

Q_SIGNALS:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QObject> target;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    bool keyPressed(QObject *watched, QKeyEvent *key);
    qint64 timeOf(const QKeyEvent *key) const;
    // Hands the held keys on to their widgets, oldest first.
    void handOnHeldKeys();

    ScanDetector m_detector;
    QList<HeldKey> m_held;
    QTimer m_pause;
    Clock m_clock;
    bool m_active = true;
    bool m_handingOn = false;
};
