/*
 * Implements the main window: a workspace area holding list and editor child windows, the menus, a
 * hidden button bar and the saved window placement. load() restores the placement, sets the
 * connection to a database server or a local file (creating the file if needed), logs in and opens
 * the item list maximised. Outside work such as logins, backups, imports and list creation comes
 * in through MainFormServices callbacks, and an empty callback leaves its menu entry doing
 * nothing. Child windows are sized after activation by makeRoomFor, which can grow the main
 * window. The flags m_switchingDatabase and m_endingAtOnce change how closing the item list and
 * the main window behaves.
 */
#include "MainForm1.h"

#include "AboutBox.h"
#include "DatabaseCommands.h"
#include "HelpViewer.h"
#include "Prompts.h"
#include "RecordWidgets.h"
#include "ReminderTimer.h"
#include "ScreenFit.h"
#include "StocktakeService.h"
#include "SubgroupsOption.h"
#include "TextContrast.h"
#include "Twips.h"
#include "WindowFit.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// The help topic used when no widget on the path to the focus sets a "helpTopic" property.
constexpr int kMainHelpTopic = 1000;
// A first start is detected when none of these four settings has a value; restorePlacement reads
// them and writePlacement writes them.
const char *const kPlacementKeys[] = {"MainTop", "MainLeft", "MainHeight", "MainWidth"};

QString Setting(const QString &key, const QString &defaultValue)
{
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, defaultValue);
}

void WriteMainSetting(const QString &key, const QString &value)
{
    WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, value);
}

// A stored placement value; one that is empty, not a number, not finite or
// beyond any screen takes the default instead of stopping the load.
double PlacementValue(const QString &key, double defaultValue)
{
    // Values are in twips. Anything beyond this magnitude counts as damaged and is replaced by the
    // default.
    constexpr double kLargestTwips = 1e8; // some 70,000 inches
    bool ok = false;
    // For example, "abc" fails to parse and "1e9" is out of range, so both give the default; "
    // 1440 " is trimmed and accepted. The number is parsed at float precision.
    const double value = Setting(key, QString::number(defaultValue)).trimmed().toFloat(&ok);
    return ok && std::isfinite(value) && std::fabs(value) <= kLargestTwips ? value : defaultValue;
}

QString SingleText(double value)
{
    // Stores a value at float precision with seven significant digits. For example, 1234.5678 is
    // written as "1234.568".
    return QString::number(static_cast<double>(static_cast<float>(value)), 'g', 7);
}

// Walks from the widget up through its parents and returns the first "helpTopic" property found,
// so a child control inherits its window's topic; a null widget gets the main topic.
int HelpTopicOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant topic = widget->property("helpTopic");
        if (topic.isValid())
            return topic.toInt();
    }
    return kMainHelpTopic;
}

} // namespace

const QString &ProductTitle()
{
    static const QString title = QStringLiteral("Stocklane");
    return title;
}

MainForm1::MainForm1(MainFormServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("MainForm1"));
    setProperty("helpTopic", kMainHelpTopic);
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    // After the child has loaded and laid out its controls.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        // Defers makeRoomFor to the event loop so the child has laid out first. The QPointer turns
        // into null if the child is gone by then, and makeRoomFor ignores null.
        QTimer::singleShot(0, this, [this, child = QPointer<QMdiSubWindow>(window)] { makeRoomFor(child); });
    });
    m_reminderTimer = new ReminderTimer(this);
    createMenus();
    createCloseKey();
    createButtonBar();
    resize(TwipsToPixelsX(11280, this), TwipsToPixelsY(5808, this));
}

MainForm1::~MainForm1() = default;

void MainForm1::createMenus()
{
    // The slot may be any callable; each entry is connected with this window as context, so the
    // connections end when the window is destroyed.
    const auto addEntry = [this](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Calls a service only when one is set, so an unset callback makes its menu entry a no-op.
    const auto run = [](const std::function<void()> &service) {
        if (service)
            service();
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    addEntry(file, "mnuNew", QStringLiteral("New"), [] { NewDatabaseCommand(); });
    addEntry(file, "mnuOpen", QStringLiteral("Open"), [this, run] { run(m_services.openDatabase); });
    addEntry(file, "mnuBackup", QStringLiteral("Backup"), [this] {
        if (m_services.backupDatabase)
            showStatus(m_services.backupDatabase());
    });
    addEntry(file, "mnuRestore", QStringLiteral("Restore"), [this, run] { run(m_services.restoreDatabase); });
    QMenu *importMenu = file->addMenu(QStringLiteral("&Import"));
    importMenu->setObjectName(QStringLiteral("mnuImport"));
    // Each import entry passes its record kind to importRecords and shows any returned text in the
    // status bar; an empty text leaves the status bar unchanged.
    for (const auto &[name, caption, kind] : {std::tuple{"mnuImportItems", "&Items\u2026", "Material"},
                                              std::tuple{"mnuImportCompanies", "&Companies\u2026", "Company"}}) {
        addEntry(importMenu, name, QString::fromUtf8(caption), [this, kind] {
            if (m_services.importRecords)
                showStatus(m_services.importRecords(QString::fromLatin1(kind)));
        });
    }
    addEntry(file, "mnuFormFont", QStringLiteral("Form Font"),
             [this, run] { run(m_services.chooseFormFont); });
    file->addSeparator()->setObjectName(QStringLiteral("mnuBar1"));
    addEntry(file, "mnuSetPassword", QStringLiteral("Set password"), [this] {
        if (m_services.setPassword)
            showStatus(m_services.setPassword());
    });
    addEntry(file, "mnuExit", QStringLiteral("Exit"), [this] { endProgramAtOnce(); });

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    addEntry(view, "mnuMaterials", QStringLiteral("Items"),
             [this] { openListWindow(QStringLiteral("Material")); });
    addEntry(view, "mnuCompany", QStringLiteral("Companies / Persons"),
             [this] { openListWindow(QStringLiteral("Company")); });
    view->addSeparator();
    // The whole subtree of a category or location node; the open lists follow.
    QAction *subgroups = view->addAction(QStringLiteral("Include subgroups"));
    subgroups->setObjectName(QStringLiteral("mnuIncludeSubgroups"));
    subgroups->setCheckable(true);
    subgroups->setChecked(SubgroupsOption::instance().isOn());
    // The check mark is refreshed each time the menu opens, in case the option changed elsewhere.
    // The QSignalBlocker keeps that refresh from firing toggled and writing the option back.
    connect(view, &QMenu::aboutToShow, subgroups, [subgroups] {
        const QSignalBlocker quiet(subgroups);
        subgroups->setChecked(SubgroupsOption::instance().isOn());
    });
    connect(subgroups, &QAction::toggled, this, [](bool on) { SubgroupsOption::instance().setOn(on); });

    QMenu *stock = menuBar()->addMenu(QStringLiteral("&Stock"));
    stock->setObjectName(QStringLiteral("mnuStock"));
    QAction *stocktake =
        addEntry(stock, "mnuStocktake", QStringLiteral("Stocktake..."), [] { RunStocktakeCommand(0); });
    connect(stock, &QMenu::aboutToShow, stocktake, [stocktake] { stocktake->setEnabled(HasStocktakeCommand()); });
    QMenu *reports = menuBar()->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    addEntry(reports, "mnuReorderList", QStringLiteral("Reorder list"), [this, run] {
        // Without a requireLogin callback the report runs directly; with one, it runs only if the
        // login check passes.
        if (!m_services.requireLogin || m_services.requireLogin())
            run(m_services.showReorderList);
    });

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addEntry(help, "mnuContents", QStringLiteral("Contents"), [this] { showHelpOfActiveWindow(); });
    addEntry(help, "mnuAbout", QStringLiteral("About"), [this] { showAbout(); });

    // findChild looks these actions up by the object names given above, so a renamed entry would
    // return null here.
    findChild<QAction *>(QStringLiteral("mnuOpen"))->setShortcuts(QKeySequence::Open);
    findChild<QAction *>(QStringLiteral("mnuExit"))->setShortcuts(QKeySequence::Quit);
    // F1 is answered by the window that has the focus, with its own topic;
    // the menu only shows the key (a shortcut of the menu entry would take F1
    // from the editors).
    QAction *contents = findChild<QAction *>(QStringLiteral("mnuContents"));
    contents->setShortcuts(QKeySequence::HelpContents);
    // A widget-context shortcut on a menu action never fires from the keyboard, so F1 reaches
    // keyPressEvent or the focused window instead.
    contents->setShortcutContext(Qt::WidgetShortcut);
}

void MainForm1::createCloseKey()
{
    // The close key closes the active child window as its close box does
    // (the item list ends the program).
    auto *closeWindow = new QAction(this);
    closeWindow->setObjectName(QStringLiteral("keyCloseWindow"));
    closeWindow->setShortcuts(QKeySequence::Close);
    // Closes only the current child window; with none open, the key does nothing.
    connect(closeWindow, &QAction::triggered, this, [this] {
        if (QMdiSubWindow *child = m_mdiArea->currentSubWindow())
            child->close();
    });
    addAction(closeWindow);
    // A child window's own menu shows the key too, but answers it only
    // while that menu is open: a maximised child would take it from the
    // others.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *child) {
        if (!child || !child->systemMenu())
            return;
        for (QAction *entry : child->systemMenu()->actions()) {
            if (!entry->shortcuts().isEmpty())
                entry->setShortcutContext(Qt::WidgetShortcut);
        }
    });
}

void MainForm1::createButtonBar()
{
    // The bar is kept hidden: nothing shows it, but the list windows mark
    // their button on it.
    m_buttonBar = new QToolBar(this);
    m_buttonBar->setObjectName(QStringLiteral("Toolbar1"));
    addToolBar(Qt::TopToolBarArea, m_buttonBar);
    // The bold 7.8-point caption font is shared by all the buttons.
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPointSizeF(7.8);
    captionFont.setBold(true);
    const struct
    {
        const char *name;
        const char *caption;
        const char *kind;
    } buttons[] = {
        {"cmdMaterial", "Materials", "Material"},
        {"cmdCompany", "Companies", "Company"},
        {"cmdPersons", "Persons", "Person"},
        {"cmdDocument", "Documents", "Document"},
        {"cmdUser", "Users", nullptr},
    };
    for (const auto &entry : buttons) {
        auto *button = new QToolButton(m_buttonBar);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(QString::fromLatin1(entry.caption));
        button->setFont(captionFont);
        button->setAutoFillBackground(true);
        m_buttonBar->addWidget(button);
        // Entries with a record kind open that list window; the entry without one goes to
        // usersButton, which asks for a login first.
        if (entry.kind) {
            const QString kind = QString::fromLatin1(entry.kind);
            connect(button, &QToolButton::clicked, this, [this, kind] { openListWindow(kind); });
        } else {
            connect(button, &QToolButton::clicked, this, [this] { usersButton(); });
        }
    }
    m_buttonBar->hide();
}

bool MainForm1::load()
{
    // The stored user name is read before anything else runs. Placement is restored at most once,
    // even if load() runs again.
    const QString userName = StoredUserName();
    if (!m_placementRestored)
        restorePlacement();
    datafile = Setting(QStringLiteral("Database"), ProgramFile(QStringLiteral("stocklan.mdb")));
    setWindowTitle(ProductTitle());
    if (ServerChosenInSettings()) {
        // Several workstations on one database server.
        SetConnectionString(ServerConnectionStringFromSettings());
    } else {
        // If there is no local database file, one is created; the setting is then read again,
        // since creating the database may have stored a different path.
        if (!QFileInfo(datafile).isFile()) {
            NewDatabaseCommand();
            datafile = Setting(QStringLiteral("Database"), ProgramFile(QStringLiteral("stocklan.mdb")));
        }
        SetConnectionString(
            BuildConnectionString(QStringLiteral("1"), datafile, QString(), QString(), QString()));
    }

    if (!logIn(userName))
        return false;
    openItemListMaximised();
    return true;
}

bool MainForm1::logIn(const QString &userName)
{
    // A silent login callback is tried first, with the current login flag as the fallback. If
    // neither succeeds, the login dialog decides, and a missing dialog callback means failure.
    const bool loggedIn = m_services.silentLogin ? m_services.silentLogin(userName) : CurrentUser.LoggedIn;
    return loggedIn || (m_services.showLogin && m_services.showLogin());
}

void MainForm1::openItemListMaximised()
{
    openListWindow(QStringLiteral("Material"));
    if (QMdiSubWindow *items = m_listWindows.value(QStringLiteral("Material")))
        items->showMaximized();
}

void MainForm1::switchDatabase(const QString &path)
{
    // The windows close first, so that an editor saving on its way out
    // writes to the database it was opened on.
    m_switchingDatabase = true;
    closeChildWindows();
    m_switchingDatabase = false;
    datafile = path;
    SetConnectionString(
        BuildConnectionString(QStringLiteral("1"), datafile, QString(), QString(), QString()));
    // The login belonged to the old database.
    LogOutCurrentUser();
    // If logging in again fails, the workspace stays empty.
    if (logIn(StoredUserName()))
        openItemListMaximised();
}

void MainForm1::itemListClosed()
{
    if (!m_switchingDatabase)
        endProgramAtOnce();
}

void MainForm1::showStatus(const QString &text)
{
    if (!text.isEmpty())
        statusBar()->showMessage(text);
}

void ShowCommandStatus(QWidget *widget, const QString &text)
{
    if (text.isEmpty())
        return;
    // Uses the main window that holds the widget; otherwise, the first top-level MainForm1 found.
    // With no main window at all, the text is dropped.
    auto *main = widget ? qobject_cast<MainForm1 *>(widget->window()) : nullptr;
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (main)
            break;
        main = qobject_cast<MainForm1 *>(topLevel);
    }
    if (main)
        main->showStatus(text);
}

void MainForm1::restorePlacement()
{
    // Set first, so load() never restores over a placement that has already been applied or
    // changed.
    m_placementRestored = true;
    const bool placementStored = std::any_of(
        std::begin(kPlacementKeys), std::end(kPlacementKeys),
        [](const char *key) { return !Setting(QString::fromLatin1(key), QString()).trimmed().isEmpty(); });
    if (!placementStored && screen()) {
        // A first start: most of the screen, centred, as desktop programs open.
        const QRect frame = FirstStartPlacement(screen()->availableGeometry());
        move(frame.topLeft());
        // The first-start frame is shrunk by the frame allowance so that the outer frame, not the
        // inner area, fills the rectangle; the result is at least 1×1.
        resize(frame.size().shrunkBy(FrameAllowance(*this)).expandedTo(QSize(1, 1)));
    } else {
        // Defaults, in twips, apply to each value that is missing or unreadable, so a partly
        // stored placement still loads.
        const double top = PlacementValue(QStringLiteral("MainTop"), 0);
        const double left = PlacementValue(QStringLiteral("MainLeft"), 0);
        const double height = PlacementValue(QStringLiteral("MainHeight"), 7000);
        const double width = PlacementValue(QStringLiteral("MainWidth"), 10000);
        move(TwipsToPixelsX(left, this), TwipsToPixelsY(top, this));
        resize(std::max(1, TwipsToPixelsX(width, this)), std::max(1, TwipsToPixelsY(height, this)));
    }
    bool ok = false;
    // A stored "2" maximises the window and "1" minimises it; any other value, or text that is not
    // a number, leaves it normal.
    const int state = Setting(QStringLiteral("WindowState"), QStringLiteral("0")).trimmed().toInt(&ok);
    if (ok && state == 2)
        setWindowState(Qt::WindowMaximized);
    else if (ok && state == 1)
        setWindowState(Qt::WindowMinimized);
}

void MainForm1::writePlacement()
{
    // What restorePlacement sets: the frame's position (move) and the inner
    // size (resize), so the window does not creep by its frame at each start.
    WriteMainSetting(QStringLiteral("MainTop"), SingleText(PixelsToTwipsY(pos().y(), this)));
    WriteMainSetting(QStringLiteral("MainLeft"), SingleText(PixelsToTwipsX(pos().x(), this)));
    WriteMainSetting(QStringLiteral("MainHeight"), SingleText(PixelsToTwipsY(height(), this)));
    WriteMainSetting(QStringLiteral("MainWidth"), SingleText(PixelsToTwipsX(width(), this)));
}

// Each kind has at most one window, kept in m_listWindows. A refused login or a null list from
// createListWindow opens nothing.
void MainForm1::openListWindow(const QString &kind)
{
    if (m_services.requireLogin && !m_services.requireLogin())
        return;
    QMdiSubWindow *window = m_listWindows.value(kind);
    if (!window) {
        QWidget *list = m_services.createListWindow ? m_services.createListWindow(kind) : nullptr;
        if (!list)
            return;
        window = m_mdiArea->addSubWindow(list);
        window->setObjectName(QStringLiteral("ListWindow") + kind);
        // Kept while the program runs: a closed list is shown again, and
        // loads again, when it is next opened.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_listWindows.insert(kind, window);
    }
    placeListWindow(window);
    window->show();
    // Closing the frame hid the list itself.
    if (QWidget *list = window->widget(); list && list->isHidden())
        list->show();
    m_mdiArea->setActiveSubWindow(window);
    window->raise();
}

void MainForm1::placeListWindow(QMdiSubWindow *window)
{
    // Only when both the main window and the list are normal is the list sized to the workspace. A
    // maximised main window maximises the list; otherwise, the list keeps its state.
    const bool mainNormal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    const bool listNormal = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    if (mainNormal && listNormal) {
        const double innerWidth = PixelsToTwipsX(m_mdiArea->viewport()->width(), this);
        const double innerHeight = PixelsToTwipsY(m_mdiArea->viewport()->height(), this);
        int width = window->width();
        int height = window->height();
        // The list gets the workspace size less 100 twips and is placed at 10 twips from the
        // top-left corner. A workspace no wider than 150 twips or no taller than 200 twips keeps
        // that dimension unchanged.
        if (innerWidth > 150)
            width = TwipsToPixelsX(innerWidth - 100, this);
        if (innerHeight > 200)
            height = TwipsToPixelsY(innerHeight - 100, this);
        window->setGeometry(TwipsToPixelsX(10, this), TwipsToPixelsY(10, this), width, height);
    } else if (windowState() & Qt::WindowMaximized) {
        window->showMaximized();
    }
}

void MainForm1::makeRoomFor(QMdiSubWindow *window, int triesLeft)
{
    if (!window)
        return;
    const bool mainNormal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // Until the window manager has framed the window, a new size would also
    // put the window's top left corner where its frame belongs.
    if (mainNormal && isVisible() && windowHandle() && !windowHandle()->isExposed() && triesLeft > 0) {
        QTimer::singleShot(50, this, [this, child = QPointer<QMdiSubWindow>(window), triesLeft] {
            makeRoomFor(child, triesLeft - 1);
        });
        return;
    }
    // An editor opens showing all its fields where the screen allows it; a
    // list window only needs the room its layout cannot do without.
    const bool editor = !m_listWindows.values().contains(QPointer<QMdiSubWindow>(window));
    const bool firstShown = editor && !window->property("placedInWorkspace").toBool();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    QSize workspace = m_mdiArea->viewport()->size();
    if (mainNormal) {
        const QSize needed = firstShown ? window->sizeHint().expandedTo(least) : least;
        // For example, a workspace of 800×500 with 900×450 needed gives a shortfall of 100×0, so
        // the main window grows by 100 pixels in width.
        const QSize missing = (needed - workspace).expandedTo(QSize(0, 0));
        if (missing.width() > 0 || missing.height() > 0) {
            QSize target = size() + missing;
            if (const QScreen *shown = screen()) {
                const QSize frame = isVisible() ? frameGeometry().size() - size()
                                                : QSize(0, 0).grownBy(FrameAllowance(*this));
                // The growth is capped by the screen's work area less the frame.
                // expandedTo(size()) then ensures the main window never shrinks here.
                target = target.boundedTo(shown->availableGeometry().size() - frame);
            }
            target = target.expandedTo(size());
            // The window manager may apply the new size later: the editor
            // is fitted to the workspace the new size gives.
            workspace += target - size();
            resize(target);
            if (const QScreen *shown = screen()) {
                const QMargins frame = FrameAllowance(*this);
                // Builds the frame rectangle the new size will have and, if it runs off the
                // screen's work area, moves the window back inside.
                const QRect grown(geometry().topLeft() - QPoint(frame.left(), frame.top()), target.grownBy(frame));
                const QPoint inside = PositionWithin(grown, shown->availableGeometry());
                if (inside != grown.topLeft())
                    move(inside);
            }
        }
    }
    // List windows, and editors that are maximised or minimised, keep their own size and position.
    if (!editor || (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    // The editor is clamped to the workspace and moved inside it. The placedInWorkspace mark makes
    // later activations keep its current size instead of the size hint.
    const QSize fitted = SizeWithin(firstShown ? window->sizeHint() : window->size(), workspace);
    if (fitted != window->size())
        window->resize(fitted);
    const QPoint inside = PositionWithin(window->geometry(), QRect(QPoint(0, 0), workspace));
    if (inside != window->pos())
        window->move(inside);
    window->setProperty("placedInWorkspace", true);
}

void MainForm1::usersButton()
{
    // Clearing the flag forces a fresh login every time the users list is opened; a cancelled
    // login opens nothing.
    CurrentUser.LoggedIn = false;
    if (m_services.showLogin)
        m_services.showLogin();
    if (!CurrentUser.LoggedIn)
        return;
    QMdiSubWindow *window = m_listWindows.value(QStringLiteral("User"));
    if (!window) {
        QWidget *list =
            m_services.createListWindow ? m_services.createListWindow(QStringLiteral("User")) : nullptr;
        if (!list)
            return;
        window = m_mdiArea->addSubWindow(list);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_listWindows.insert(QStringLiteral("User"), window);
    }
    placeListWindow(window);
    window->show();
    if (QWidget *list = window->widget(); list && list->isHidden())
        list->show();
    m_mdiArea->setActiveSubWindow(window);
}

void MainForm1::ActiveButton(QAbstractButton *button)
{
    // Every bar button is reset to the default palette first, so at most one button is marked; a
    // null button only clears the mark.
    for (QToolButton *each : m_buttonBar->findChildren<QToolButton *>()) {
        each->setPalette(QPalette());
        each->setBackgroundRole(QPalette::Button);
    }
    if (!button)
        return;
    QPalette marked = button->palette();
    FixBackground(marked, QPalette::Button, ColourOfValue(ColourByName(QStringLiteral("green"))));
    button->setPalette(marked);
}

void MainForm1::endProgramAtOnce()
{
    // With this flag set, closeEvent accepts at once, without saving the placement or asking the
    // child windows. The event loop is told to exit before the window closes.
    m_endingAtOnce = true;
    QCoreApplication::exit(0);
    close();
}

void MainForm1::closeChildWindows()
{
    QList<QPointer<QMdiSubWindow>> windows;
    // The list is built newest first, so the most recently opened windows close before older ones.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        windows.prepend(window);
    // A closing window may end the program or close others: skip those gone.
    for (const QPointer<QMdiSubWindow> &window : std::as_const(windows)) {
        if (window)
            window->close();
    }
}

void MainForm1::closeEvent(QCloseEvent *event)
{
    if (m_endingAtOnce) {
        event->accept();
        return;
    }
    // The close request: the state, unless minimised, and the placement of a
    // normal window. The placement is written here and not in the unload
    // step, which never runs: closing the item list below ends the program.
    if (!(windowState() & Qt::WindowMinimized))
        WriteMainSetting(QStringLiteral("WindowState"),
                         windowState() & Qt::WindowMaximized ? QStringLiteral("2") : QStringLiteral("0"));
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        writePlacement();

    // The child windows close with their own steps; one may refuse.
    m_mdiArea->closeAllSubWindows();
    // Closing a child may have called endProgramAtOnce (the item list does), and that must be
    // accepted even if windows remain.
    if (m_endingAtOnce) {
        event->accept();
        return;
    }
    // A child that is still visible refused to close, so the whole close is refused and the main
    // window stays open.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        if (window->isVisible()) {
            event->ignore();
            return;
        }
    }

    // The unload step: the closing work may still reach the database.
    const bool web = Setting(QStringLiteral("Web"), QStringLiteral("0")).trimmed() == QLatin1String("1");
    if (!web) {
        CurrentUser.LoggedIn = true;
        CurrentUser.UserKey = 0;
    }
    QCoreApplication::processEvents();
    event->accept();
}

void MainForm1::keyPressEvent(QKeyEvent *event)
{
    // Handles F1 here, since the menu entry's shortcut never fires; the Help > Contents entry
    // takes the same path.
    if (event->key() == Qt::Key_F1) {
        showHelpOfActiveWindow();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainForm1::showHelpOfActiveWindow()
{
    QMdiSubWindow *active = m_mdiArea->activeSubWindow();
    // A child without a "helpTopic" property anywhere up its parent chain, or no active child at
    // all, gets the main help topic.
    ShowHelpTopic(active ? HelpTopicOf(active->widget()) : kMainHelpTopic);
}

void MainForm1::showAbout()
{
    // One box: the menu entry shows it modally; a second request while it is
    // open (a shortcut, a script) only brings it to the front.
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    frmAbout about(this);
    m_about = &about;
    ShowModal(about);
}
