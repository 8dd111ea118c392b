#pragma once

#include <QtGlobal>

#include <functional>

// How the main window's Stock menu and the item list's location nodes start a
// stocktake, whose windows live in a folder above them: the program installs
// the command at start-up.

// Installs the command (an empty function removes it). It gets the location
// to count first (0: none chosen).
void InstallStocktakeCommand(std::function<void(qint32 location)> command);
bool HasStocktakeCommand();
// Runs the command; does nothing when none is installed.
void RunStocktakeCommand(qint32 location);
