#pragma once

#include <QList>

class QDialog;
class QLayout;
class QWidget;

// Lays out a dialog of fixed size: its fields above one row of buttons, the
// buttons on the right and any leading widgets (a Return button) on the left.
void LayOutDialog(QDialog &dialog, QLayout *fields, const QList<QWidget *> &buttons,
                  const QList<QWidget *> &leading = {});
