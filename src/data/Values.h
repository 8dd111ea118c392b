#pragma once

#include <QString>
#include <QVariant>

// Value functions for nullable column values and SQL literals.

// The value itself, or the empty text when it is null or was never assigned.
QVariant TextOrEmpty(const QVariant &value);

// The value itself, or 0 when it is null or was never assigned.
QVariant ValueOrZero(const QVariant &value);

// Whether the value is a number or text that reads as one. Text is read in the
// current locale first and in the C locale only when the current locale cannot
// read it; group separators count only between valid groups of the integer
// part ("1.500" is 1500 and "1,5" is 1.5 in German; "0,250" is no number in C).
bool IsNumeric(const QVariant &value);

// The value as a 32-bit integer, halves rounded to the even neighbour; 0 when it
// is not numeric. Throws OverflowError outside the 32-bit range.
qint32 ToLong(const QVariant &value);

// The value as a double; 0 when it is not numeric.
double ToDouble(const QVariant &value);

// The number as the current locale writes it, without group separators, so
// that ToDouble reads it back (format and precision as QLocale::toString; -0
// is written as 0).
QString LocaleNumberText(double value, char format = 'g', int precision = 15);

// The text with every apostrophe doubled, ready to stand between apostrophes in
// an SQL literal; the empty text for null.
QString QuoteSql(const QVariant &value);
