/*
 * Drives the stocktake commands: a modal start dialog yields a stocktake number, then a counting
 * window is made, loaded and handed to a host callback or shown on its own. In the workspace
 * variant the window is searched among the MDI child windows first, so each stocktake keeps one
 * window, which is reloaded and raised instead of opened twice.
 */
#include "StocktakeCommands.h"

#include "frmStocktake.h"
#include "frmStocktakeStart.h"
#include "shell/Prompts.h"
#include "shell/StocktakeService.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

frmStocktake *StocktakeCommand(qint32 location, const std::function<void(frmStocktake *)> &host,
                               QWidget *parent)
{
    frmStocktakeStart start(parent);
    start.pbLocation = location;
    // A number of 0 or below after acceptance means no stocktake was started or chosen.
    if (ShowModal(start) != QDialog::Accepted || start.pbNumber <= 0)
        return nullptr;
    return OpenStocktakeWindow(start.pbNumber, host);
}

frmStocktake *OpenStocktakeWindow(StocktakeNumber number, const std::function<void(frmStocktake *)> &host)
{
    auto *window = new frmStocktake;
    window->pbNumber = number;
    // The window is owned here until the host takes it; deleting it on a failed load leaves no
    // half-filled window behind.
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

frmStocktake *OpenStocktakeWindowOf(QMdiArea *area, StocktakeNumber number)
{
    for (QMdiSubWindow *frame : area->subWindowList()) {
        // The cast yields null for child windows of other kinds, which are skipped.
        auto *window = qobject_cast<frmStocktake *>(frame->widget());
        if (window && window->pbNumber == number)
            return window;
    }
    return nullptr;
}

void InstallStocktakeCommandIn(QMdiArea *area)
{
    // The guarded pointer turns null when the workspace is destroyed, so a later command does
    // nothing.
    const QPointer<QMdiArea> workspace(area);
    InstallStocktakeCommand([workspace](qint32 location) {
        if (!workspace)
            return;
        frmStocktakeStart start(QApplication::activeWindow());
        start.pbLocation = location;
        if (ShowModal(start) != QDialog::Accepted || start.pbNumber <= 0)
            return;
        if (frmStocktake *open = OpenStocktakeWindowOf(workspace, start.pbNumber)) {
            // Reloading shows the counts other workstations entered since the window was opened.
            open->load();
            // The counting window's parent is the QMdiSubWindow frame that the workspace
            // activates.
            workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(open->parentWidget()));
            return;
        }
        OpenStocktakeWindow(start.pbNumber, [workspace](frmStocktake *window) {
            QMdiSubWindow *frame = workspace->addSubWindow(window);
            frame->setWindowIcon(QIcon());
            // The frame takes the window's own size instead of the workspace's default.
            frame->resize(window->size());
            frame->show();
            workspace->setActiveSubWindow(frame);
        });
    });
}
