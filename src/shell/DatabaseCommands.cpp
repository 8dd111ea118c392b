/*
 * Carries out the New, Open, Backup and Restore database commands. Each public command first
 * refuses while the connection string points at a database server. It then asks for files through
 * the Prompts dialogs and records the chosen paths under ProjectMain in the settings file, and
 * later commands read those paths back as their starting points. A DataError raised inside a
 * command is shown as a message instead of reaching the caller. Backup and restore run under
 * BusyPointer and FileProgressDialog, so windows keep repainting and a large copy can be
 * cancelled.
 */
#include "DatabaseCommands.h"

#include "BusyPointer.h"
#include "MainForm1.h"
#include "Prompts.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/DatabaseBackup.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace {

QString Setting(const QString &key, const QString &defaultValue)
{
    // Every setting these commands use lives in the ProjectMain section; a missing file or key
    // gives defaultValue.
    return ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, defaultValue);
}

void WriteMainSetting(const QString &key, const QString &value)
{
    // A failed write becomes a DataError, so the surrounding RunCommand or catch shows it and the
    // command stops.
    if (!WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), key, value))
        throw DataError(QStringLiteral("Cannot write the settings file '%1'.").arg(SettingsFilePath()));
}

bool AskReplace(const QString &question)
{
    PromptMessage message;
    message.text = question;
    message.title = QStringLiteral("Save");
    message.buttons = PromptButtons::YesNo;
    message.icon = PromptIcon::Question;
    // No is the default, so pressing Enter keeps the existing file.
    message.defaultButton = PromptAnswer::No;
    return Prompts::instance().message(message) == PromptAnswer::Yes;
}

bool SameFile(const QString &a, const QString &b)
{
    // Both paths are made absolute first, so a relative name and the full path of the same file
    // compare equal.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// A progress dialog with Cancel for files large enough to take a while; for
// small files the progress function only lets window events run.
class FileProgressDialog
{
public:
    FileProgressDialog(const QString &label, qint64 fileSize)
    {
        // Small files get no dialog: m_dialog stays null and the progress function never reports a
        // cancel.
        if (fileSize <= kFileProgressThreshold)
            return;
        m_dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 1000,
                                                     QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("dlgFileProgress"));
        m_dialog->setWindowTitle(ProductTitle());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // The dialog stays up at 1000 instead of closing or resetting itself, so wasCanceled can
        // still be read after the last step.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // The dialog shows at once instead of after Qt's default delay.
        m_dialog->setMinimumDuration(0);
        m_dialog->setValue(0);
    }

    FileProgress function()
    {
        // The lambda holds this, so the FileProgressDialog must outlive every call of the function
        // it returns.
        return [this](double fraction) {
            if (m_dialog)
                m_dialog->setValue(static_cast<int>(fraction * 1000.0));
            QCoreApplication::processEvents();
            // True means carry on; false comes only after Cancel was pressed in a shown dialog.
            return !(m_dialog && m_dialog->wasCanceled());
        };
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

qint64 FileSize(const QString &path)
{
    return QFileInfo(path).size();
}

MainForm1 *ProgramMainForm()
{
    // Gives the first top-level widget that is a MainForm1, or null when there is none.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *mainForm = qobject_cast<MainForm1 *>(widget))
            return mainForm;
    }
    return nullptr;
}

// Blocks the program for the given time, as the switch to another database
// does before it rebuilds the connection.
void Pause(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QThread::msleep(10);
}

void RunOpen(MainForm1 *mainForm)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = DatabaseFileFilter();
    // The dialog starts at the recorded database, or at tallybok.mdb in the program folder when
    // none is recorded.
    request.fileName = Setting(QStringLiteral("Database"), ProgramFile(QStringLiteral("tallybok.mdb")));
    const QString chosen = Prompts::instance().openFileName(request);
    if (chosen.isEmpty())
        return;

    // Web = 0 also leaves the remote mode, which is read from the settings.
    WriteMainSetting(QStringLiteral("Database"), chosen);
    WriteMainSetting(QStringLiteral("Web"), QStringLiteral("0"));
    if (mainForm) {
        // The menu entry is found by its object name and is checked only when such an entry
        // exists.
        if (auto *entry = mainForm->findChild<QAction *>(QStringLiteral("mnuOpen"))) {
            entry->setCheckable(true);
            entry->setChecked(true);
        }
    }
    Pause(1000);

    // The path is read back from the settings file rather than taken from chosen, so the switch
    // uses exactly what was stored.
    const QString database = Setting(QStringLiteral("Database"), ProgramFile(QStringLiteral("tallybok.mdb")));
    if (mainForm) {
        mainForm->switchDatabase(database);
        return;
    }
    // Without a main window the connection string is rebuilt from the database alone, and the
    // current user is logged out.
    SetConnectionString(
        BuildConnectionString(QStringLiteral("1"), database, QString(), QString(), QString()));
    LogOutCurrentUser();
}

// The file dialog's start for an archive: where the last backup went, or
// the user's documents folder while none was made.
void ProposeArchive(FileDialogRequest &request)
{
    const QString archive = Setting(QStringLiteral("DatabaseC"), QString());
    if (archive.isEmpty()) {
        request.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        request.fileName = QStringLiteral("C_tallybok.zip");
    } else {
        // FolderOf and FileNameOf throw for a recorded archive path without a separator;
        // RunCommand around the caller shows that error.
        request.directory = FolderOf(archive);
        request.fileName = FileNameOf(archive);
    }
}

// What the status bar says of a written archive.
QString BackupSavedText(const QString &archive)
{
    // One decimal in SI units: 1,234,567 bytes, for example, reads as 1.2 MB.
    const QString size = QLocale().formattedDataSize(QFileInfo(archive).size(), 1, QLocale::DataSizeSIFormat);
    return QStringLiteral("Backup saved to %1 (%2)").arg(QDir::toNativeSeparators(archive), size);
}

QString RunBackup()
{
    const QString database = Setting(QStringLiteral("Database"), ProgramFile(QStringLiteral("tallybok.mdb")));
    if (!QFileInfo::exists(database)) {
        ShowMessage(QStringLiteral(" Can not find a current database!Use Menu item 'Connect'"));
        return QString();
    }
    // Only a path containing .mdb is backed up; any other path ends the command without a message.
    if (!database.contains(QLatin1String(".mdb")))
        return QString();

    FileDialogRequest request;
    request.title = QStringLiteral("Backup current database As");
    request.filter = QStringLiteral("Zip Files (*.zip)");
    request.defaultSuffix = QStringLiteral("zip");
    ProposeArchive(request);
    const QString chosen = Prompts::instance().saveFileName(request);
    if (chosen.isEmpty())
        return QString();

    QString saved;
    // If the database itself is chosen as the archive, the copy is skipped, but the choice is
    // still recorded below and the empty text is returned.
    if (!SameFile(chosen, database)) {
        if (QFileInfo::exists(chosen) &&
            !AskReplace(QStringLiteral("Are you sure you want to replace existing file?")))
            return QString();
        const BusyPointer busy;
        FileProgressDialog progress(QStringLiteral("Backing up %1").arg(database), FileSize(database));
        // A cancelled copy leaves DatabaseC unchanged, so the next dialog still starts at the
        // previous archive.
        if (BackupDatabase(database, chosen, progress.function()) == BackupResult::Cancelled)
            return QString();
        saved = BackupSavedText(chosen);
    }
    // The path is stored in single quotes, which ReadSetting strips again, so blanks at either end
    // of the path survive.
    WriteMainSetting(QStringLiteral("DatabaseC"), QStringLiteral("'") + chosen + QStringLiteral("'"));
    return saved;
}

// The database file the running program works on (the connection string's),
// empty on the database server.
QString CurrentDatabaseFile()
{
    const ConnectionTarget target = ParseConnectionString(ConnectionString());
    // Any provider that is not a file gives the empty text, which RunRestore treats as not the
    // current database.
    return target.isFileProvider() ? target.dataSource : QString();
}

// True when the restore replaced the file of the current database.
bool RunRestore()
{
    // Only the folder of this path is used, as the start of the target dialog.
    const QString database = Setting(QStringLiteral("Database"), ProgramFolder());

    FileDialogRequest request;
    request.title = QStringLiteral("Restore  database from backup file");
    request.filter = QStringLiteral("Zip Files (*.zip)");
    // The dialog starts where the last backup was written.
    ProposeArchive(request);
    const QString chosenArchive = Prompts::instance().openFileName(request);
    if (chosenArchive.isEmpty())
        return false;

    // An empty entry name means the archive holds no file to restore.
    const QString entry = BackupEntryName(chosenArchive);
    if (entry.isEmpty()) {
        ShowMessage(QStringLiteral("Backup file is empty!"));
        return false;
    }

    FileDialogRequest target;
    target.title = QStringLiteral("Restore database As");
    target.filter = DatabaseFileFilter();
    target.defaultSuffix = QStringLiteral("mdb");
    target.directory = FolderOf(database);
    target.fileName = ZipArchive::ExtractedFileName(entry);
    const QString chosen = Prompts::instance().saveFileName(target);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo::exists(chosen) &&
        !AskReplace(QStringLiteral("Are you sure you want to replace current database?")))
        return false;

    RestoreResult result = RestoreResult::NotRestored;
    {
        const BusyPointer busy;
        FileProgressDialog progress(QStringLiteral("Restoring %1").arg(chosen), FileSize(chosenArchive));
        result =
            RestoreDatabase(chosenArchive, chosen, ProgramFile(QStringLiteral("TMP")), progress.function());
    }
    // Any other result shows no message.
    if (result == RestoreResult::Restored)
        ShowMessage(chosenArchive + QStringLiteral(" Restored Successfully to ") + chosen);
    else if (result == RestoreResult::NotRestored)
        ShowMessage(chosenArchive + QStringLiteral(" Restored Not Successfull "));
    const QString current = CurrentDatabaseFile();
    // True only when the file just written is the one the open connection points at.
    return result == RestoreResult::Restored && !current.isEmpty() && SameFile(chosen, current);
}

// While a database server is in use the file commands have nothing to work
// on: says so and gives true.
bool RefusedOnServer()
{
    if (!IsServerConnectionString(ConnectionString()))
        return false;
    ShowMessage(QStringLiteral(
        "A database server is in use. New, Open, Backup and Restore work on database files only: back the "
        "server database up with the server's own tools, or set Provider=1 under ProjectMain in stocklan.ini "
        "to work on a file again."));
    return true;
}

// Runs a command, showing the description of any error it raises.
template <typename Command> auto RunCommand(Command command) -> decltype(command())
{
    try {
        return command();
    } catch (const DataError &error) {
        ShowMessage(error.description());
    }
    // After a caught error the command gives a value-initialised result: an empty QString or
    // false.
    return decltype(command())();
}

} // namespace

QString DatabaseFileFilter()
{
    return QStringLiteral("Stocklane database (*.mdb);;All files (*)");
}

QString FolderOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QDir::separator());
    // Only QDir::separator() counts, so a bare file name has no folder and raises DataError.
    if (cut < 0)
        throw DataError(QStringLiteral("Invalid path '%1': it names no folder.").arg(path));
    return path.left(cut);
}

QString FileNameOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QDir::separator());
    if (cut < 0)
        throw DataError(QStringLiteral("Invalid path '%1': it names no folder.").arg(path));
    return path.mid(cut + 1);
}

bool NewDatabaseCommand()
{
    if (RefusedOnServer())
        return false;
    const QString templatePath = ShippedFile(QStringLiteral("stocklan.ddb"));
    // Without the shipped template the command ends with no message.
    if (!QFileInfo(templatePath).isFile())
        return false;

    FileDialogRequest request;
    request.title = QStringLiteral("Create new database");
    request.filter = DatabaseFileFilter();
    request.defaultSuffix = QStringLiteral("mdb");
    request.directory = ProgramFolder();
    // The proposed name is tallybok followed by the current month and two-digit year in MMyy form.
    request.fileName = QStringLiteral("tallybok") + QDate::currentDate().toString(QStringLiteral("MMyy")) +
                       QStringLiteral(".mdb");
    const QString chosen = Prompts::instance().saveFileName(request);
    if (chosen.isEmpty())
        return false;

    try {
        // If the template itself is chosen, the copy is skipped, but the template is still
        // recorded as the database.
        if (!SameFile(chosen, templatePath)) {
            if (QFileInfo::exists(chosen) &&
                !AskReplace(QStringLiteral("Are you sure you want to replace existing file?")))
                return false;
            ReplaceFileWithCopy(templatePath, chosen);
        }
        // The path is quoted as DatabaseC is, so ReadSetting gives it back without the quotes.
        WriteMainSetting(QStringLiteral("Database"), QStringLiteral("'") + chosen + QStringLiteral("'"));
    } catch (const DataError &error) {
        ShowMessage(error.description());
        return false;
    }
    return true;
}

void OpenDatabaseCommand(MainForm1 *mainForm)
{
    if (RefusedOnServer())
        return;
    // With no window given, the first main window among the top-level widgets is used; RunOpen
    // also copes with finding none.
    RunCommand([mainForm] { RunOpen(mainForm ? mainForm : ProgramMainForm()); });
}

QString BackupDatabaseCommand()
{
    if (RefusedOnServer())
        return QString();
    return RunCommand(RunBackup);
}

bool RestoreDatabaseCommand()
{
    if (RefusedOnServer())
        return false;
    return RunCommand(RunRestore);
}
