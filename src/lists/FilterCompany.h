#pragma once

#include "FilterDialog.h"

// The filter of the company lists.
class FilterCompany : public FilterDialog
{
    Q_OBJECT

public:
    explicit FilterCompany(QWidget *parent = nullptr);
};
