/*
 * Decides how a bar code text is printed. RetailCheckDigit computes the retail check digit, and
 * HasValidCheckDigit uses it to test 8, 12 and 13 digit codes. SymbolKindFor chooses the symbol
 * kind from that test and the code's length, and SymbolKindName names the kind.
 */
#include "SymbolChoice.h"

namespace {

bool AllDigits(QStringView text)
{
    for (const QChar c : text) {
        // Only ASCII digits: isDigit() would also accept other scripts' digits,
        // which no scanner reads.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

int RetailCheckDigit(QStringView digitsWithoutCheck)
{
    if (digitsWithoutCheck.isEmpty() || !AllDigits(digitsWithoutCheck))
        return -1;
    int sum = 0;
    bool weightThree = true; // the digit next to the check digit weighs 3
    // Example: for 9638507, from the right, 7*3 + 0 + 5*3 + 8 + 3*3 + 6 + 9*3 = 86, so the check
    // digit is 4, which gives 96385074.
    for (qsizetype i = digitsWithoutCheck.size() - 1; i >= 0; --i) {
        const int digit = digitsWithoutCheck[i].unicode() - '0';
        sum += weightThree ? 3 * digit : digit;
        weightThree = !weightThree;
    }
    // The outer % 10 turns a result of 10 into 0 when the sum is already a multiple of ten, e.g. a
    // sum of 80.
    return (10 - sum % 10) % 10;
}

bool HasValidCheckDigit(QStringView code)
{
    const qsizetype length = code.size();
    if ((length != 8 && length != 12 && length != 13) || !AllDigits(code))
        return false;
    // The first length - 1 digits are weighed, and the result is compared with the value of the
    // last digit.
    return RetailCheckDigit(code.first(length - 1)) == code.last().unicode() - '0';
}

SymbolKind SymbolKindFor(QStringView code)
{
    if (!HasValidCheckDigit(code))
        return SymbolKind::Code128;
    switch (code.size()) {
    case 13:
        return SymbolKind::Ean13;
    case 12:
        return SymbolKind::UpcA;
    default:
        // Only reached for length 8, since HasValidCheckDigit admits only 8, 12 and 13.
        return SymbolKind::Ean8;
    }
}

QString SymbolKindName(SymbolKind kind)
{
    switch (kind) {
    case SymbolKind::Ean13:
        return QStringLiteral("EAN-13");
    case SymbolKind::Ean8:
        return QStringLiteral("EAN-8");
    case SymbolKind::UpcA:
        return QStringLiteral("UPC-A");
    case SymbolKind::Code128:
        break;
    }
    // Code128, and any value outside the named cases, ends here.
    return QStringLiteral("Code 128");
}
