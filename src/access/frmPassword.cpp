/*
 * "Set Password" dialog. It collects the user name, old password, new password and confirmation,
 * and hands them to ChangeUserPassword together with a yes/no question for an empty password. Each
 * refused result shows its message and moves the focus to the box to correct, leaving the dialog
 * open. A DataError shows its description and also keeps the dialog open. On success the name is
 * saved as the default user name, pbOk is set and the dialog accepts.
 */
#include "access/frmPassword.h"

#include "access/Login.h"
#include "access/PasswordBox.h"
#include "access/UserPasswords.h"
#include "data/DataError.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a line edit and its caption label as one row of the form, both parented to the dialog. A
// hidden box masks its text with asterisks.
QLineEdit *AddBox(QWidget *parent, QFormLayout *fields, const QString &name, const QString &caption,
                  const QString &labelName, bool hidden)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    if (hidden)
        HideAsAsterisks(*box);
    auto *label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    label->setBuddy(box);
    fields->addRow(label, box);
    return box;
}

// Passed to ChangeUserPassword as acceptNoPassword. It is asked only when the new password is
// blank after trimming.
bool AskNoPassword()
{
    return AskYesNo(QStringLiteral("You want to use Stocklane without password?"));
}

} // namespace

frmPassword::frmPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Set Password"));
    setModal(true);

    auto *fields = new QFormLayout;
    m_userName = AddBox(this, fields, QStringLiteral("txtUserName"), QStringLiteral("User Name"),
                        QStringLiteral("lblUserName"), false);
    m_oldPassword = AddBox(this, fields, QStringLiteral("txtPasswordOld"), QStringLiteral("Old password"),
                           QStringLiteral("lblPasswordOld"), true);
    m_password = AddBox(this, fields, QStringLiteral("txtPassword"), QStringLiteral("Password"),
                        QStringLiteral("lblPassword"), true);
    m_confirmation = AddBox(this, fields, QStringLiteral("txtPasswordC"), QStringLiteral("Confirm password"),
                            QStringLiteral("lblPasswordC"), true);

    m_ok = MakeDialogButton(*this, QStringLiteral("OKButton"), QStringLiteral("OK"), true);
    m_cancel = MakeDialogButton(*this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));

    LayOutDialog(*this, fields, {m_ok, m_cancel});

    connect(m_ok, &QPushButton::clicked, this, &frmPassword::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &frmPassword::reject);

    m_userName->setText(StoredUserName());
    ApplyFormFont(*this);
}

void frmPassword::focusAndSelect(QLineEdit *box)
{
    box->setFocus();
    box->selectAll();
}

void frmPassword::okClicked()
{
    // Cleared first, so every early return, including a data error, leaves pbOk false.
    pbOk = false;
    const PasswordChange change{m_userName->text(), m_oldPassword->text(), m_password->text(),
                                m_confirmation->text()};
    // Left unset here. The catch returns, so the switch only ever sees a value ChangeUserPassword
    // returned.
    PasswordChangeResult result;
    try {
        result = ChangeUserPassword(change, AskNoPassword);
    } catch (const DataError &error) {
        ShowMessage(error.description(), AccessMessageTitle());
        return;
    }

    switch (result) {
    case PasswordChangeResult::EmptyUserName:
        ShowMessage(QStringLiteral("You should enter User Name"), AccessMessageTitle());
        focusAndSelect(m_userName);
        return;
    case PasswordChangeResult::NotAdministrator:
        ShowMessage(QStringLiteral("Only an administrator can create a new user."), AccessMessageTitle());
        focusAndSelect(m_userName);
        return;
    case PasswordChangeResult::WrongOldPassword:
        ShowMessage(QStringLiteral("The old password is not correct."), AccessMessageTitle());
        focusAndSelect(m_oldPassword);
        return;
    case PasswordChangeResult::ConfirmationDiffers:
        ShowMessage(QStringLiteral("You should enter the correct confirm password"), AccessMessageTitle());
        focusAndSelect(m_confirmation);
        return;
    // The user has already answered the no-password question, so no message follows.
    case PasswordChangeResult::NoPasswordDeclined:
        m_password->setFocus();
        return;
    case PasswordChangeResult::Saved:
        break;
    }

    // The name is stored as typed, not lowered as in the table, and the login dialog reads it from
    // ProjectMain/USN as its default.
    WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                 m_userName->text());
    pbOk = true;
    accept();
}
