#pragma once

#include "shell/Prompts.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// Prompts for tests: installed for its lifetime, it records everything the
// program shows and answers from queues filled by the test. A call with an
// empty queue takes the safe way out (the default button, a cancelled file or
// font dialog, a rejected modal dialog) and is listed in unscripted().
class ScriptedPrompts : public Prompts
{
public:
    // Gets the modal dialog shown (already visible), may fill and click its
    // controls, and returns its result (QDialog::Accepted or Rejected).
    using ModalHandler = std::function<int(QDialog &)>;

    struct FileRequest
    {
        bool save = false;
        FileDialogRequest request;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    void queueAnswer(PromptAnswer answer);
    // The empty text scripts a cancelled file dialog. `filter` is the name
    // filter the user picks (given to a request that asks for it); the empty
    // text leaves the first filter chosen.
    void queueFileName(const QString &path, const QString &filter = QString());
    // Nothing scripts a cancelled font dialog.
    void queueFont(std::optional<QFont> font);
    void queueModal(ModalHandler handler);
    // A modal handler that only returns the given result.
    void queueModalResult(int result);

    const QList<PromptMessage> &messages() const { return m_messages; }
    QStringList messageTexts() const;
    const QList<FileRequest> &fileRequests() const { return m_fileRequests; }
    const QList<FontDialogRequest> &fontRequests() const { return m_fontRequests; }
    // objectName of every modal dialog shown (class name when unnamed), in order.
    const QStringList &modalDialogs() const { return m_modalDialogs; }
    // One line per call answered without a script, e.g. "message: Are you sure…".
    const QStringList &unscripted() const { return m_unscripted; }
    // Whether every queued answer was used.
    bool allScriptsUsed() const;

    PromptAnswer message(const PromptMessage &message) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    std::optional<QFont> chooseFont(const FontDialogRequest &request) override;
    int showModal(QDialog &dialog) override;

private:
    QString fileName(bool save, const FileDialogRequest &request);

    QQueue<PromptAnswer> m_answers;
    QQueue<QString> m_fileNames;
    QQueue<QString> m_fileFilters;
    QQueue<std::optional<QFont>> m_fonts;
    QQueue<ModalHandler> m_modalHandlers;

    QList<PromptMessage> m_messages;
    QList<FileRequest> m_fileRequests;
    QList<FontDialogRequest> m_fontRequests;
    QStringList m_modalDialogs;
    QStringList m_unscripted;
};
