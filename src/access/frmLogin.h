#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog. The caller shows it modally and reads LoginSucceeded.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool LoginSucceeded = false;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void okClicked();
    void cancelClicked();

    QLineEdit *m_userName;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_normalPointer = false;
};
