#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// Lays out a dialog of fixed size: its fields above one row of buttons, the
// buttons on the right and any leading widgets (a Return button) on the left.
// The fields scroll where the screen is smaller than the dialog.
void LayOutDialog(QDialog &dialog, QLayout *fields, const QList<QWidget *> &buttons,
                  const QList<QWidget *> &leading = {});

// A push button of the dialog with its objectName; the default button answers
// Enter, the others never take that role.
QPushButton *MakeDialogButton(QDialog &dialog, const QString &objectName, const QString &caption,
                              bool isDefault = false);

// Gives a control its objectName and returns it.
template <typename T> T *Named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A caption with its objectName; its mnemonic focuses the buddy control.
QLabel *Caption(const QString &name, const QString &text, QWidget *buddy, QWidget *parent);

// A drop-down list that also takes typed text, which it never adds as an
// entry and never completes: matching entries are offered in a popup.
QComboBox *EditableList(const QString &name, QWidget *parent);
