#include "StocktakeCommands.h"

#include "frmStocktake.h"
#include "frmStocktakeStart.h"
#include "shell/Prompts.h"

frmStocktake *StocktakeCommand(qint32 location, const std::function<void(frmStocktake *)> &host, QWidget *parent)
{
    frmStocktakeStart start(parent);
    start.pbLocation = location;
    if (ShowModal(start) != QDialog::Accepted || start.pbNumber <= 0)
        return nullptr;
    return OpenStocktakeWindow(start.pbNumber, host);
}

frmStocktake *OpenStocktakeWindow(StocktakeNumber number, const std::function<void(frmStocktake *)> &host)
{
    auto *window = new frmStocktake;
    window->pbNumber = number;
    if (!window->load()) {
        delete window;
        return nullptr;
    }
    if (host)
        host(window);
    else
        window->show();
    window->setFocus();
    return window;
}
