#pragma once

#include <QString>
#include <QVariant>

// Value functions for nullable column values and SQL literals.

// The value itself, or the empty text when it is null or was never assigned.
QVariant TextOrEmpty(const QVariant &value);

// The value itself, or 0 when it is null or was never assigned.
QVariant ValueOrZero(const QVariant &value);

// Whether the value is a number or text that reads as one (in the C locale or
// the current one).
bool IsNumeric(const QVariant &value);

// The value as a 32-bit integer, halves rounded to the even neighbour; 0 when it
// is not numeric. Throws OverflowError outside the 32-bit range.
qint32 ToLong(const QVariant &value);

// The value as a double; 0 when it is not numeric.
double ToDouble(const QVariant &value);

// The text with every apostrophe doubled, ready to stand between apostrophes in
// an SQL literal; the empty text for null.
QString QuoteSql(const QVariant &value);
