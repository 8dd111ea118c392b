/*
 * Filter dialog of the company lists, built from the company definition.
 */
#include "FilterCompany.h"

FilterCompany::FilterCompany(QWidget *parent) : FilterDialog(CompanyFilterDefinition(), parent)
{
    setObjectName(QStringLiteral("FilterCompany"));
}
