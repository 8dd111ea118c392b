/*
 * Implements the prompts with Qt dialogs: each request becomes a QMessageBox, QFileDialog or
 * QFontDialog, shown modally with exec over its owner, and the result is mapped back to the
 * Prompts types. The enum conversions translate PromptButtons, PromptAnswer and PromptIcon to and
 * from Qt's standard buttons and icons. The two file-dialog helpers are shared by the open and
 * save calls, which differ only in accept mode, file mode and the overwrite option.
 */
#include "shell/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace {

QWidget *ownerOf(QWidget *requested)
{
    // With no owner given the active window is used; when no window is active the owner is null
    // and the dialog opens without a parent.
    return requested ? requested : QApplication::activeWindow();
}

QMessageBox::StandardButtons standardButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum, which then gets a plain Ok box.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton standardButton(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The answer of a closed box; a box closed without a button (Escape on a box
// without Cancel) counts as its least committing button.
PromptAnswer answerOf(int clicked, PromptButtons buttons)
{
    switch (clicked) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    default:
        break;
    }
    // For instance, a Yes/No box closed with Escape answers No, and a Yes/No/Cancel box closed the
    // same way answers Cancel.
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::RetryCancel:
        return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

void prepareFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    dialog.setWindowTitle(request.title);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // An empty folder or file name leaves the dialog at its own defaults.
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

QString selectedFile(QFileDialog &dialog, const FileDialogRequest &request)
{
    // A cancelled dialog returns empty text and leaves the caller's selected filter untouched.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (request.selectedFilter)
        *request.selectedFilter = dialog.selectedNameFilter();
    // value(0) gives the first chosen path, or empty text when nothing was chosen.
    return dialog.selectedFiles().value(0);
}

} // namespace

PromptAnswer QtPrompts::message(const PromptMessage &message)
{
    // An empty title falls back to the application's display name.
    const QString title = message.title.isEmpty() ? QApplication::applicationDisplayName() : message.title;
    QMessageBox box(messageIcon(message.icon), title, message.text, standardButtons(message.buttons),
                    ownerOf(message.parent));
    box.setDefaultButton(standardButton(message.defaultButton));
    return answerOf(box.exec(), message.buttons);
}

QString QtPrompts::openFileName(const FileDialogRequest &request)
{
    QFileDialog dialog(ownerOf(request.parent));
    prepareFileDialog(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that already exists can be picked for opening.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return selectedFile(dialog, request);
}

QString QtPrompts::saveFileName(const FileDialogRequest &request)
{
    QFileDialog dialog(ownerOf(request.parent));
    prepareFileDialog(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless DontConfirmOverwrite is set, so the option is the inverse
    // of the request's flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    return selectedFile(dialog, request);
}

std::optional<QFont> QtPrompts::chooseFont(const FontDialogRequest &request)
{
    QFontDialog dialog(request.initial, ownerOf(request.parent));
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    // Cancelling gives no font at all, not the initial one.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

int QtPrompts::showModal(QDialog &dialog)
{
    // The dialog keeps whatever parent its creator gave it; no owner is chosen here.
    return dialog.exec();
}
