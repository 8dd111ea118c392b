/*
 * Fills combo boxes whose entries carry record keys, and reads back either the chosen entry's key
 * or the text typed in its place.
 */
#include "inventory/EntryLists.h"

#include "shell/RecordWidgets.h"

#include <QComboBox>

void FillEntries(QComboBox *list, const QList<ListEntry> &entries)
{
    list->clear();
    for (const ListEntry &entry : entries)
        list->addItem(entry.caption, entry.key);
    list->setCurrentIndex(-1);
}

ListChoice ChoiceOf(const QComboBox *list)
{
    const int index = list->currentIndex();
    // In an editable box, text edited away from the selected entry's caption counts as typed text,
    // not as that entry.
    if (index >= 0 && (!list->isEditable() || list->currentText() == list->itemText(index)))
        return {SelectedItemData(list), QString()};
    return {0, list->isEditable() ? list->currentText() : QString()};
}
