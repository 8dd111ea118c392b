#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QDialog;
class QWidget;

// Every message box, question, file dialog, font dialog and modal window of the
// program goes through the installed Prompts, so tests can script the answers
// and read what was shown.

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

struct PromptMessage
{
    QString text;
    QString title;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    PromptAnswer defaultButton = PromptAnswer::Ok;
    QWidget *parent = nullptr; // owner window; the active window when null
};

struct FileDialogRequest
{
    QString title;
    QString filter;        // Qt filter text, e.g. "Database (*.mdb);;All files (*)"
    QString defaultSuffix; // without the dot
    QString directory;     // start folder
    QString fileName;      // proposed name
    bool confirmOverwrite = false;
    QWidget *parent = nullptr; // owner window; the active window when null
    // When set, receives the name filter the user chose ("CSV files (*.csv)"),
    // for a dialog whose filters offer forms of one file.
    QString *selectedFilter = nullptr;
};

struct FontDialogRequest
{
    QFont initial;
    QString title;
    QWidget *parent = nullptr; // owner window; the active window when null
};

class Prompts
{
public:
    virtual ~Prompts() = default;

    virtual PromptAnswer message(const PromptMessage &message) = 0;
    // The chosen path, or the empty text when cancelled.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
    // The chosen font, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const FontDialogRequest &request) = 0;
    // Shows a dialog modally and returns its result (QDialog::Accepted/Rejected).
    virtual int showModal(QDialog &dialog) = 0;

    // The installed prompts; the Qt dialogs unless a test installed its own.
    static Prompts &instance();
    // Installs prompts (not owned); nullptr restores the Qt dialogs.
    static void install(Prompts *prompts);
};

// Shortcuts over Prompts::instance().
PromptAnswer ShowMessage(const QString &text, const QString &title = QString(),
                         PromptIcon icon = PromptIcon::None);
int ShowModal(QDialog &dialog);
