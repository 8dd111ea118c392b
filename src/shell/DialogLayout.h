#pragma once

#include <QList>

class QDialog;
class QLayout;
class QPushButton;
class QString;
class QWidget;

// Lays out a dialog of fixed size: its fields above one row of buttons, the
// buttons on the right and any leading widgets (a Return button) on the left.
void LayOutDialog(QDialog &dialog, QLayout *fields, const QList<QWidget *> &buttons,
                  const QList<QWidget *> &leading = {});

// A push button of the dialog with its objectName; the default button answers
// Enter, the others never take that role.
QPushButton *MakeDialogButton(QDialog &dialog, const QString &objectName, const QString &caption,
                              bool isDefault = false);
