#include "DatabaseCommands.h"

#include "ProgramFolder.h"
#include "Prompts.h"
#include "SettingsFile.h"
#include "data/DataOperations.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool AskReplace(const QString &question)
{
    PromptMessage message;
    message.text = question;
    message.title = QStringLiteral("Save");
    message.buttons = PromptButtons::YesNo;
    message.icon = PromptIcon::Question;
    message.defaultButton = PromptAnswer::No;
    return Prompts::instance().message(message) == PromptAnswer::Yes;
}

// Replaces target with a copy of source through a temporary file beside it, so
// a failed copy leaves the old file whole.
QString ReplaceWithCopy(const QString &source, const QString &target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    QFile input(source);
    if (!input.copy(partial))
        return input.errorString();
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return QStringLiteral("Cannot replace '%1'.").arg(target);
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return QStringLiteral("Cannot write '%1'.").arg(target);
    }
    return QString();
}

} // namespace

bool NewDatabaseCommand()
{
    const QString templatePath = ProgramFile(QStringLiteral("stocklan.ddb"));
    if (!QFileInfo(templatePath).isFile())
        return false;

    FileDialogRequest request;
    request.title = QStringLiteral("Create new database");
    request.filter = QStringLiteral("Database Files (*.mdb)");
    request.defaultSuffix = QStringLiteral("mdb");
    request.directory = ProgramFolder();
    request.fileName = QStringLiteral("tallybok") + QDate::currentDate().toString(QStringLiteral("MMyy")) +
                       QStringLiteral(".mdb");
    const QString chosen = Prompts::instance().saveFileName(request);
    if (chosen.isEmpty())
        return false;

    if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(templatePath).absoluteFilePath()) {
        CloseDatabaseConnections(chosen);
        if (QFileInfo::exists(chosen) && !AskReplace(QStringLiteral("Are you sure you want to replace existing file?")))
            return false;
        const QString error = ReplaceWithCopy(templatePath, chosen);
        if (!error.isEmpty()) {
            ShowMessage(error);
            return false;
        }
    }
    if (!WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("Database"),
                      QStringLiteral("'") + chosen + QStringLiteral("'"))) {
        ShowMessage(QStringLiteral("Cannot write the settings file '%1'.").arg(SettingsFilePath()));
        return false;
    }
    return true;
}
