#pragma once

#include <QStringView>

// The widths of the template's text columns: the most characters a column
// holds. The engine declares text without a width, so the widths are kept
// here, the same for every table's short text, narrower where the editors
// limit a field (a company's name, fax and contacts). Long text (notes,
// comments) has none.

inline constexpr int kShortTextWidth = 255;

// The width of the text column table.column (names compared without regard
// to case); 0 for a long-text column.
int TextColumnWidth(QStringView table, QStringView column);
