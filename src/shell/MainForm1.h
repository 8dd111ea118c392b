#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class ReminderTimer;

// What the main window asks of the subsystems above the shell. The program
// installs these at start-up; an empty function does nothing.
struct MainFormServices
{
    // Logs the stored user in with an empty password; true when logged in.
    std::function<bool(const QString &userName)> silentLogin;
    // Shows the login dialog modally; true when a user logged in.
    std::function<bool()> showLogin;
    // The login guard of the list commands; true when a user is logged in.
    std::function<bool()> requireLogin;
    // Set password and Backup give what the status bar says afterwards
    // (empty: nothing happened).
    std::function<QString()> setPassword;
    std::function<void()> chooseFormFont;
    std::function<void()> openDatabase;
    std::function<QString()> backupDatabase;
    std::function<void()> restoreDatabase;
    // File > Import of a kind ("Material" or "Company"): what the status bar
    // says afterwards (empty: nothing was imported).
    std::function<QString(const QString &kind)> importRecords;
    // Creates the list window of a kind ("Material", "Company", ...); nullptr
    // when there is none.
    std::function<QWidget *(const QString &kind)> createListWindow;
    // Reports > Reorder list: the preview of the items below their minimum.
    std::function<void()> showReorderList;
};

// The program's main window: a multiple-document frame for the list windows
// and editors, its menus, placement and closing rules.
class MainForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainForm1(MainFormServices services, QWidget *parent = nullptr);
    ~MainForm1() override;

    // The load steps: placement (unless restorePlacement ran before), database
    // path (running File > New when the file is missing), connection string
    // and login. False when the program must end because nobody logged in.
    bool load();

    // Places the window as the settings say: the frame's top-left corner, the
    // inner size and the state, as the closing step stores them. The start-up
    // routine calls it before the window is first shown, so that a window
    // manager places it there.
    void restorePlacement();

    // Opens (or brings to the front) the list window of a kind.
    void openListWindow(const QString &kind);

    // Marks the button bar button of the active list window.
    void ActiveButton(QAbstractButton *button);

    // Ends the program without any closing step (File > Exit, closing the
    // item list).
    void endProgramAtOnce();

    // The item list closed: the program ends, except while the database is
    // being switched.
    void itemListClosed();

    // Switches the running program to another database file: closes every
    // child window (the item list without ending the program), points the
    // connection at the file, logs in to it as at start-up and opens the item
    // list again. When nobody logs in, the main window stays without lists.
    void switchDatabase(const QString &path);

    // Shows what a command did in the status bar.
    void showStatus(const QString &text);

    // Closes every child window, the most recently opened first, each with
    // its own closing steps.
    void closeChildWindows();

    QMdiArea *mdiArea() const { return m_mdiArea; }
    ReminderTimer *reminderTimer() const { return m_reminderTimer; }

    // Full path of the current database file.
    QString datafile;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createMenus();
    void createCloseKey();
    void createButtonBar();
    void writePlacement();
    void showHelpOfActiveWindow();
    void showAbout();
    void usersButton();
    void placeListWindow(QMdiSubWindow *window);
    // The silent login with the stored user name, then the login dialog.
    bool logIn(const QString &userName);
    void openItemListMaximised();
    // A child window whose layout needs more room than the workspace has (a
    // large form font) makes the main window grow to it, within the screen.
    void makeRoomFor(QMdiSubWindow *window, int triesLeft = 40);

    MainFormServices m_services;
    QMdiArea *m_mdiArea = nullptr;
    QToolBar *m_buttonBar = nullptr;
    ReminderTimer *m_reminderTimer = nullptr;
    QHash<QString, QPointer<QMdiSubWindow>> m_listWindows;
    bool m_endingAtOnce = false;
    bool m_switchingDatabase = false;
    bool m_placementRestored = false;
    QPointer<QDialog> m_about;
};

// Shows what a command did in the status bar of the main window that holds
// `widget` (or, for a window of its own, of the program's main window);
// nothing when there is none or the text is empty.
void ShowCommandStatus(QWidget *widget, const QString &text);

// The product title shown in captions.
const QString &ProductTitle();
