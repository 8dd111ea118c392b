/*
 * Implements the test Prompts: each call is logged first, then answered from its own queue, and a
 * call meeting an empty queue falls back to a cancelling answer and is noted in m_unscripted. File
 * names and filters are queued in pairs so they stay aligned. Modal dialogs are actually shown
 * before their handler runs. The constructor installs the object, and the destructor uninstalls it
 * only if it is still the current one.
 */
#include "ScriptedPrompts.h"

#include <QDialog>
#include <QTest>

namespace {

// Whether a user could click the answer among the given buttons, e.g. Yes is offered by YesNo but
// not by OkCancel; a value outside the switch gives false.
bool offers(PromptButtons buttons, PromptAnswer answer)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No || answer == PromptAnswer::Cancel;
    case PromptButtons::RetryCancel:
        return answer == PromptAnswer::Retry || answer == PromptAnswer::Cancel;
    }
    return false;
}

} // namespace

ScriptedPrompts::ScriptedPrompts()
{
    Prompts::install(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    // Only uninstalls when still the current instance, so a Prompts installed later stays in
    // place.
    if (&Prompts::instance() == this)
        Prompts::install(nullptr);
}

void ScriptedPrompts::queueAnswer(PromptAnswer answer)
{
    m_answers.enqueue(answer);
}

void ScriptedPrompts::queueFileName(const QString &path, const QString &filter)
{
    m_fileNames.enqueue(path);
    // Queued together with the path so that each dequeue in fileName takes a matching pair.
    m_fileFilters.enqueue(filter);
}

void ScriptedPrompts::queueFont(std::optional<QFont> font)
{
    m_fonts.enqueue(std::move(font));
}

void ScriptedPrompts::queueModal(ModalHandler handler)
{
    m_modalHandlers.enqueue(std::move(handler));
}

void ScriptedPrompts::queueModalResult(int result)
{
    queueModal([result](QDialog &) { return result; });
}

QStringList ScriptedPrompts::messageTexts() const
{
    QStringList texts;
    for (const PromptMessage &shown : m_messages)
        texts << shown.text;
    return texts;
}

bool ScriptedPrompts::allScriptsUsed() const
{
    // m_fileFilters is not checked because it moves in step with m_fileNames.
    return m_answers.isEmpty() && m_fileNames.isEmpty() && m_fonts.isEmpty() && m_modalHandlers.isEmpty();
}

PromptAnswer ScriptedPrompts::message(const PromptMessage &message)
{
    m_messages << message;
    if (m_answers.isEmpty()) {
        m_unscripted << QStringLiteral("message: ") + message.text;
        return message.defaultButton;
    }
    const PromptAnswer answer = m_answers.dequeue();
    // A wrong answer is consumed anyway and the default returned, so the test fails but later
    // answers keep their place.
    if (!offers(message.buttons, answer)) {
        // A user cannot give that answer: the script is wrong, not the program.
        QTest::qFail(
            qPrintable(
                QStringLiteral("scripted answer is not a button of the message \"%1\"").arg(message.text)),
            __FILE__, __LINE__);
        return message.defaultButton;
    }
    return answer;
}

QString ScriptedPrompts::fileName(bool save, const FileDialogRequest &request)
{
    // Recorded before the queue is checked, so cancelled dialogs also appear in fileRequests.
    m_fileRequests << FileRequest{save, request};
    if (m_fileNames.isEmpty()) {
        m_unscripted << (save ? QStringLiteral("saveFileName: ") : QStringLiteral("openFileName: ")) +
                            request.title;
        return QString();
    }
    QString filter = m_fileFilters.dequeue();
    if (filter.isEmpty())
        filter = request.filter.section(QStringLiteral(";;"), 0, 0);
    if (request.selectedFilter)
        *request.selectedFilter = filter;
    return m_fileNames.dequeue();
}

QString ScriptedPrompts::openFileName(const FileDialogRequest &request)
{
    return fileName(false, request);
}

QString ScriptedPrompts::saveFileName(const FileDialogRequest &request)
{
    return fileName(true, request);
}

std::optional<QFont> ScriptedPrompts::chooseFont(const FontDialogRequest &request)
{
    m_fontRequests << request;
    if (m_fonts.isEmpty()) {
        m_unscripted << QStringLiteral("chooseFont: ") + request.title;
        return std::nullopt;
    }
    return m_fonts.dequeue();
}

int ScriptedPrompts::showModal(QDialog &dialog)
{
    const QString name = dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                       : dialog.objectName();
    m_modalDialogs << name;
    if (m_modalHandlers.isEmpty()) {
        m_unscripted << QStringLiteral("showModal: ") + name;
        // The dialog is never shown in this case.
        return QDialog::Rejected;
    }
    const ModalHandler handler = m_modalHandlers.dequeue();
    // Shown as exec() would, so that the dialog's show-time set-up has run.
    dialog.setModal(true);
    dialog.show();
    const int result = handler(dialog);
    // A handler that clicked OK or Cancel has closed the dialog already.
    if (dialog.isVisible())
        dialog.done(result);
    return result;
}
