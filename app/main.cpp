/*
 * Calls KeepFreedMemoryForReuse before the QApplication exists, then runs the event loop only when
 * StartStocklane returns a window.
 */
#include "StartUp.h"

#include "data/MemoryReuse.h"
#include "shell/MainForm1.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stocklane"));
    std::unique_ptr<MainForm1> mainWindow(StartStocklane());
    if (!mainWindow)
        return 0;
    return QApplication::exec();
}
