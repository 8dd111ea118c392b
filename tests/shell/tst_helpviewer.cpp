/*
 * Drives the help window the way the program does. Each test first copies the built pages into the
 * test's program folder, opens topics through ShowHelpTopic, and then looks at the one HelpViewer
 * through its browser's source URL, document layout, scroll bar and named child actions and
 * widgets. init installs fresh pages before every test, so a page removed by one test is back for
 * the next. cleanup clears the URL opener hook and closes the viewer. ShownTarget reduces the
 * shown page to a file name plus fragment, the same form HelpTopicTarget returns, so the two
 * compare directly.
 */
#include "shell/HelpViewer.h"

#include "TestHome.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString BuiltHelpFolder()
{
    return QDir(qEnvironmentVariable("STOCKLANE_TEMPLATES")).filePath(QStringLiteral("help"));
}

// Puts the built help pages into the test's program folder, where the
// program looks first.
void InstallHelpPages()
{
    const QString target = TestHome::path(QStringLiteral("help"));
    QDir().mkpath(target);
    const QDir source(BuiltHelpFolder());
    // Each old copy is removed first because QFile::copy does not overwrite. Without that, a page
    // changed or deleted by an earlier test would stay as it was. Only plain files are copied;
    // subfolders are not carried over.
    for (const QString &name : source.entryList(QDir::Files)) {
        QFile::remove(QDir(target).filePath(name));
        QVERIFY(QFile::copy(source.filePath(name), QDir(target).filePath(name)));
    }
}

// The top of the block holding the named anchor, in document coordinates;
// -1 when the page has no such anchor.
qreal AnchorTop(const QTextDocument *document, const QString &anchor)
{
    // An anchor can sit on a block's own character format or on any fragment inside the block, so
    // both are searched. The first block found wins, and the top of the whole block is returned,
    // not the line of the anchor.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.charFormat().anchorNames().contains(anchor))
            return document->documentLayout()->blockBoundingRect(block).top();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return document->documentLayout()->blockBoundingRect(block).top();
        }
    }
    // Callers treat -1 as not found by testing for top >= 0.
    return -1;
}

HelpViewer *ShownHelp(int topic)
{
    ShowHelpTopic(topic);
    // Waiting for the window to be exposed means layout and the jump to the anchor have happened
    // before the caller measures anything. A viewer that never appears gives nullptr, and the
    // caller's QVERIFY fails.
    HelpViewer *viewer = HelpViewer::existing();
    if (viewer && !QTest::qWaitForWindowExposed(viewer))
        return nullptr;
    return viewer;
}

QString ShownTarget(const HelpViewer *viewer)
{
    const QUrl source = viewer->browser()->source();
    // Only the file name of the local path is kept, so this comparison ignores the folder.
    // topicOpensAtItsAnchor checks the folder separately.
    const QString page = QFileInfo(source.toLocalFile()).fileName();
    return source.hasFragment() ? page + QLatin1Char('#') + source.fragment() : page;
}

void Trigger(HelpViewer *viewer, const char *action)
{
    // Actions are found by object name. A disabled action fails the test instead of quietly doing
    // nothing, which is how the ends of the history are checked.
    auto *found = viewer->findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    QVERIFY2(found->isEnabled(), action);
    found->trigger();
}

QString SelectedText(const HelpViewer *viewer)
{
    return viewer->browser()->textCursor().selectedText();
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void topicOpensAtItsAnchor_data();
    void topicOpensAtItsAnchor();
    void oneWindowForEveryTopic();
    void backForwardAndHome();
    void externalLinksGoToTheDesktop_data();
    void externalLinksGoToTheDesktop();
    void findInPage();
    void missingPageSaysSo();
    void opensUsableOverAModalDialog();
    void pageStaysReadableOnADarkDesktop();
    void screenshotsFitANarrowWindow();
};

void TestHelpViewer::init()
{
    InstallHelpPages();
}

void TestHelpViewer::cleanup()
{
    // Clearing the opener stops a lambda that captures a local list from outliving that list after
    // externalLinksGoToTheDesktop returns.
    SetUrlOpener(nullptr);
    // Each test opens its own topic, so any viewer left from the last one is closed first.
    if (HelpViewer *viewer = HelpViewer::existing())
        viewer->close();
}

// Every topic number the windows pass, where it lands, and that the view
// shows the section there.
void TestHelpViewer::topicOpensAtItsAnchor_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("target");
    QTest::newRow("main window, questions") << 1000 << "index.html#1000";
    QTest::newRow("person list") << 1010 << "index.html#1010";
    QTest::newRow("company list") << 1012 << "index.html#1012";
    QTest::newRow("company editor") << 1014 << "index.html#1014";
    QTest::newRow("item list") << 1015 << "index.html#1015";
    QTest::newRow("item editor") << 1016 << "index.html#1016";
    QTest::newRow("receiving") << 1017 << "index.html#1017";
    QTest::newRow("shipping") << 1018 << "index.html#1018";
    QTest::newRow("transfer") << 1020 << "index.html#1020";
    QTest::newRow("user list") << 1100 << "index.html#1100";
    QTest::newRow("document list") << 2900 << "index.html#2900";
    // 4711 has no section of its own, so the target is the bare contents page and the anchor
    // checks below are skipped.
    QTest::newRow("no section of its own: contents") << 4711 << "index.html";
}

void TestHelpViewer::topicOpensAtItsAnchor()
{
    QFETCH(int, topic);
    QFETCH(QString, target);
    // The mapping is checked before anything is shown, so a wrong target can be told apart from a
    // window that lands in the wrong place.
    QCOMPARE(HelpTopicTarget(topic), target);

    HelpViewer *viewer = ShownHelp(topic);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(ShownTarget(viewer), target);
    // The page must come from the copy in the test's program folder, not from the built folder.
    QCOMPARE(QFileInfo(viewer->browser()->source().toLocalFile()).absolutePath(),
             QFileInfo(TestHome::path(QStringLiteral("help"))).absoluteFilePath());

    const QString anchor = target.section(QLatin1Char('#'), 1);
    if (anchor.isEmpty())
        return;
    const qreal top = AnchorTop(viewer->browser()->document(), anchor);
    QVERIFY2(top >= 0, "the page has no such anchor");
    // A section at top 0 would already be in view without any scrolling, so it would prove nothing
    // about the jump to the anchor.
    QVERIFY2(top > 0, "a topic's section is never the top of the page");
    // The section is in view, at the top unless the page ends first.
    const QScrollBar *scroll = viewer->browser()->verticalScrollBar();
    // Worked case: with the scroll bar at 800 and a viewport 400 high, a top from 799 to 1199 is
    // in view. It must also lie within 1 pixel of 800, unless the bar is at its maximum, when the
    // page ends before the section can reach the top.
    QVERIFY(top >= scroll->value() - 1);
    QVERIFY(top < scroll->value() + viewer->browser()->viewport()->height());
    QVERIFY(qAbs(top - scroll->value()) <= 1 || scroll->value() == scroll->maximum());
}

void TestHelpViewer::oneWindowForEveryTopic()
{
    // Opening another topic after the window was closed must reuse the same viewer and move it to
    // the new anchor.
    HelpViewer *first = ShownHelp(1015);
    first->close();
    HelpViewer *second = ShownHelp(1017);
    QCOMPARE(second, first);
    QVERIFY(second->isVisible());
    QCOMPARE(ShownTarget(second), QStringLiteral("index.html#1017"));
    int helpWindows = 0;
    // The viewer is counted by its object name among all top-level widgets, so a second viewer,
    // even a hidden one, would be caught.
    for (QWidget *window : QApplication::topLevelWidgets())
        helpWindows += window->objectName() == QStringLiteral("frmHelp") ? 1 : 0;
    QCOMPARE(helpWindows, 1);
}

void TestHelpViewer::backForwardAndHome()
{
    // Topic 1017 is asked for while the viewer is open, so it becomes a second history entry after
    // 1015. The link is then followed by emitting the browser's signal, which runs the viewer's
    // link handling without a mouse click on rendered text.
    HelpViewer *viewer = ShownHelp(1015);
    ShowHelpTopic(1017);
    // A link to another page stays in the window.
    emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("movements.html#rents")));
    // The other page is really loaded, not just named in the URL: its heading text must be there.
    QCOMPARE(ShownTarget(viewer), QStringLiteral("movements.html#rents"));
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Rents and loans")));

    // The history is 1015, 1017, rents. Two steps back reach 1015, two forward return to rents,
    // and after that Forward is disabled.
    Trigger(viewer, "actBack");
    QCOMPARE(ShownTarget(viewer), QStringLiteral("index.html#1017"));
    Trigger(viewer, "actBack");
    QCOMPARE(ShownTarget(viewer), QStringLiteral("index.html#1015"));
    Trigger(viewer, "actForward");
    QCOMPARE(ShownTarget(viewer), QStringLiteral("index.html#1017"));
    Trigger(viewer, "actForward");
    QCOMPARE(ShownTarget(viewer), QStringLiteral("movements.html#rents"));
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("actForward"))->isEnabled());

    // Home goes to the contents page at scroll position 0 as a new history entry after rents, so
    // Back returns to rents, not to 1015.
    Trigger(viewer, "actHome");
    QCOMPARE(ShownTarget(viewer), QStringLiteral("index.html"));
    QCOMPARE(viewer->browser()->verticalScrollBar()->value(), 0);
    Trigger(viewer, "actBack");
    QCOMPARE(ShownTarget(viewer), QStringLiteral("movements.html#rents"));
}

void TestHelpViewer::externalLinksGoToTheDesktop_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("web") << "https://www.example.org/stock";
    QTest::newRow("mail") << "mailto:stock@example.org";
}

// The help itself never goes through the desktop's handler; links out of it do.
void TestHelpViewer::externalLinksGoToTheDesktop()
{
    QFETCH(QString, link);
    QList<QUrl> opened;
    // The opener records each URL and reports success, so no desktop handler runs during the test.
    SetUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    HelpViewer *viewer = ShownHelp(1016);
    // Opening the help itself must not pass anything to the opener.
    QVERIFY(opened.isEmpty());

    emit viewer->browser()->anchorClicked(QUrl(link));
    // The outside link reaches the opener exactly once, and the viewer stays on its page.
    QCOMPARE(opened, QList<QUrl>{QUrl(link)});
    QCOMPARE(ShownTarget(viewer), QStringLiteral("index.html#1016"));
}

void TestHelpViewer::findInPage()
{
    HelpViewer *viewer = ShownHelp(1017);
    auto *findBar = viewer->findChild<QWidget *>(QStringLiteral("fraFind"));
    auto *findText = viewer->findChild<QLineEdit *>(QStringLiteral("txtFind"));
    auto *status = viewer->findChild<QLabel *>(QStringLiteral("lblFindStatus"));
    QVERIFY(findBar && findText && status);
    QVERIFY(!findBar->isVisible());

    // Ctrl+F is sent to the browser, so the shortcut must work from the page and must move the
    // focus into the search field.
    QTest::keyClick(viewer->browser(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(findBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), findText);

    // Typing finds from the top of the page, case ignored.
    QTest::keyClicks(findText, QStringLiteral("date return"));
    QCOMPARE(SelectedText(viewer).toLower(), QStringLiteral("date return"));
    const int first = viewer->browser()->textCursor().selectionStart();
    // The status stays empty while matches are found.
    QVERIFY(status->text().isEmpty());

    // F3 in the field moves to a later match and Shift+F3 back to the first one, so the page must
    // hold the phrase at least twice.
    QTest::keyClick(findText, Qt::Key_F3);
    const int second = viewer->browser()->textCursor().selectionStart();
    QVERIFY(second > first);
    QTest::keyClick(findText, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(viewer->browser()->textCursor().selectionStart(), first);

    // Past the last match the search starts again from the top, and says so.
    int previous = first;
    // F3 is pressed on the browser until the selection start falls, which marks the wrap to the
    // top. Fifty presses bound the loop if it never wraps.
    for (int i = 0; i < 50 && viewer->browser()->textCursor().selectionStart() >= previous; ++i) {
        previous = viewer->browser()->textCursor().selectionStart();
        QTest::keyClick(viewer->browser(), Qt::Key_F3);
    }
    QVERIFY(viewer->browser()->textCursor().selectionStart() < previous);
    QVERIFY(status->text().contains(QStringLiteral("top")));

    // A word the page does not hold: said, and the last match stays.
    findText->clear();
    QTest::keyClicks(findText, QStringLiteral("zebrafish"));
    // The status quotes the search word, and findText called directly with true must report
    // failure and keep the selection.
    QCOMPARE(status->text(), QStringLiteral("\"zebrafish\" is not on this page."));
    const int before = viewer->browser()->textCursor().selectionStart();
    QVERIFY(!viewer->findText(QStringLiteral("zebrafish"), true));
    QCOMPARE(viewer->browser()->textCursor().selectionStart(), before);

    // Escape hides only the find bar, and the window stays open.
    QTest::keyClick(findText, Qt::Key_Escape);
    QVERIFY(!findBar->isVisible());
    QVERIFY(viewer->isVisible());
}

void TestHelpViewer::missingPageSaysSo()
{
    // The window shows another page before the topic's page goes missing.
    ShownHelp(1000)->showPage(QUrl::fromLocalFile(TestHome::path(QStringLiteral("help/lists.html"))));
    // Showing lists.html first means the viewer is not already on index.html, so topic 1015 makes
    // it load index.html again and find it gone.
    const QString page = TestHome::path(QStringLiteral("help/index.html"));
    QVERIFY(QFile::remove(page));
    HelpViewer *viewer = ShownHelp(1015);
    const QString text = viewer->browser()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("could not be found")), qPrintable(text));
    // The message names the full path of the missing page.
    QVERIFY(text.contains(page));

    // Once the page is back, the next F1 shows it.
    InstallHelpPages();
    // The restored page is loaded into the same viewer and replaces the message.
    ShowHelpTopic(1015);
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("The item list")));
    QVERIFY(!viewer->browser()->toPlainText().contains(QStringLiteral("could not be found")));
}

// A dialog shown modally blocks every other window; the help opened from it
// must still take clicks and keys.
void TestHelpViewer::opensUsableOverAModalDialog()
{
    // An application-modal dialog becomes the active modal widget and blocks input to every other
    // window.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::activeModalWidget(), &dialog);

    // Opened over the dialog, the viewer must itself become the active modal widget, or the dialog
    // would keep it from taking input.
    HelpViewer *viewer = ShownHelp(1017);
    QVERIFY(viewer->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), viewer);
    viewer->close();
    dialog.close();

    // With no dialog up, the viewer opens non-modal and nothing is modal, so it does not block the
    // main windows.
    viewer = ShownHelp(1015);
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
}

// The pages set dark text; on a dark desktop their own light background must
// come with it, or the text would stand on the palette's dark base.
void TestHelpViewer::pageStaysReadableOnADarkDesktop()
{
    // The palette is put back right after the grab, before any check, so a failure cannot leave
    // later tests with a dark palette.
    const QPalette saved = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);

    HelpViewer *viewer = ShownHelp(1016);
    const QImage page = viewer->browser()->viewport()->grab().toImage();
    QApplication::setPalette(saved);
    // The right margin of the page, beside the text.
    const QColor background = page.pixelColor(page.width() - 3, page.height() / 2);
    // Lightness above 200 of 255 accepts only a light page background; the dark Base colour has a
    // lightness of 30.
    QVERIFY2(background.lightness() > 200, qPrintable(background.name()));
}

void TestHelpViewer::screenshotsFitANarrowWindow()
{
    HelpViewer *viewer = ShownHelp(1000);
    // At 420 pixels wide, full-size screenshots would be wider than the viewport. The short wait
    // lets the resize settle.
    viewer->resize(420, 500);
    QTest::qWait(50);
    // Another page first, so the topic's page is read afresh at this width.
    viewer->showPage(QUrl::fromLocalFile(TestHome::path(QStringLiteral("help/lists.html"))));
    ShowHelpTopic(1016);
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("The item editor")));
    QTest::qWait(50);
    const QTextDocument *page = viewer->browser()->document();
    // The laid-out document must be no wider than the viewport, so nothing on the page,
    // screenshots included, makes it scroll sideways.
    QVERIFY2(page->documentLayout()->documentSize().width() <= viewer->browser()->viewport()->width(),
             qPrintable(QString::number(page->documentLayout()->documentSize().width())));
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
