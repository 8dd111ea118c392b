/*
 * Runs the program's single help window: topic numbers become page-and-anchor addresses in the
 * help folder, and those addresses are shown in a text view that keeps a light page and replaces
 * an unreadable page with a message. HelpViewer::shared creates the window on first use and
 * schedules its deletion at application shutdown; showTopic loads the page and brings the window
 * forward, switching it to application modality when a modal dialog is active. Links to help pages
 * stay in the window, and other links go through OpenUrl, which tests can redirect with
 * SetUrlOpener. Find wraps around the page and reports its result in the find bar.
 */
#include "HelpViewer.h"

#include "settings/ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Replacement link handler set by SetUrlOpener; while it is empty, OpenUrl falls back to the
// desktop's handler.
std::function<bool(const QUrl &)> g_opener;

// Every topic number a window of the program opens, and where its section is.
struct HelpTopic
{
    int topic;
    const char *target;
};

// Searched linearly by HelpTopicTarget; a topic number not listed here opens the contents page. A
// target holds at most one '#', which splits the file from the anchor.
constexpr std::array<HelpTopic, 13> kTopics = {{
    {1000, "index.html#1000"}, // main window, message boxes
    {1010, "index.html#1010"}, // person list
    {1012, "index.html#1012"}, // company list
    {1014, "index.html#1014"}, // company editor
    {1015, "index.html#1015"}, // item list
    {1016, "index.html#1016"}, // item editor
    {1017, "index.html#1017"}, // receiving
    {1018, "index.html#1018"}, // shipping
    {1020, "index.html#1020"}, // transfer
    {1030, "files.html#import"}, // import wizard
    {1100, "index.html#1100"}, // user list
    {2900, "index.html#2900"}, // document list
    {3000, "index.html#3000"}, // stocktake
}};

// Resolves a page name relative to the help folder, for example "index.html" becomes the shipped
// file "help/index.html".
QString HelpFile(const QString &page)
{
    return ShippedFile(QStringLiteral("help/") + page);
}

QString MissingPageHtml(const QString &file)
{
    return QStringLiteral("<html><head><title>Help page missing</title></head><body>"
                          "<h2>Help page missing</h2>"
                          "<p>The help page <b>%1</b> could not be found.</p>"
                          "<p>The help pages are installed with Stocklane, in the folder <i>help</i> "
                          "beside the program or in <i>/usr/share/stocklane/help</i>; installing "
                          "Stocklane again puts them back.</p></body></html>")
        .arg(file.toHtmlEscaped());
}

// Produces tooltips such as "Next match (F3)", with the key written in the platform's own
// notation; an empty key sequence leaves the brackets empty.
QString ShortcutHint(const QString &text, const QKeySequence &key)
{
    return QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
}

// Registered with qAddPostRoutine by shared(). Through existing() it deletes only a window that
// still exists, and deleting a null pointer does nothing.
void DeleteHelpWindow()
{
    delete HelpViewer::existing();
}

} // namespace

QString HelpTopicTarget(int topic)
{
    for (const HelpTopic &entry : kTopics) {
        if (entry.topic == topic)
            return QString::fromLatin1(entry.target);
    }
    return QStringLiteral("index.html");
}

// Splits the target at '#'. For example, topic 1030 gives "files.html#import", so the help file
// files.html with fragment "import". An unknown topic gives "index.html" with no fragment, because
// section(…, 1) of a string without '#' is empty.
QUrl HelpTopicUrl(int topic)
{
    const QString target = HelpTopicTarget(topic);
    QUrl url = QUrl::fromLocalFile(HelpFile(target.section(QLatin1Char('#'), 0, 0)));
    const QString anchor = target.section(QLatin1Char('#'), 1);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

void ShowHelpTopic(int topic)
{
    HelpViewer::shared()->showTopic(topic);
}

void SetUrlOpener(std::function<bool(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}

bool OpenUrl(const QUrl &url)
{
    // A set opener fully replaces the desktop handler, and its return value is passed back to the
    // caller.
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // The pages choose dark text; the background and links must suit it
    // whatever the desktop's palette.
    QPalette page = palette();
    page.setColor(QPalette::Base, QColor(Qt::white));
    page.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    page.setColor(QPalette::Link, QColor(0x1a, 0x4f, 0x9c));
    page.setColor(QPalette::LinkVisited, QColor(0x5a, 0x2d, 0x8c));
    setPalette(page);
}

// For any resource other than an image or style sheet, a local file that is absent yields the
// missing-page HTML, so the view never shows an empty page. Images that do not fit are downscaled.
QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Pictures and the style sheet may be missing quietly; a page may not.
    const bool page = type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource;
    if (page && name.isLocalFile() && !QFileInfo(name.toLocalFile()).isFile())
        return MissingPageHtml(name.toLocalFile());
    const QVariant resource = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::ImageResource)
        return resource;
    // A screenshot wider than the page is shown at the page's width, so a
    // narrow or scaled window needs no sideways scrolling.
    QImage picture;
    picture.loadFromData(resource.toByteArray());
    // The vertical scroll bar may appear only once the page is laid out.
    const int scrollBar =
        verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The usable width is the viewport less the scroll bar (when it is not shown yet), both
    // document margins and 8 pixels of slack. For example, a 700-pixel viewport, a 16-pixel bar
    // and a margin of 4 give 700-16-8-8 = 668, so a 1000-pixel screenshot is scaled to 668 pixels
    // wide.
    const int room = viewport()->width() - scrollBar - 2 * static_cast<int>(document()->documentMargin()) - 8;
    // Unreadable image data, a viewport with no room yet, or a picture that already fits are all
    // returned unchanged.
    if (picture.isNull() || room <= 0 || picture.width() <= room)
        return resource;
    return picture.scaledToWidth(room, Qt::SmoothTransformation);
}

QPointer<HelpViewer> HelpViewer::s_window;

// The QPointer clears itself if the window is destroyed, so a later call builds a new window. The
// shutdown routine is added with each window that gets created.
HelpViewer *HelpViewer::shared()
{
    if (!s_window) {
        s_window = new HelpViewer;
        qAddPostRoutine(DeleteHelpWindow);
    }
    return s_window;
}

HelpViewer *HelpViewer::existing()
{
    return s_window;
}

// The window is top-level through Qt::Window even when given a parent. Every widget and action
// created here has this window as its ancestor, so they are deleted with it.
HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Stocklane Help"));
    // The help never keeps the program running once its windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    // With automatic link handling off, every click reaches followLink, which decides between the
    // window and an outside handler.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbHelp"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a named toolbar action whose shortcuts work anywhere in the window. The action is also
    // added to the window itself, so its keys still fire when focus is in the page or the find
    // bar.
    const auto toolAction = [this, toolBar](const char *name, const QString &text,
                                            QStyle::StandardPixmap icon, const QList<QKeySequence> &keys) {
        auto *action = new QAction(style()->standardIcon(icon), text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // The tooltip drops the '&' mnemonic marker and shows only the first key binding of the
        // list.
        action->setToolTip(ShortcutHint(QString(text).remove(QLatin1Char('&')), keys.value(0)));
        toolBar->addAction(action);
        this->addAction(action);
        return action;
    };
    QAction *back = toolAction("actBack", QStringLiteral("&Back"), QStyle::SP_ArrowBack,
                               QKeySequence::keyBindings(QKeySequence::Back));
    QAction *forward = toolAction("actForward", QStringLiteral("&Forward"), QStyle::SP_ArrowForward,
                                  QKeySequence::keyBindings(QKeySequence::Forward));
    QAction *home = toolAction("actHome", QStringLiteral("&Home"), QStyle::SP_DirHomeIcon,
                               {QKeySequence(Qt::ALT | Qt::Key_Home)});
    toolBar->addSeparator();
    QAction *find = toolAction("actFind", QStringLiteral("F&ind"), QStyle::SP_FileDialogContentsView,
                               QKeySequence::keyBindings(QKeySequence::Find));
    // Back and Forward start disabled and are then kept in step with the browser's history through
    // the *Available signals connected below.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, &HelpViewer::goHome);
    connect(find, &QAction::triggered, this, &HelpViewer::openFindBar);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    // The find bar below the page.
    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("fraFind"));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("txtFind"));
    m_findText->setClearButtonEnabled(true);
    m_findText->setPlaceholderText(QStringLiteral("Find in page"));
    auto *findLabel = new QLabel(QStringLiteral("Fi&nd:"), m_findBar);
    findLabel->setBuddy(m_findText);
    m_findStatus = new QLabel(m_findBar);
    m_findStatus->setObjectName(QStringLiteral("lblFindStatus"));

    // Find Next and Find Previous are added to the window but not to the toolbar, so F3 and
    // Shift+F3 work even while the find bar is hidden.
    QAction *findNext =
        new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Next"), this);
    findNext->setObjectName(QStringLiteral("actFindNext"));
    findNext->setShortcuts(QKeySequence::FindNext);
    findNext->setToolTip(ShortcutHint(QStringLiteral("Next match"), QKeySequence(QKeySequence::FindNext)));
    QAction *findPrevious =
        new QAction(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Previous"), this);
    findPrevious->setObjectName(QStringLiteral("actFindPrevious"));
    findPrevious->setShortcuts(QKeySequence::FindPrevious);
    findPrevious->setToolTip(
        ShortcutHint(QStringLiteral("Previous match"), QKeySequence(QKeySequence::FindPrevious)));
    addAction(findNext);
    addAction(findPrevious);
    // With nothing typed, Next or Previous opens the find bar for input; otherwise they show the
    // bar and search again from the current match.
    const auto findAgain = [this](bool backward) {
        if (m_findText->text().isEmpty()) {
            openFindBar();
            return;
        }
        m_findBar->show();
        findText(m_findText->text(), backward);
    };
    connect(findNext, &QAction::triggered, this, [findAgain] { findAgain(false); });
    connect(findPrevious, &QAction::triggered, this, [findAgain] { findAgain(true); });
    connect(m_findText, &QLineEdit::textEdited, this, &HelpViewer::findAsTyped);
    connect(m_findText, &QLineEdit::returnPressed, this,
            [findAgain] { findAgain(QApplication::keyboardModifiers() & Qt::ShiftModifier); });

    const auto toolButton = [this](QAction *action, Qt::ToolButtonStyle buttonStyle) {
        auto *button = new QToolButton(m_findBar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(buttonStyle);
        button->setAutoRaise(true);
        return button;
    };
    auto *closeFind = new QAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                  QStringLiteral("Close the find bar"), this);
    closeFind->setObjectName(QStringLiteral("actFindClose"));
    connect(closeFind, &QAction::triggered, m_findBar, &QWidget::hide);

    auto *findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(6, 2, 6, 4);
    findLayout->addWidget(findLabel);
    findLayout->addWidget(m_findText, 1);
    findLayout->addWidget(toolButton(findPrevious, Qt::ToolButtonTextBesideIcon));
    findLayout->addWidget(toolButton(findNext, Qt::ToolButtonTextBesideIcon));
    findLayout->addWidget(m_findStatus, 1);
    findLayout->addWidget(toolButton(closeFind, Qt::ToolButtonIconOnly));
    // The find bar starts hidden; openFindBar or a find key shows it.
    m_findBar->hide();

    // Esc leaves the find bar first, then closes the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_findBar->isVisible()) {
            m_findBar->hide();
            m_browser->setFocus();
        } else {
            close();
        }
    });
    auto *closeKey = new QShortcut(QKeySequence::Close, this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_browser, 1);
    layout->addWidget(m_findBar);

    // Beside the work rather than over all of it: three quarters of the
    // screen's width at most, a readable page width at least.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The window is at most 960×760 and at most three quarters of the available width and
        // 17/20 of its height, then centred. For example, a 1280×720 work area gives 960×612.
        const QSize size(qMin(960, available.width() * 3 / 4), qMin(760, available.height() * 17 / 20));
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void HelpViewer::showTopic(int topic)
{
    showPage(HelpTopicUrl(topic));
    comeForward();
}

void HelpViewer::showPage(const QUrl &url)
{
    // A page shown as missing is read again once it is there.
    const bool wasMissing = m_browser->documentTitle() == QStringLiteral("Help page missing");
    m_browser->setSource(url);
    if (wasMissing && url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() &&
        m_browser->documentTitle() == QStringLiteral("Help page missing"))
        m_browser->reload();
}

void HelpViewer::goHome()
{
    showPage(QUrl::fromLocalFile(HelpFile(QStringLiteral("index.html"))));
}

// The link is resolved against the current page, so a relative "files.html#import" stays in the
// help folder. A non-local target passes the original, unresolved link to OpenUrl.
void HelpViewer::followLink(const QUrl &link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile())
        showPage(target);
    else
        OpenUrl(link);
}

void HelpViewer::comeForward()
{
    // Over a modal dialog the help must be modal too, or the dialog would
    // block it; it goes back to an ordinary window when opened without one.
    QWidget *modal = QApplication::activeModalWidget();
    // Changing modality takes effect only on a hidden window, hence the hide before the change;
    // show() then makes the window visible again with the new modality.
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    // Restores a minimised window first, since show() alone would leave it minimised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void HelpViewer::openFindBar()
{
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

// The selection collapses to its start before the search, so the growing text is matched again
// from the same place. For example, after "st" matched at position 40, typing "sto" finds the
// match at 40 if the text continues there, instead of skipping to the next one.
void HelpViewer::findAsTyped(const QString &text)
{
    // Typing extends the current match rather than jumping past it.
    QTextCursor cursor = m_browser->textCursor();
    cursor.setPosition(cursor.selectionStart());
    m_browser->setTextCursor(cursor);
    // Emptying the field clears the status line and leaves the field's colours as they were.
    if (text.isEmpty()) {
        m_findStatus->clear();
        return;
    }
    findText(text, false);
}

// Searches in two steps. The first search goes from the current cursor. If it fails, the cursor
// jumps to the start (or, when going backward, the end) and the search runs once more. If that
// also fails, the earlier cursor and selection are put back. The wrapped flag is true only when
// the second search succeeds.
bool HelpViewer::findText(const QString &text, bool backward)
{
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags)) {
        showFindResult(text, true, false, backward);
        return true;
    }
    const QTextCursor before = m_browser->textCursor();
    QTextCursor cursor = before;
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(cursor);
    const bool found = m_browser->find(text, flags);
    if (!found)
        m_browser->setTextCursor(before);
    showFindResult(text, found, found, backward);
    return found;
}

void HelpViewer::showFindResult(const QString &text, bool found, bool wrapped, bool backward)
{
    // A miss colours the field pale red with black text; a hit restores the application's normal
    // Base and Text colours.
    QPalette palette = m_findText->palette();
    palette.setColor(QPalette::Base,
                     found ? QApplication::palette().color(QPalette::Base) : QColor(255, 200, 200));
    palette.setColor(QPalette::Text,
                     found ? QApplication::palette().color(QPalette::Text) : QColor(Qt::black));
    m_findText->setPalette(palette);
    if (!found)
        m_findStatus->setText(QStringLiteral("\"%1\" is not on this page.").arg(text));
    else if (wrapped)
        m_findStatus->setText(backward ? QStringLiteral("Continued from the bottom of the page.")
                                       : QStringLiteral("Continued from the top of the page."));
    else
        m_findStatus->clear();
}
