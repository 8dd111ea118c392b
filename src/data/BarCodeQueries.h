#pragma once

#include <QSet>
#include <QString>

// The bar codes the items hold, each without blanks around it; items without
// a bar code add nothing. Read through OpenQuery, so a failed read leaves the
// set empty after the login step has run.
QSet<QString> BarCodesInUse();

struct ItemOfBarCode
{
    qint32 key = 0;
    QString name; // empty for none
};

// The items that hold the code as their bar code (compared as Find compares
// it, without regard to case), by key. Read through OpenQuery.
QList<ItemOfBarCode> ItemsWithBarCode(const QString &code);
