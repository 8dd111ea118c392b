#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// How a list window or picker opens the record editor of a kind ("Material",
// "Company", "User") without knowing the editor's class: the editors live in
// folders above the lists, so the program installs an opener per kind at
// start-up and the lists ask for it by kind.

// The inputs a list hands to an editor (the editor's pb members).
struct EditorRequest
{
    qint32 pbTekKey = 0; // 0 = a new record
    QString pbLastKey;   // the list's selected node key, handed back by AfterEdit
    qint32 pbTopRow = 0; // the list grid's top row, handed back by AfterEdit
    qint32 pbCategory = 0;
    qint32 pbType = 0;
    qint32 pbVendor = 0;
    qint32 pbLocation = 0;
};

// What a modally run editor reports back (the picker reads these).
struct EditorOutcome
{
    bool pbOk = false;
    qint32 pbTekKey = 0;
    qint32 pbCategory = 0;
    qint32 pbType = 0;
};

struct EditorOpeners
{
    // Opens the editor as a non-modal child window of the main window, or
    // brings an already open editor of the same record to the front.
    std::function<void(const EditorRequest &)> open;
    // Runs the editor modally and returns what it saved.
    std::function<EditorOutcome(const EditorRequest &)> runModal;
};

// Installs (or, with empty functions, removes) the openers of a kind.
void InstallEditorOpeners(const QString &kind, EditorOpeners openers);

// True when an editor is installed for the kind.
bool HasEditor(const QString &kind);

// Opens the editor of the kind; does nothing when none is installed.
void OpenEditor(const QString &kind, const EditorRequest &request);

// Runs the editor of the kind modally; a default outcome (pbOk false) when
// none is installed.
EditorOutcome RunEditorModal(const QString &kind, const EditorRequest &request);
