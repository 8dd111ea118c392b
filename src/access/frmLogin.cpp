/*
 * Login dialog. It fills in the user name saved under ProjectMain/USN in the settings file, with
 * "admin" as the default. On OK it passes both fields to TryLogin and then reads
 * CurrentUser.LoggedIn. Success sets LoginSucceeded, saves the name for next time and accepts.
 * Failure keeps the dialog open with the password selected for retyping. While the dialog is
 * shown, it forces the arrow pointer through an override cursor that hideEvent removes.
 */
#include "access/frmLogin.h"

#include "access/Login.h"
#include "access/PasswordBox.h"
#include "data/CurrentUser.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"

#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    HideAsAsterisks(*m_password);

    auto *userLabel = new QLabel(QStringLiteral("&User Name:"), this);
    userLabel->setObjectName(QStringLiteral("lblUserName"));
    // The ampersand in the caption and the buddy link let Alt+U move the focus into the user name
    // box.
    userLabel->setBuddy(m_userName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("lblPassword"));
    passwordLabel->setBuddy(m_password);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Only OK is a default button, so Enter in either box tries the login and never cancels.
    m_cancel->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(userLabel, m_userName);
    fields->addRow(passwordLabel, m_password);
    LayOutDialog(*this, fields, {m_ok, m_cancel});

    connect(m_ok, &QPushButton::clicked, this, &frmLogin::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &frmLogin::cancelClicked);

    m_userName->setText(ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                                    QStringLiteral("admin")));
    m_userName->setFocus();
    ApplyFormFont(*this);
}

void frmLogin::showEvent(QShowEvent *event)
{
    // A failed query may show this dialog under the busy pointer.
    if (!m_normalPointer) {
        // Pushes one override cursor entry. The flag stops repeated show events from stacking more
        // entries than hideEvent pops.
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_normalPointer = true;
    }
    QDialog::showEvent(event);
}

void frmLogin::hideEvent(QHideEvent *event)
{
    if (m_normalPointer) {
        // Pops only the entry pushed in showEvent, so a busy pointer set before the dialog opened
        // comes back once it hides.
        QGuiApplication::restoreOverrideCursor();
        m_normalPointer = false;
    }
    QDialog::hideEvent(event);
}

void frmLogin::okClicked()
{
    TryLogin(m_userName->text(), m_password->text());
    if (CurrentUser.LoggedIn) {
        LoginSucceeded = true;
        // The name is saved as typed, not trimmed, and becomes the default at the next login.
        WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("USN"),
                     m_userName->text());
        accept();
        return;
    }
    ShowMessage(QStringLiteral("Invalid Password, try again!"), QStringLiteral("Login"));
    m_password->setFocus();
    m_password->selectAll();
}

void frmLogin::cancelClicked()
{
    LoginSucceeded = false;
    reject();
}
