#pragma once

#include "shell/EditorServices.h"

class MaterialEdit;
class QMdiArea;
class QWidget;

// How the program opens item editors: one editor per item (and one for a new
// item), as a child window of the main window, or modally for the picker.

// Brings the open editor of the requested item forward, or opens a new one
// in the area. Returns the editor; nullptr when the item's editor is open
// outside the area (the picker's modal editor), which is brought forward.
MaterialEdit *OpenMaterialEdit(QMdiArea *area, const EditorRequest &request);

// Shows an editor of the requested item modally and reports what it saved.
EditorOutcome RunMaterialEdit(const EditorRequest &request, QWidget *parent = nullptr);
