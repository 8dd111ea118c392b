#include "StartUp.h"

#include "access/Login.h"
#include "access/frmPassword.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "inventory/MaterialEditors.h"
#include "settings/ProgramFolder.h"
#include "shell/DatabaseCommands.h"
#include "shell/FormFont.h"
#include "shell/MainForm1.h"
#include "shell/Prompts.h"
#include "shell/StartupFiles.h"

#include <QApplication>
#include <QPointer>

namespace {

MainFormServices Services()
{
    MainFormServices services;
    services.silentLogin = [](const QString &userName) {
        TryLogin(userName, QString());
        return CurrentUser.LoggedIn;
    };
    services.showLogin = [] { return ShowLoginDialog(); };
    services.requireLogin = [] { return RequireLogin(); };
    services.setPassword = [] {
        frmPassword dialog(QApplication::activeWindow());
        ShowModal(dialog);
    };
    services.chooseFormFont = [] { ChooseFormFont(); };
    services.openDatabase = [] { OpenDatabaseCommand(); };
    services.backupDatabase = [] { BackupDatabaseCommand(); };
    services.restoreDatabase = [] { RestoreDatabaseCommand(); };
    return services;
}

// Item editors open as child windows of the main window; the picker runs
// them modally.
void InstallMaterialEditors(MainForm1 *mainWindow)
{
    const QPointer<MainForm1> main(mainWindow);
    EditorOpeners openers;
    openers.open = [main](const EditorRequest &request) {
        if (main)
            OpenMaterialEdit(main->mdiArea(), request);
    };
    openers.runModal = [main](const EditorRequest &request) { return RunMaterialEdit(request, main); };
    InstallEditorOpeners(QStringLiteral("Material"), openers);
}

} // namespace

MainForm1 *StartStocklane()
{
    LoadFormFontAtStartUp();
    PrepareWorkingDatabase(ProgramFolder());
    InstallLoginFunction();
    DataHooks::setBusyPointerFunction([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    auto *mainWindow = new MainForm1(Services());
    InstallMaterialEditors(mainWindow);
    mainWindow->show();
    if (!mainWindow->load()) {
        delete mainWindow;
        return nullptr;
    }
    return mainWindow;
}
