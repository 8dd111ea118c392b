#include "TextWidths.h"

namespace {

struct Width
{
    const char16_t *table;
    const char16_t *column;
    int width;
};

// Columns that differ from kShortTextWidth. The company editor's limits are
// the columns' own (contacts/CompanyRecord.h).
constexpr Width kWidths[] = {
    {u"Company", u"CompanyName", 60}, {u"Company", u"Fax", 50},      {u"Company", u"Contact", 150},
    {u"Company", u"AltContact", 150}, {u"Company", u"Comments", 0},  {u"Material", u"Notes", 0},
};

bool Same(QStringView a, const char16_t *b)
{
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

} // namespace

int TextColumnWidth(QStringView table, QStringView column)
{
    for (const Width &entry : kWidths)
        if (Same(table, entry.table) && Same(column, entry.column))
            return entry.width;
    return kShortTextWidth;
}
