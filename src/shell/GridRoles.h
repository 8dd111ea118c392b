#pragma once

#include <Qt>

// Roles a grid model answers beside its display text, so that an export can
// keep numbers as numbers and dates as dates: the cell's value as stored (a
// number, a QDateTime, text; null when empty) and its FieldType as an int. A
// model that does not answer them is exported as the text it shows.
enum GridRole {
    GridValueRole = Qt::UserRole + 0x4753, // arbitrary, clear of the roles models use for themselves
    GridTypeRole,
    // What a CSV export writes in place of the value where the value reads
    // differently outside the program (an item's category as its full path);
    // invalid for every other cell.
    GridExportRole,
};
