#include "DialogLayout.h"

#include <QDialog>
#include <QHBoxLayout>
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
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(fields);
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
