/*
 * Holds the process-wide Prompts: the one a test installed when set, otherwise a QtPrompts built
 * on first use, plus the shortcuts that go through it.
 */
#include "shell/Prompts.h"

#include "shell/QtPrompts.h"

namespace {

Prompts *g_installed = nullptr;

} // namespace

Prompts &Prompts::instance()
{
    if (g_installed)
        return *g_installed;
    static QtPrompts qtPrompts;
    return qtPrompts;
}

void Prompts::install(Prompts *prompts)
{
    // The pointer is only stored, so the caller keeps the object alive until it installs nullptr
    // again.
    g_installed = prompts;
}

PromptAnswer ShowMessage(const QString &text, const QString &title, PromptIcon icon)
{
    PromptMessage message;
    message.text = text;
    message.title = title;
    message.icon = icon;
    return Prompts::instance().message(message);
}

int ShowModal(QDialog &dialog)
{
    return Prompts::instance().showModal(dialog);
}
