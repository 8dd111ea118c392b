#pragma once

#include "shell/EditorServices.h"

class QMdiArea;

// How the list windows and the picker open the company editor: as a child
// window of the main window's area, one per company (a second request brings
// the open one forward), or modally for the picker.
EditorOpeners CompanyEditorOpeners(QMdiArea *area);
