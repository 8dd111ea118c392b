/*
 * A catalogue dialog on the Location table, titled New Location or Edit Location.
 */
#include "inventory/frmLocation.h"

frmLocation::frmLocation(QWidget *parent)
    : CatalogueDialog(QStringLiteral("frmLocation"), QStringLiteral("Location"), parent)
{
}

void frmLocation::load()
{
    openEntry(QStringLiteral("Location"), QStringLiteral("New Location"), QStringLiteral("Edit Location"));
}
