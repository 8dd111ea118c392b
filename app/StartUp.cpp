/*
 * Starts the desktop program. It loads form settings, prepares the working database and installs
 * the hooks through which lower layers open dialogs, pickers and editors, then creates, places,
 * shows and loads the main window. The hooks are filled in here, before the main window exists or
 * loads, because other modules call them later. Services packs the main window's commands as
 * lambdas over login, database, restore and import functions. PickCompany is the one picker used
 * by both the item editor and the company editor.
 */
#include "StartUp.h"

#include "access/Login.h"
#include "access/frmPassword.h"
#include "contacts/CompanyEdit.h"
#include "contacts/CompanyEditors.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/StockFigures.h"
#include "importing/wizard/ImportWizard.h"
#include "inventory/MaterialEdit.h"
#include "inventory/MaterialEditors.h"
#include "inventory/frmLocation.h"
#include "inventory/frmMatAction.h"
#include "inventory/frmNew.h"
#include "lists/PersonListF.h"
#include "lists/PersonListM.h"
#include "reports/ReorderReport.h"
#include "settings/ProgramFolder.h"
#include "shell/ColourScheme.h"
#include "shell/DatabaseCommands.h"
#include "shell/DialogServices.h"
#include "shell/EditorServices.h"
#include "shell/FigureSetUpDialog.h"
#include "shell/FormFont.h"
#include "shell/MainForm1.h"
#include "shell/Prompts.h"
#include "shell/StartupFiles.h"
#include "shell/WindowFit.h"
#include "stocktake/windows/DatabaseStocktakeBook.h"
#include "stocktake/windows/StocktakeCommands.h"

#include <QApplication>

#include <memory>

namespace {

// Shows the company list as a modal picker, seeded with currentKey and placed by the caller's
// geometry, and returns the key the picker holds once it closes.
qint32 PickCompany(qint32 currentKey, const QRect &geometry)
{
    PersonListM picker(QApplication::activeWindow());
    picker.pbRegim = QStringLiteral("Company");
    picker.pbTekKey = currentKey;
    picker.setCallerGeometry(geometry);
    ShowModal(picker);
    return picker.pbTekKey;
}

MainFormServices Services()
{
    MainFormServices services;
    // Tries the named user with an empty password and reads the outcome from CurrentUser.LoggedIn.
    services.silentLogin = [](const QString &userName) {
        TryLogin(userName, QString());
        return CurrentUser.LoggedIn;
    };
    services.showLogin = [] { return ShowLoginDialog(); };
    services.requireLogin = [] { return RequireLogin(); };
    services.setPassword = [] {
        frmPassword dialog(QApplication::activeWindow());
        ShowModal(dialog);
        // An empty text tells the caller there is nothing to report.
        return dialog.pbOk ? QStringLiteral("Password changed.") : QString();
    };
    services.chooseFormFont = [] { ChooseFormFont(); };
    services.openDatabase = [] { OpenDatabaseCommand(); };
    services.backupDatabase = [] { return BackupDatabaseCommand(); };
    services.restoreDatabase = [] {
        // The lists run no query of their own until the next click.
        if (RestoreDatabaseCommand())
            PersonListF::reloadOpenWindows();
    };
    services.showReorderList = [] { ShowReorderReport(QApplication::activeWindow()); };
    services.importRecords = [](const QString &kind) {
        // Without a login nothing is imported, and an empty text comes back.
        if (!RequireLogin())
            return QString();
        const QString done = RunImportWizard(
            kind == QLatin1String("Company") ? ImportKind::Companies : ImportKind::Items, QApplication::activeWindow());
        // The lists show the imported records at once.
        if (!done.isEmpty())
            PersonListF::reloadOpenWindows();
        return done;
    };
    services.createListWindow = [](const QString &kind) -> QWidget * {
        // Each call makes a new list window with no parent set here, whose kind is the given text.
        auto *list = new PersonListF;
        list->pbRegim = kind;
        return list;
    };
    return services;
}

// The movement and catalogue dialogs that the lists open.
void InstallListDialogs()
{
    InstallMovementDialog([](const MovementDialogRequest &request) {
        frmMatAction dialog(QApplication::activeWindow());
        dialog.pbRegim = request.pbRegim;
        dialog.pbActKey = request.pbActKey;
        dialog.pbMatKey = request.pbMatKey;
        dialog.pbLocation = request.pbLocation;
        dialog.pbLocationTo = request.pbLocationTo;
        dialog.pbVendor = request.pbVendor;
        ShowModal(dialog);
        return MovementDialogOutcome(dialog.pbOk, dialog.pbNotice);
    });
    InstallCatalogueDialog([](const CatalogueDialogRequest &request) {
        const auto run = [](CatalogueDialog &dialog) {
            ShowModal(dialog);
            return CatalogueDialogOutcome{dialog.pbOk, dialog.pbName, dialog.pbParent};
        };
        // Only a location record that is not a search gets frmLocation; location searches and
        // every other table go through frmNew.
        if (request.table == QLatin1String("Location") && !request.search) {
            frmLocation dialog(QApplication::activeWindow());
            dialog.tekKey = request.tekKey;
            return run(dialog);
        }
        frmNew dialog(QApplication::activeWindow());
        dialog.pbRegim = request.table;
        dialog.tekKey = request.tekKey;
        dialog.pbSearch = request.search;
        dialog.pbName = request.name;
        return run(dialog);
    });
}

} // namespace

MainForm1 *StartStocklane()
{
    LoadFormFontAtStartUp();
    KeepDialogsOnScreen();
    ApplyColourSchemeAtStartUp();
    PrepareWorkingDatabase(ProgramFolder(), ExecutableFolder());
    InstallLoginFunction();
    InstallListDialogs();
    // Each true pushes a wait cursor onto Qt's override stack and each false pops one, so busy
    // calls from the data layer must come in pairs.
    DataHooks::setBusyPointerFunction([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    // A file whose stock figures had to be rebuilt says so once, when opened.
    StockFigures::setNoticeFunction(
        [](const QString &message) { ShowMessage(message, ProductTitle(), PromptIcon::Warning); });
    // Setting the figures of an older file up shows its progress, with Cancel.
    static FigureSetUpDialog figureSetUpDialog;
    // The dialog is static, so the address passed here stays valid after this function returns.
    StockFigures::setSetUpProgress(&figureSetUpDialog);

    auto *mainWindow = new MainForm1(Services());
    // Placed before it is first shown, so a window manager keeps the position.
    mainWindow->restorePlacement();
    InstallEditorOpeners(QStringLiteral("Company"), CompanyEditorOpeners(mainWindow->mdiArea()));
    InstallEditorOpeners(QStringLiteral("Material"), MaterialEditorOpeners(mainWindow->mdiArea()));
    // The vendor "..." of the item editor and the parent "..." of the company
    // editor open the company picker where the editor placed it.
    StocktakeBook::install(std::make_unique<DatabaseStocktakeBook>());
    InstallStocktakeCommandIn(mainWindow->mdiArea());
    MaterialEdit::setVendorPicker(PickCompany);
    CompanyEdit::setParentPicker(PickCompany);
    // The window is shown first and loaded afterwards; when load reports false, the window is
    // deleted here and nullptr tells the caller to end.
    mainWindow->show();
    if (!mainWindow->load()) {
        delete mainWindow;
        return nullptr;
    }
    return mainWindow;
}
