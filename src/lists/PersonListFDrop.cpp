#include "lists/PersonListF.h"

// The drop of a grid row on a tree node: re-filing the record is one of the
// list's commands, which fill this in.
void PersonListF::TreeView1_DragDrop(const QString &)
{
}
