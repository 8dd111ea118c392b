#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Set Password": sets the password of a user or creates a new user. The
// caller shows it modally and reads pbOk.
class frmPassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmPassword(QWidget *parent = nullptr);

    bool pbOk = false;

private:
    void okClicked();
    void focusAndSelect(QLineEdit *box);

    QLineEdit *m_userName;
    QLineEdit *m_oldPassword;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
