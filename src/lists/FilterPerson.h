#pragma once

#include "FilterDialog.h"

// The filter of the person lists.
class FilterPerson : public FilterDialog
{
    Q_OBJECT

public:
    explicit FilterPerson(QWidget *parent = nullptr);
};
