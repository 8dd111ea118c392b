/*
 * The item-list filter dialog, built on the material filter definition.
 */
#include "FilterMaterial.h"

FilterMaterial::FilterMaterial(QWidget *parent) : FilterDialog(MaterialFilterDefinition(), parent)
{
    setObjectName(QStringLiteral("FilterMaterial"));
}
