#include "lists/PersonListF.h"

PersonListF::PersonListF(QWidget *parent) : QWidget(parent)
{
}

PersonListF::~PersonListF() = default;

PersonListF *PersonListF::openWindowOfKind(const QString &)
{
    return nullptr;
}

void PersonListF::AfterEdit(const QString &, qint32, qint32, bool)
{
}

void PersonListF::RefereshGrid()
{
}
