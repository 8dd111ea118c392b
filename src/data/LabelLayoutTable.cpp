/*
 * Makes the LabelLayouts table through EnsureOwnTables on files that have Material.
 */
#include "LabelLayoutTable.h"

#include "OwnTables.h"

namespace LabelLayoutTable {

void EnsureTable(SqliteConnection &connection)
{
    // Name uses NOCASE, so layouts whose names differ only in letter case collide on the primary
    // key.
    EnsureOwnTables(connection, QStringLiteral("Material"),
                    {QStringLiteral("LabelLayouts (Name TEXT COLLATE NOCASE PRIMARY KEY, PageWidth DOUBLE, "
                                    "PageHeight DOUBLE, LabelRows INTEGER, LabelColumns INTEGER, "
                                    "LabelWidth DOUBLE, LabelHeight DOUBLE, LeftMargin DOUBLE, TopMargin DOUBLE, "
                                    "HorizontalGap DOUBLE, VerticalGap DOUBLE)")});
}

} // namespace LabelLayoutTable
