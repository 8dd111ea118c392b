#pragma once

#include <QSet>
#include <QString>

// The bar codes the items hold, each without blanks around it; items without
// a bar code add nothing. Read through OpenQuery, so a failed read leaves the
// set empty after the login step has run.
QSet<QString> BarCodesInUse();
