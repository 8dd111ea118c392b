#pragma once

#include "data/FieldType.h"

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

// A figure as grids, editors and reports show it, in the user's locale
// (QLocale()): rounded to 15 significant digits, which a double holds
// reliably, so that the binary rest of a sum (0.1 + 0.2 is
// 0.30000000000000004) never shows; the locale's decimal mark, no group
// separators (so that ToDouble reads it back), an exponent only for more
// than 15 digits; -0 is written 0. "2.5" in C and English, "2,5" in German.
QString FigureText(double value);

// An amount of money as grids, editors and reports show it: FigureText's
// rules with exactly two decimals ("2,50" in German); never "-0.00". From
// 10^13 on, where two decimals would pass 15 digits, as FigureText.
QString MoneyText(double value);

// Whether a field holds money and is shown with two decimals: the currency
// type, or a number field under one of the names the program keeps prices
// and amounts in (Cost, SalesPrice, Price, Amount, CreditLimit, ...; the
// schema stores money as DOUBLE). Names compare without regard to case.
bool IsMoneyField(FieldType type, const QString &name);

// A value as its text: the empty text for null, a double as FigureText
// writes it (MoneyText when `money`), any other number as FigureText writes
// it when `money`, any other value as QVariant writes it. What every grid,
// editor and report shows of a value goes through here.
QString ValueText(const QVariant &value, bool money = false);

// The text with every apostrophe doubled, ready to stand between apostrophes in
// an SQL literal; the empty text for null.
QString QuoteSql(const QVariant &value);
