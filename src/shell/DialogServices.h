#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// How the lists open the stock-movement dialog and the catalogue dialogs,
// which live in a folder above them: the program installs a runner for each
// at start-up. Each runner shows its dialog modally and returns its results.

// The inputs of the movement dialog (its pb members).
struct MovementDialogRequest
{
    QString pbRegim; // "Receiving", "Shipping" or "Transfer"
    qint32 pbActKey = 0;
    qint32 pbMatKey = 0;
    qint32 pbLocation = 0;
    qint32 pbLocationTo = 0;
    qint32 pbVendor = 0;
};

// What the movement dialog gives back: whether it saved something, and what
// its caller shows in the status bar (the item fell below its minimum).
struct MovementDialogOutcome
{
    MovementDialogOutcome(bool ok = false, QString notice = QString()) : pbOk(ok), pbNotice(std::move(notice)) {}
    explicit operator bool() const { return pbOk; }

    bool pbOk = false;
    QString pbNotice;
};

// The inputs of a catalogue dialog: the locations' own dialog for the table
// "Location", the general one for every other table and for the search prompt.
struct CatalogueDialogRequest
{
    QString table;       // the catalogue table ("MaterialGroup", "Location", ...)
    qint32 tekKey = 0;   // the entry to rename; 0 = a new entry
    bool search = false; // the lists' search prompt instead
    QString name;        // search prompt: the text it starts with
};

struct CatalogueDialogOutcome
{
    bool pbOk = false;
    QString pbName;
    qint32 pbParent = 0;
};

// Installs the runners; empty functions remove them.
void InstallMovementDialog(std::function<MovementDialogOutcome(const MovementDialogRequest &)> runner);
void InstallCatalogueDialog(std::function<CatalogueDialogOutcome(const CatalogueDialogRequest &)> runner);

// Shows the movement dialog; pbOk when it saved something, not when none is installed.
MovementDialogOutcome RunMovementDialog(const MovementDialogRequest &request);

// Shows the catalogue dialog; a default outcome (pbOk false) when none is installed.
CatalogueDialogOutcome RunCatalogueDialog(const CatalogueDialogRequest &request);
