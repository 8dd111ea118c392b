#pragma once

#include "shell/Prompts.h"

// The program's prompts: Qt message boxes, file dialogs and the font dialog,
// each shown modally over its owner (or the active window).
class QtPrompts : public Prompts
{
public:
    PromptAnswer message(const PromptMessage &message) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    std::optional<QFont> chooseFont(const FontDialogRequest &request) override;
    int showModal(QDialog &dialog) override;
};
