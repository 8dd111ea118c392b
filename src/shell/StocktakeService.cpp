#include "StocktakeService.h"

namespace {

std::function<void(qint32)> &Command()
{
    static std::function<void(qint32)> command;
    return command;
}

} // namespace

void InstallStocktakeCommand(std::function<void(qint32 location)> command)
{
    Command() = std::move(command);
}

bool HasStocktakeCommand()
{
    return static_cast<bool>(Command());
}

void RunStocktakeCommand(qint32 location)
{
    if (Command())
        Command()(location);
}
