#pragma once

#include <QIcon>

// The commands of the list window and the picker that carry a picture.
enum class ListCommand {
    New,
    Edit,
    Delete,
    Find,
    Receive,
    Ship,
    Transfer,
    Print,
    Labels,
    ExportCsv,
    Filter,
    Options,
    Help,
};

// Every command of ListCommand, in declaration order.
const QList<ListCommand> &AllListCommands();

// The picture of a command: the desktop's icon theme under the standard
// names for what the command does, else the program's own picture. The
// list window and the picker take their pictures from here, so one command
// looks the same in both and no two commands look alike.
QIcon CommandPicture(ListCommand command);

// The program's own picture of a command, drawn once per run.
QIcon DrawnCommandPicture(ListCommand command);
