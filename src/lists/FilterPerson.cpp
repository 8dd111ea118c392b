/*
 * The person-list filter dialog, built on the person filter definition.
 */
#include "FilterPerson.h"

FilterPerson::FilterPerson(QWidget *parent) : FilterDialog(PersonFilterDefinition(), parent)
{
    setObjectName(QStringLiteral("FilterPerson"));
}
