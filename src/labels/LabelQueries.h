#pragma once

#include "LabelLayout.h"
#include "LabelSheet.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What a label needs of an item.
struct LabelItem
{
    qint32 key = 0;
    QString name;
    QString code; // the bar code, without blanks around it; empty for none
    QVariant salesPrice;
    QString unit;
    QVariant onHand; // null when the item has no movements
};

// The items of the keys, in the order of the keys (a key given twice is read
// once; keys of no item are left out). Reads through OpenQuery; throws
// DataError when the read fails.
QList<LabelItem> ReadLabelItems(const QList<qint32> &keys);

// Every item with a bar code, by name.
QList<LabelItem> ReadItemsWithBarCode();

// How many copies each item gets.
struct LabelCopies
{
    bool perUnitOnHand = false; // one per unit on hand (CopiesForQuantity)
    int count = 1;              // otherwise this many
    bool showPrice = false;     // the sales price and the unit under the symbol
};

// The labels of the items that have a bar code, in their order; items
// without one get none. The price line is "12.50 / box" in the user's
// locale ("12.50" without a unit; nothing without a price).
QList<LabelContent> LabelsFor(const QList<LabelItem> &items, const LabelCopies &copies);

// --- Stored layouts ----------------------------------------------------------------

// The layouts users saved, by name. Throws DataError when the read fails.
QList<LabelLayout> ReadStoredLayouts();

// Saves the layout under its name (trimmed), replacing one of the same name
// (case ignored). Refuses with an error text, nothing saved, a layout
// without a name, one named as a preset, or one whose labels do not fit
// (LabelLayout::problem). Empty when saved; throws DataError when the write fails.
QString SaveStoredLayout(const LabelLayout &layout);

// Removes the stored layout of that name (case ignored). Throws DataError.
void DeleteStoredLayout(const QString &name);

// A stored layout or a preset of that name (case ignored); nothing when
// there is none.
std::optional<LabelLayout> FindLayout(const QString &name);

// --- In-store codes ----------------------------------------------------------------

struct AssignedCodes
{
    int assigned = 0; // items that got a code
    int kept = 0;     // items that had one
};

// Gives each of the items that has no bar code the next free in-store EAN-13
// (InStoreCodes over every code in use), all in one transaction: when
// another workstation changed one of the items or took one of the codes
// meanwhile, nothing is written and DataError is thrown. Keys of no item are
// ignored.
AssignedCodes AssignInStoreCodes(const QList<qint32> &keys);
