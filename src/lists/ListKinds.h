#pragma once

#include "ListQueries.h"

#include <QColor>
#include <QList>
#include <QString>

// What sets one list kind apart from the others: the list window and the
// picker look a kind up here instead of testing pbRegim.
struct ListKind
{
    QString regim;   // pbRegim: "Material", "Company", "Person", "User", "Document"
    QString caption; // window caption
    QString iconKey; // picture of the window in the list pictures
    // Background of the window, the grid's empty area and the side panels:
    // the colour, or when it is invalid the named colour of the record functions.
    QColor background;
    QString backgroundName;
    QString TablePrefix; // tree tables: TablePrefix + "Group", "ABC", "Type"
    QString SectionWord; // settings: section SectionWord + "List", key "Group" + SectionWord
    int helpTopic = 0;
    QString activeButton;      // the main window's button of this list
    QString filterKind;        // kind of the stored filter; empty when the kind has none
    QList<int> viewIds;        // entries of the view combo, in the order offered
    bool hasMovements = false; // Receive, Ship (and Transfer) have an action
    bool hasTransfer = false;
    // The kind's base query; sets the shown fields.
    ListBaseQuery (*baseQuery)(const ColumnTable &table) = nullptr;
};

// The kind of a pbRegim, or nullptr for a text that names none.
const ListKind *ListKindOf(const QString &regim);

// "Item" for the item list, otherwise the kind itself: the word of the
// trees' root captions.
QString RootWord(const ListKind &kind);

// The record table a list of the kind edits ("Material", "Company",
// "Person", "Users", "Document").
QString RecordTableOf(const ListKind &kind);
