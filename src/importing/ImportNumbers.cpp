/*
 * Reads numbers as spreadsheets of different countries write them. The accepted text is rewritten
 * into the C form and converted with the C locale, so the user's locale never changes how the
 * digits are read. The decimal mark to use is chosen from the file's separator, and for
 * tab-separated files from the locale.
 */
#include "importing/ImportNumbers.h"

#include <QLocale>
#include <QString>

#include <cmath>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsSpace(QChar c)
{
    // Besides space and tab, this accepts the no-break space and the narrow no-break space that
    // some locales put in numbers. These characters are only trimmed from the ends.
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool IsGroupSeparator(QChar c, QChar decimalMark)
{
    // The decimal mark itself is never a thousands separator; only the other mark is.
    const QChar otherMark = decimalMark == u',' ? QChar(u'.') : QChar(u',');
    return c == otherMark || c == u'\'' || c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

QChar ImportDecimalMark(QChar separator, const QLocale &locale)
{
    if (separator == u';')
        return u',';
    if (separator == u'\t')
        return locale.decimalPoint() == QLatin1String(",") ? QChar(u',') : QChar(u'.');
    return u'.';
}

std::optional<double> ParseImportNumber(QStringView text, QChar decimalMark)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;

    // The number in the C form "-1234.5e3", for the conversion.
    QString plain;
    plain.reserve(end - begin);
    qsizetype pos = begin;
    if (pos < end && (text[pos] == u'-' || text[pos] == u'+'))
        plain += text[pos++];

    int digits = 0;
    int groupDigits = 0; // digits since the last thousands separator
    QChar groupSeparator;
    while (pos < end) {
        const QChar c = text[pos];
        if (IsDigit(c)) {
            plain += c;
            ++digits;
            ++groupDigits;
        } else if (IsGroupSeparator(c, decimalMark)) {
            // The first group may hold one to three digits and every later group exactly three,
            // all with one kind of separator. For "1.234,50" read with ',', the digits "1" pass at
            // '.', "234" fills a group, and ',' ends the loop.
            const bool firstGroup = groupSeparator.isNull();
            if (firstGroup ? (groupDigits < 1 || groupDigits > 3) : groupDigits != 3)
                return std::nullopt;
            if (!firstGroup && c != groupSeparator)
                return std::nullopt;
            groupSeparator = c;
            groupDigits = 0;
        } else {
            break;
        }
        ++pos;
    }
    // For "12.5" read with ',', the last group after '.' has one digit, so the text is refused and
    // is not read as 125.
    if (!groupSeparator.isNull() && groupDigits != 3)
        return std::nullopt;

    if (pos < end && text[pos] == decimalMark) {
        plain += u'.';
        ++pos;
        while (pos < end && IsDigit(text[pos])) {
            plain += text[pos++];
            ++digits;
        }
    }
    // A sign or a decimal mark with no digit, such as "-" or ",", is refused here.
    if (digits == 0)
        return std::nullopt;

    // An exponent is read only when no thousands separator was seen; "1.234e3" with ',' stops here
    // and is refused by the end check.
    if (pos < end && (text[pos] == u'e' || text[pos] == u'E') && groupSeparator.isNull()) {
        plain += u'e';
        ++pos;
        if (pos < end && (text[pos] == u'-' || text[pos] == u'+'))
            plain += text[pos++];
        const qsizetype exponentStart = pos;
        while (pos < end && IsDigit(text[pos]))
            plain += text[pos++];
        if (pos == exponentStart)
            return std::nullopt;
    }
    if (pos != end)
        return std::nullopt;

    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    // Text such as "1e400" converts to infinity or fails, and both cases are refused.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}
