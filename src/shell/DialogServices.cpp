/*
 * Shows the progress of a stock-figure set-up: started builds an application-modal progress dialog
 * and pushes an arrow pointer, advanced moves its bar and says whether to go on, and finished pops
 * the pointer and deletes the dialog. Because the QPointer member clears itself on deletion,
 * advanced after finished simply answers true.
 */
#include "shell/DialogServices.h"

namespace {

std::function<MovementDialogOutcome(const MovementDialogRequest &)> &MovementRunner()
{
    static std::function<MovementDialogOutcome(const MovementDialogRequest &)> runner;
    return runner;
}

std::function<CatalogueDialogOutcome(const CatalogueDialogRequest &)> &CatalogueRunner()
{
    static std::function<CatalogueDialogOutcome(const CatalogueDialogRequest &)> runner;
    return runner;
}

} // namespace

void InstallMovementDialog(std::function<MovementDialogOutcome(const MovementDialogRequest &)> runner)
{
    MovementRunner() = std::move(runner);
}

void InstallCatalogueDialog(std::function<CatalogueDialogOutcome(const CatalogueDialogRequest &)> runner)
{
    CatalogueRunner() = std::move(runner);
}

MovementDialogOutcome RunMovementDialog(const MovementDialogRequest &request)
{
    // An empty function, which is what installing one leaves behind, counts as no runner here.
    return MovementRunner() ? MovementRunner()(request) : MovementDialogOutcome();
}

CatalogueDialogOutcome RunCatalogueDialog(const CatalogueDialogRequest &request)
{
    return CatalogueRunner() ? CatalogueRunner()(request) : CatalogueDialogOutcome();
}
