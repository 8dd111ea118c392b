#pragma once

#include "inventory/CatalogueDialog.h"

// Names an entry of any other catalogue (pbRegim is its table) and chooses
// its parent; with pbSearch it is the lists' search prompt instead.
class frmNew : public CatalogueDialog
{
    Q_OBJECT

public:
    explicit frmNew(QWidget *parent = nullptr);

    QString pbRegim;       // in: the catalogue table, e.g. "MaterialGroup"
    bool pbSearch = false; // in: search prompt mode; pbName is also the text shown

protected:
    void load() override;
};
