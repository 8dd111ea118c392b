// Scans told from typing: the detector on keys with times of the test's own,
// and the key filter on a text box driven with QTest at a pace the test
// sets.

#include "shell/ScanDetector.h"
#include "shell/ScanInput.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// One key press as the detector sees it, at a time in ms chosen by the test rather than read from
// a clock.
struct Key
{
    QString text; // "\n" for Enter
    qint64 ms = 0;
};
using Keys = QList<Key>;

// Keys typed one after another, `step` ms apart, starting at `start`.
Keys Typed(const QString &text, qint64 start, qint64 step)
{
    // Typed("ab", 140, 25) gives "a" at 140 and "b" at 165; Enter is just the character "\n" in
    // the text.
    Keys keys;
    for (int i = 0; i < text.size(); ++i)
        keys.append({text.mid(i, 1), start + i * step});
    return keys;
}

// What the detector lets through and what it takes as scans, fed as the
// key filter feeds it; "⏎" stands for an Enter handed on.
struct Outcome
{
    QString handedOn;
    QStringList codes;
};

// Feed mirrors the key filter: keys the detector holds wait in `held`, and keys it lets through go
// straight to handedOn. A scan's Enter drops what is held, and any other Enter hands the held keys
// on before ⏎.
Outcome Feed(const Keys &keys)
{
    ScanDetector detector;
    Outcome outcome;
    QString held;
    // std::exchange leaves held empty, so a key is never handed on twice.
    const auto handOn = [&] { outcome.handedOn += std::exchange(held, QString()); };
    for (const Key &key : keys) {
        if (key.text == QLatin1String("\n")) {
            const ScanDetector::Step step = detector.enter(key.ms);
            if (step.code) {
                outcome.codes << *step.code;
                // The held characters are the code itself, so they are thrown away instead of
                // reaching the text.
                held.clear();
                continue;
            }
            handOn();
            outcome.handedOn += QStringLiteral("⏎");
            continue;
        }
        const ScanDetector::Step step = detector.character(key.text, key.ms);
        // Held keys go on before the current one so that typed order is kept.
        if (step.releaseHeld)
            handOn();
        if (step.holdKey)
            held += key.text;
        else
            outcome.handedOn += key.text;
        // The mirror must agree with the detector's own count; on a mismatch a marker string is
        // returned that fails the comparison with a readable message.
        if (detector.heldCount() != held.size())
            return {QStringLiteral("held counts differ"), {}};
    }
    // The pause after the last key.
    detector.release();
    handOn();
    return outcome;
}

} // namespace

// Needed for QTest::addColumn<Keys> and QFETCH to carry the key lists.
Q_DECLARE_METATYPE(Keys)

class TestScanInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detector_data();
    void detector();

    void scanGoesNowhereButTheSignal();
    void typingReachesTheBoxInOrder();
    void burstWithoutEnterIsHandedOnAfterAPause();
    void inactiveLetsEveryKeyThrough();

private:
    // A text box in a window with an Enter shortcut, the filter watching
    // the box on the test's clock.
    struct Form
    {
        // The box, the action and the ScanInput are children of window, so they go when the Form
        // is destroyed.
        QWidget window;
        QLineEdit *box = nullptr;
        ScanInput *scan = nullptr;
        // Counts triggers of the window's Return shortcut, showing whether an Enter got past the
        // filter.
        int enterShortcuts = 0;
    };
    std::unique_ptr<Form> makeForm();
    void type(const QString &text, qint64 step);
    void enter();

    // The filter's clock, read through setClock; tests move it by hand, so key gaps are exact
    // whatever the real time is.
    qint64 m_now = 0;
    QLineEdit *m_box = nullptr;
};

void TestScanInput::detector_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("handedOn");

    const QString ean = QStringLiteral("4006381333931");
    QTest::newRow("fast with Enter") << Typed(ean + "\n", 0, 4) << QStringList{ean} << QString();
    QTest::newRow("fast without Enter") << Typed(ean, 0, 4) << QStringList() << ean;
    QTest::newRow("slow typing") << Typed("abcd\n", 0, 120) << QStringList() << "abcd⏎";
    // Keys fall at 0, 20, 140 and 165 with Enter at 260: the 120 ms jump after "b" breaks the run,
    // so nothing counts as a scan.
    QTest::newRow("a fast typist's overlapping keys")
        << Typed("ab", 0, 20) + Typed("cd", 140, 25) + Typed("\n", 260, 1) << QStringList() << "abcd⏎";
    // Four digits at 0 to 15, then a 285 ms pause before "5", so no run ends in a scan.
    QTest::newRow("fast burst, then a slow key")
        << Typed("1234", 0, 5) + Typed("5\n", 300, 5) << QStringList() << "12345⏎";
    QTest::newRow("fast burst, Enter late")
        << Typed("40063813", 0, 5) + Typed("\n", 400, 0) << QStringList() << "40063813⏎";
    // "x" at 0 is handed on by itself, and the scan starting at 500 is still found.
    QTest::newRow("a typed key, then a scan")
        << Typed("x", 0, 0) + Typed(ean + "\n", 500, 8) << QStringList{ean} << "x";
    // The first Enter falls at 24 and the second code starts at 30.
    QTest::newRow("two scans in a row") << Typed("12345678\n", 0, 3) + Typed("87654321\n", 30, 3)
                                        << QStringList{"12345678", "87654321"} << QString();
    QTest::newRow("very long code") << Typed(QString(60, QLatin1Char('7')) + "\n", 0, 2)
                                    << QStringList{QString(60, QLatin1Char('7'))} << QString();
    QTest::newRow("letters and blanks")
        << Typed("ABC-12 x/z\n", 0, 6) << QStringList{"ABC-12 x/z"} << QString();
    QTest::newRow("four characters are a scan") << Typed("A1B2\n", 0, 10) << QStringList{"A1B2"} << QString();
    QTest::newRow("three are not") << Typed("A1B\n", 0, 10) << QStringList() << "A1B⏎";
    // Every gap equals kMaxKeyGapMs, which still counts as a scan.
    QTest::newRow("gaps of exactly the limit")
        << Typed("98765\n", 0, ScanDetector::kMaxKeyGapMs) << QStringList{"98765"} << QString();
    // "987" falls at 0, 5 and 10, so the gap before "6" is kMaxKeyGapMs + 1.
    QTest::newRow("one gap just over it")
        << Typed("987", 0, 5) + Typed("65\n", 10 + ScanDetector::kMaxKeyGapMs + 1, 5) << QStringList()
        << "98765⏎";
    QTest::newRow("Enter alone") << Typed("\n", 0, 0) << QStringList() << "⏎";
    // "6" comes at 10, earlier than the "5"s at 1000 to 1006.
    QTest::newRow("a clock that went back")
        << Typed("5555", 1000, 2) + Typed("6\n", 10, 2) << QStringList() << "55556⏎";
}

void TestScanInput::detector()
{
    QFETCH(Keys, keys);
    QFETCH(QStringList, codes);
    QFETCH(QString, handedOn);

    const Outcome outcome = Feed(keys);
    QCOMPARE(outcome.codes, codes);
    QCOMPARE(outcome.handedOn, handedOn);
}

// --- The key filter ----------------------------------------------------------------------

std::unique_ptr<TestScanInput::Form> TestScanInput::makeForm()
{
    auto form = std::make_unique<Form>();
    auto *layout = new QVBoxLayout(&form->window);
    form->box = new QLineEdit(&form->window);
    layout->addWidget(form->box);
    auto *enterAction = new QAction(&form->window);
    enterAction->setShortcut(QKeySequence(Qt::Key_Return));
    form->window.addAction(enterAction);
    // The raw pointer is enough: the action is a child of window, which lives inside the Form.
    connect(enterAction, &QAction::triggered, &form->window, [raw = form.get()] { ++raw->enterShortcuts; });
    form->scan = new ScanInput(&form->window);
    // The lambda captures this, so the filter reads m_now for as long as the test object lives.
    form->scan->setClock([this] { return m_now; });
    form->scan->watch(form->box);
    form->window.show();
    form->window.activateWindow();
    // Key clicks only reach the focused box in an active window; a failure only warns.
    if (!QTest::qWaitForWindowActive(&form->window))
        qWarning("the test window did not become active");
    form->box->setFocus();
    m_box = form->box;
    // Set after setup, so every form starts its keys at the same time.
    m_now = 1000;
    return form;
}

void TestScanInput::type(const QString &text, qint64 step)
{
    for (const QChar c : text) {
        // The clock moves before each click, so the filter sees exactly `step` ms between keys;
        // toLatin1 limits text to Latin-1 characters.
        m_now += step;
        QTest::keyClick(m_box, c.toLatin1());
    }
}

void TestScanInput::enter()
{
    // Enter comes 3 ms after the last key, well inside a scan's pace.
    m_now += 3;
    QTest::keyClick(m_box, Qt::Key_Return);
}

void TestScanInput::scanGoesNowhereButTheSignal()
{
    const auto form = makeForm();
    form->box->setText(QStringLiteral("kept"));
    QSignalSpy scans(form->scan, &ScanInput::scanned);
    QSignalSpy returns(form->box, &QLineEdit::returnPressed);

    type(QStringLiteral("Code-128 x"), 4);
    enter();
    QCOMPARE(scans.size(), 1);
    QCOMPARE(scans.first().first().toString(), QStringLiteral("Code-128 x"));
    // A scan reaches neither the box text, returnPressed nor the shortcut.
    QCOMPARE(form->box->text(), QStringLiteral("kept"));
    QCOMPARE(returns.size(), 0);
    QCOMPARE(form->enterShortcuts, 0);

    // An Enter after it is the person's again.
    enter();
    QCOMPARE(form->enterShortcuts, 1);
    QCOMPARE(scans.size(), 1);

    // A scanner set to end its codes with a line feed.
    type(QStringLiteral("12345678"), 4);
    m_now += 4;
    // A line feed key event with "\n" text, instead of Key_Return.
    QTest::sendKeyEvent(QTest::Click, form->box, Qt::Key(0x0a), QStringLiteral("\n"), Qt::NoModifier);
    QCOMPARE(scans.size(), 2);
    QCOMPARE(scans.last().first().toString(), QStringLiteral("12345678"));
    QCOMPARE(form->box->text(), QStringLiteral("kept"));
}

void TestScanInput::typingReachesTheBoxInOrder()
{
    const auto form = makeForm();
    QSignalSpy scans(form->scan, &ScanInput::scanned);

    // Each key goes on when the next comes too late to belong to a scan.
    type(QStringLiteral("Saw"), 150);
    // Keys 150 ms apart: each is held until the next arrives, so "w" is still waiting.
    QCOMPARE(form->box->text(), QStringLiteral("Sa"));
    // A key that types nothing hands the held ones on before itself.
    QTest::keyClick(form->box, Qt::Key_Backspace);
    // "w" is handed on and then erased by Backspace, so the text is back to "Sa".
    QCOMPARE(form->box->text(), QStringLiteral("Sa"));
    // Fast keys too short to be a code, and Enter: all typed, Enter included.
    type(QStringLiteral("ix"), 5);
    enter();
    QCOMPARE(form->box->text(), QStringLiteral("Saix"));
    QCOMPARE(form->enterShortcuts, 1);
    QCOMPARE(scans.size(), 0);
}

void TestScanInput::burstWithoutEnterIsHandedOnAfterAPause()
{
    const auto form = makeForm();
    QSignalSpy scans(form->scan, &ScanInput::scanned);
    type(QStringLiteral("4006381333931"), 3);
    // The burst is still held right after typing.
    QCOMPARE(form->box->text(), QString());
    // m_now does not move here; the pause is the real time that QTRY_COMPARE spends running the
    // event loop until the text arrives.
    QTRY_COMPARE(form->box->text(), QStringLiteral("4006381333931"));
    QCOMPARE(scans.size(), 0);
}

void TestScanInput::inactiveLetsEveryKeyThrough()
{
    const auto form = makeForm();
    form->scan->setActive(false);
    QSignalSpy scans(form->scan, &ScanInput::scanned);
    // Eight keys 2 ms apart would be a scan if the filter were active.
    type(QStringLiteral("12345678"), 2);
    QCOMPARE(form->box->text(), QStringLiteral("12345678"));
    enter();
    QCOMPARE(scans.size(), 0);
    QCOMPARE(form->enterShortcuts, 1);
}

QTEST_MAIN(TestScanInput)
#include "tst_scaninput.moc"
