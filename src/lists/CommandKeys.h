#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;

// The keyboard shortcuts of the list window's and the picker's commands,
// by the command button's objectName. The desktop's standard keys where one
// exists (New, Delete, Find, Print); Edit (F2), Receive, Ship and Transfer have
// keys of their own that no standard key of the Linux desktops uses.
QList<QKeySequence> CommandKeys(const QString &commandName);

// A tool tip that names the key: "New (Ctrl+N)". Without a key the tool
// tip stays as it is.
QString ToolTipWithKey(const QString &toolTip, const QKeySequence &key);

// Gives the command buttons of a window their keys: each key clicks its
// button while the focus is inside the window and the button is shown and
// enabled, and the button's tool tip names the key. The actions are
// children of the window, named "key" + the button's objectName.
void InstallCommandKeys(QWidget &window, const QHash<QString, QAbstractButton *> &buttons);
