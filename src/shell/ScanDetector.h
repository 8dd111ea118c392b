#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Tells a bar code scanner from a person at the keyboard. A scanner types
// its code as keys and ends with Enter, far faster than anyone types; the
// detector is fed the character keys and Enter with the time each was
// pressed, and holds the characters back until it knows which it was: a
// scan ends at an Enter that follows a fast enough burst, and anything else
// releases the held keys to go where they were typed.
//
// Times are in milliseconds on any clock that only goes forward (the
// windowing system's key time stamps, or a test's own).
class ScanDetector
{
public:
    // A USB or Bluetooth scanner in keyboard mode sends a character every
    // 2-16 ms (a key-down and a key-up report per character at the port's
    // 1-8 ms polling); the slow ones that insert a pause between characters
    // stay near 20-30 ms. A person typing even 120 words a minute leaves
    // about 100 ms between keys, and only two overlapping keys come closer.
    // So a scan is a run of keys none more than 50 ms after the one before,
    // ending in Enter as fast; four keys at that pace are no person's typing.
    static constexpr qint64 kMaxKeyGapMs = 50;
    static constexpr int kMinCodeLength = 4;

    struct Step
    {
        // The keys held before this one are no scan: hand them on now, in
        // the order they came, before the key just fed.
        bool releaseHeld = false;
        // The key just fed is held (a character); otherwise it goes on.
        bool holdKey = false;
        // A scan ended with this Enter: its code. The held keys and the
        // Enter are the scanner's and go nowhere.
        std::optional<QString> code;
    };

    // A key that types text (a character, a blank): held as a possible part
    // of a scan.
    Step character(const QString &text, qint64 timeMs);
    // Enter or Return.
    Step enter(qint64 timeMs);
    // Whether Enter at that time would end a scan (asked before the key
    // arrives, so that no shortcut takes it first).
    bool enterEndsScan(qint64 timeMs) const;
    // Any other key, a pause after the last key, the focus leaving: the held
    // keys are no scan. Returns whether any were held.
    bool release();

    int heldCount() const { return static_cast<int>(m_held.size()); }

private:
    bool continuesBurst(qint64 timeMs) const;

    QStringList m_held;
    qint64 m_lastKeyMs = 0;
};
