#include "StartUp.h"

#include "access/Login.h"
#include "access/frmPassword.h"
#include "contacts/CompanyEditors.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "lists/PersonListF.h"
#include "settings/ProgramFolder.h"
#include "shell/DatabaseCommands.h"
#include "shell/EditorServices.h"
#include "shell/FormFont.h"
#include "shell/MainForm1.h"
#include "shell/Prompts.h"
#include "shell/StartupFiles.h"

#include <QApplication>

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
    services.createListWindow = [](const QString &kind) -> QWidget * {
        auto *list = new PersonListF;
        list->pbRegim = kind;
        return list;
    };
    return services;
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
    InstallEditorOpeners(QStringLiteral("Company"), CompanyEditorOpeners(mainWindow->mdiArea()));
    mainWindow->show();
    if (!mainWindow->load()) {
        delete mainWindow;
        return nullptr;
    }
    return mainWindow;
}
