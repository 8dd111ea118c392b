#pragma once

#include <QString>
#include <QStringView>

// The symbol a bar code is printed as. The retail symbols are chosen only for
// a code whose length and check digit make it a valid one; everything else
// (letters, other lengths, a wrong check digit) is printed as Code 128, which
// carries any printable ASCII text.
enum class SymbolKind { Ean13, Ean8, UpcA, Code128 };

// The check digit of a retail code whose check digit is still missing: the
// digits weighted 3 and 1 alternately from the right, the difference to the
// next multiple of 10. -1 when the text is empty or holds anything but digits.
int RetailCheckDigit(QStringView digitsWithoutCheck);

// True when the code is all digits, 8, 12 or 13 long, and its last digit is
// the check digit of the others.
bool HasValidCheckDigit(QStringView code);

// EAN-13 for 13 digits, UPC-A for 12, EAN-8 for 8, each with a right check
// digit; otherwise Code 128.
SymbolKind SymbolKindFor(QStringView code);

// "EAN-13", "EAN-8", "UPC-A", "Code 128".
QString SymbolKindName(SymbolKind kind);
