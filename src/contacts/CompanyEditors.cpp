/*
 * Builds the two ways the lists and the picker open the company editor. open places a non-modal
 * editor in the main window's area, and brings forward an editor already open for an existing
 * company instead of opening a second one. runModal shows an editor modally and hands its outputs
 * back. Both copy the same request fields into the editor before it is shown.
 */
#include "contacts/CompanyEditors.h"

#include "contacts/CompanyEdit.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

void SetInputs(CompanyEdit &editor, const EditorRequest &request)
{
    editor.pbTekKey = request.pbTekKey;
    editor.pbLastKey = request.pbLastKey;
    editor.pbTopRow = request.pbTopRow;
    editor.pbCategory = request.pbCategory;
    editor.pbType = request.pbType;
}

} // namespace

EditorOpeners CompanyEditorOpeners(QMdiArea *area)
{
    EditorOpeners openers;
    // QPointer lets the stored opener see that the area has been destroyed and then do nothing.
    const QPointer<QMdiArea> target(area);
    openers.open = [target](const EditorRequest &request) {
        if (!target)
            return;
        if (request.pbTekKey > 0 && ShowOpenEditor(QStringLiteral("CompanyEdit"), request.pbTekKey))
            return;
        auto *editor = new CompanyEdit;
        SetInputs(*editor, request);
        QMdiSubWindow *window = target->addSubWindow(editor);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Finishing the editor closes its subwindow, and WA_DeleteOnClose then deletes the
        // subwindow together with the editor inside it.
        QObject::connect(editor, &QDialog::finished, window, &QMdiSubWindow::close);
        window->show();
    };
    openers.runModal = [](const EditorRequest &request) {
        CompanyEdit editor(QApplication::activeWindow());
        SetInputs(editor, request);
        ShowModal(editor);
        return EditorOutcome{editor.pbOk, editor.pbTekKey, editor.pbCategory, editor.pbType};
    };
    return openers;
}
