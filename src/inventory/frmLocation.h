#pragma once

#include "inventory/CatalogueDialog.h"

// Names a location and chooses its parent location.
class frmLocation : public CatalogueDialog
{
    Q_OBJECT

public:
    explicit frmLocation(QWidget *parent = nullptr);

protected:
    void load() override;
};
