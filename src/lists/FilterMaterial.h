#pragma once

#include "FilterDialog.h"

// The filter of the item lists.
class FilterMaterial : public FilterDialog
{
    Q_OBJECT

public:
    explicit FilterMaterial(QWidget *parent = nullptr);
};
