#pragma once

#include <QChar>
#include <QStringView>

#include <optional>

class QLocale;

// Numbers in an imported file, written as a spreadsheet of the user's country
// writes them.

// The decimal mark of a file's numbers: "," when its separator is ";" (the
// separator spreadsheets take where the comma is the decimal mark); for a
// tab-separated file the user's locale decides; a comma-separated file keeps
// "." (every decimal comma would have to be quoted there, and the program's
// own CSV export writes "." whatever the locale).
QChar ImportDecimalMark(QChar separator, const QLocale &locale);

// A number written with the given decimal mark ("." or ","): an optional sign,
// digits, and the decimal mark with digits. Before the decimal mark the other
// mark, a space, a no-break space or an apostrophe may separate thousands,
// one kind throughout, between groups of exactly three digits ("1.234,50" and
// "1,234.50" are the same number, each with its own mark). Without thousands
// separators an exponent ("1.5E+3") is taken. Spaces around are ignored.
// Empty for anything else: empty text, letters, a currency sign, "12.5" read
// with a decimal comma (not a thousands group: a mistaken mark, not 125), a
// number too large for a double.
std::optional<double> ParseImportNumber(QStringView text, QChar decimalMark);
