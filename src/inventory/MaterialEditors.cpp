/*
 * Opens the item editor in one of two ways: as a child window of the main window's area, reusing a
 * window already open for the same item, or as a modal dialog whose saved values are handed back.
 * Both paths copy the request's pb inputs into the editor before it is shown, because the editor
 * opens its item when first shown.
 */
#include "inventory/MaterialEditors.h"

#include "inventory/MaterialEdit.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kEditorName = QStringLiteral("MaterialEdit");

void SetInputs(MaterialEdit &editor, const EditorRequest &request)
{
    editor.pbTekKey = request.pbTekKey;
    editor.pbLastKey = request.pbLastKey;
    editor.pbTopRow = request.pbTopRow;
    editor.pbCategory = request.pbCategory;
    editor.pbType = request.pbType;
    editor.pbVendor = request.pbVendor;
    editor.pbLocation = request.pbLocation;
}

} // namespace

MaterialEdit *OpenMaterialEdit(QMdiArea *area, const EditorRequest &request)
{
    // When ShowOpenEditor reports an editor already open for this key, the matching editor in the
    // area is returned and no second window is created.
    if (ShowOpenEditor(kEditorName, request.pbTekKey)) {
        for (QMdiSubWindow *frame : area->subWindowList()) {
            auto *editor = qobject_cast<MaterialEdit *>(frame->widget());
            if (editor && editor->pbTekKey == request.pbTekKey)
                return editor;
        }
        return nullptr; // open elsewhere (a modal editor of the picker)
    }
    auto *editor = new MaterialEdit;
    SetInputs(*editor, request);
    QMdiSubWindow *frame = area->addSubWindow(editor);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    return editor;
}

EditorOutcome RunMaterialEdit(const EditorRequest &request, QWidget *parent)
{
    MaterialEdit editor(parent);
    SetInputs(editor, request);
    ShowModal(editor);
    return {editor.pbOk, editor.pbTekKey, editor.pbCategory, editor.pbType};
}
