#include "DialogLayout.h"

#include "WindowFit.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutDialog(QDialog &dialog, QLayout *fields, const QList<QWidget *> &buttons,
                  const QList<QWidget *> &leading)
{
    auto *row = new QHBoxLayout;
    for (QWidget *widget : leading)
        row->addWidget(widget);
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    // The fields scroll where the screen is too small for them; the buttons
    // stay in view below.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("fields"));
    form->setLayout(fields);
    fields->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(ScrollingFields(form));
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton *MakeDialogButton(QDialog &dialog, const QString &objectName, const QString &caption,
                              bool isDefault)
{
    auto *button = new QPushButton(caption, &dialog);
    button->setObjectName(objectName);
    if (isDefault)
        button->setDefault(true);
    else
        button->setAutoDefault(false);
    return button;
}

QLabel *Caption(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = Named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    return label;
}

QComboBox *EditableList(const QString &name, QWidget *parent)
{
    auto *list = Named(new QComboBox(parent), name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    // Matching entries are offered in a popup only: the default inline
    // completion would turn a typed "Saw" into an existing "Saws".
    list->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return list;
}
