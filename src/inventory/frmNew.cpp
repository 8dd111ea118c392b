/*
 * A catalogue dialog whose table comes from pbRegim, or a search prompt that reuses its name box.
 */
#include "inventory/frmNew.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

frmNew::frmNew(QWidget *parent) : CatalogueDialog(QStringLiteral("frmNew"), QStringLiteral("New"), parent)
{
}

void frmNew::load()
{
    // Search mode returns before openEntry, so no entry is opened and OK reads Search.
    if (pbSearch) {
        setWindowTitle(QStringLiteral("Search by Name or Bar code"));
        m_ok->setText(QStringLiteral("Search"));
        m_name->setText(pbName);
        showParent(false);
        return;
    }
    m_ok->setText(QStringLiteral("OK"));
    openEntry(pbRegim, QStringLiteral("New "), QStringLiteral("Edit "));
}
