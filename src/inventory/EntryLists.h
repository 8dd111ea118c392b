#pragma once

#include "inventory/CatalogueQueries.h"
#include "inventory/StockMovement.h"

class QComboBox;

// Drop-down lists whose entries carry record keys.

// Replaces the entries; nothing is selected afterwards.
void FillEntries(QComboBox *list, const QList<ListEntry> &entries);

// The key of the chosen entry, or 0 and the typed text when the box's text is
// not the chosen entry's (an editable list where the user typed a name).
ListChoice ChoiceOf(const QComboBox *list);
