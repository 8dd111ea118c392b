#pragma once

#include "Prompts.h"
#include "data/DataError.h"

#include <QString>

#include <exception>

// Runs a command of a window: an error it raises is shown as a message and
// the window stays usable.
template <typename Command> void RunShowingErrors(Command command)
{
    try {
        command();
    } catch (const DataError &error) {
        ShowMessage(error.description());
    } catch (const std::exception &error) {
        ShowMessage(QString::fromLocal8Bit(error.what()));
    }
}
