#pragma once

#include "stocktake/Stocktake.h"

#include <functional>

class QMdiArea;
class QWidget;
class frmStocktake;

// Stock > Stocktake... and a location node's "Stocktake...": the start
// dialog (at the location, when one is given), then the counting window of
// the stocktake started or chosen, made by `host` (the program puts it into
// its workspace; nullptr shows it on its own). Returns the window, or nullptr
// when the dialog was cancelled or the stocktake could not be read.
frmStocktake *StocktakeCommand(qint32 location, const std::function<void(frmStocktake *)> &host,
                               QWidget *parent = nullptr);

// The counting window of a stocktake, loaded; nullptr when it could not be.
frmStocktake *OpenStocktakeWindow(StocktakeNumber number, const std::function<void(frmStocktake *)> &host);

// Installs the stocktake command of the Stock menu and the location nodes
// (shell/StocktakeService.h): its counting windows are child windows of the
// workspace, one per stocktake (an open one is brought to the front).
void InstallStocktakeCommandIn(QMdiArea *area);

// The workspace's counting window of the stocktake, or nullptr.
frmStocktake *OpenStocktakeWindowOf(QMdiArea *area, StocktakeNumber number);
