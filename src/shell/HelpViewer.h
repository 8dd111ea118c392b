#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;

// The help pages live in help/ beside the program (ShippedFile): index.html
// holds one section per topic number, with the number as its id.

// The page and anchor of a topic, relative to the help folder
// ("index.html#1017"); a topic without a section of its own opens the
// contents ("index.html").
QString HelpTopicTarget(int topic);

// The address of a topic's page and anchor in the help folder, also when the
// page is missing (the help window says so).
QUrl HelpTopicUrl(int topic);

// Opens the program's help window at a topic: one window for the whole run,
// brought to the front and moved to the topic on every call.
void ShowHelpTopic(int topic);

// Web and mail links go to the desktop's handler. Tests replace it;
// nullptr restores it.
void SetUrlOpener(std::function<bool(const QUrl &)> opener);
bool OpenUrl(const QUrl &url);

// The text view of the help window: a page that cannot be read shows a
// message in its place instead of an empty page. The pages are light pages
// with dark text, also on a dark desktop.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};

// The help window "frmHelp": the pages in a text view with Back, Forward,
// Home and a find bar (Ctrl+F; F3 and Shift+F3 find the next and the
// previous match, wrapping around the page). Links to other pages of the
// help stay in the window; web and mail links go to OpenUrl.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    // The one help window, made on first use.
    static HelpViewer *shared();
    // The help window when one was made, otherwise nullptr.
    static HelpViewer *existing();

    void showTopic(int topic);
    void showPage(const QUrl &url);
    void goHome();

    // Finds the text from the current match onwards (or backwards), wrapping
    // around the page; false when the page does not hold it.
    bool findText(const QString &text, bool backward);
    void openFindBar();

    HelpBrowser *browser() const { return m_browser; }

private:
    explicit HelpViewer(QWidget *parent = nullptr);

    void followLink(const QUrl &link);
    void findAsTyped(const QString &text);
    void showFindResult(const QString &text, bool found, bool wrapped, bool backward);
    void comeForward();

    HelpBrowser *m_browser = nullptr;
    QWidget *m_findBar = nullptr;
    QLineEdit *m_findText = nullptr;
    QLabel *m_findStatus = nullptr;
    static QPointer<HelpViewer> s_window;
};
