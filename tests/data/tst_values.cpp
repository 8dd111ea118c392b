/*
 * Tests the data layer's value helpers: converting QVariants to qint32 and double, reading and
 * writing numbers in the default locale, choosing money fields, quoting SQL text and replacing
 * nulls. Each slot with a matching _data slot runs once per row, and QFETCH reads that row's
 * columns by name. The locale tests save the default QLocale, set the row's locale, make every
 * call, and restore the saved default before any QCOMPARE, because a failing comparison returns
 * from the slot and would otherwise leave the changed default for later rows and slots.
 */
#include "data/DataError.h"
#include "data/Values.h"

#include <QTest>

#include <QLocale>

#include <cmath>
#include <limits>

class TestValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toLong_data();
    void toLong();
    void toLongOverflow_data();
    void toLongOverflow();
    void toDouble_data();
    void toDouble();
    void numbersInLocales_data();
    void numbersInLocales();
    void localeNumberTextReadsBack_data();
    void localeNumberTextReadsBack();
    void figureText_data();
    void figureText();
    void moneyFields_data();
    void moneyFields();
    void quoteSql_data();
    void quoteSql();
    // Runs once, with no data rows.
    void nullDefaults();
};

void TestValues::toLong_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("text half down to even") << QVariant(QStringLiteral("12.5")) << 12;
    QTest::newRow("text half up to even") << QVariant(QStringLiteral("13.5")) << 14;
    QTest::newRow("negative half") << QVariant(-2.5) << -2;
    QTest::newRow("above half") << QVariant(2.51) << 3;
    QTest::newRow("blanks around") << QVariant(QStringLiteral("  42 ")) << 42;
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("number then letters") << QVariant(QStringLiteral("12abc")) << 0;
    QTest::newRow("empty text") << QVariant(QString()) << 0;
    QTest::newRow("null") << QVariant() << 0;
    QTest::newRow("largest") << QVariant(QStringLiteral("2147483647")) << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << QVariant(-2147483648.0) << std::numeric_limits<int>::min();
    QTest::newRow("rounds into range") << QVariant(2147483647.4) << std::numeric_limits<int>::max();
    QTest::newRow("true is -1") << QVariant(true) << -1;
    QTest::newRow("negative zero") << QVariant(QStringLiteral("-0")) << 0;
}

void TestValues::toLong()
{
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QCOMPARE(ToLong(value), expected);
}

// Each row rounds to a value outside qint32. "2147483648" is one above the maximum, and a
// qlonglong of 1 << 40 (1099511627776) is far above it.
void TestValues::toLongOverflow_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("one above") << QVariant(QStringLiteral("2147483648"));
    QTest::newRow("one below") << QVariant(-2147483649.0);
    QTest::newRow("huge") << QVariant(QStringLiteral("1e308"));
    QTest::newRow("64-bit integer") << QVariant(qlonglong(1) << 40);
}

void TestValues::toLongOverflow()
{
    QFETCH(QVariant, value);
    // Fails if ToLong returns normally or throws any type other than OverflowError.
    QVERIFY_THROWS_EXCEPTION(OverflowError, ToLong(value));
}

// Unreadable text and null both give 0.0. Text that overflows a double ("1e999") also gives 0.0,
// not infinity.
void TestValues::toDouble_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("text") << QVariant(QStringLiteral("12.25")) << 12.25;
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << 1000.0;
    QTest::newRow("integer") << QVariant(7) << 7.0;
    QTest::newRow("letters") << QVariant(QStringLiteral("x1")) << 0.0;
    QTest::newRow("null") << QVariant() << 0.0;
    QTest::newRow("infinite text") << QVariant(QStringLiteral("1e999")) << 0.0;
}

void TestValues::toDouble()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(ToDouble(value), expected);
}

// The same text reads differently by locale: "1,500" is 1500 in C and 1.5 in German. In these rows
// a group separator is accepted only after a first group that does not start with 0 and is at most
// three digits long, followed by groups of exactly three. So "0,250" and "1500,000" are not
// numbers in C. German falls back to C only when the German reading fails. For example, "12.25"
// has a two-digit group, so it is read as C and gives 12.25.
void TestValues::numbersInLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("expected");
    // C: "," groups, "." is the decimal point.
    QTest::newRow("C: group of thousands") << "C" << "1,500" << true << 1500.0;
    QTest::newRow("C: decimal point") << "C" << "1.500" << true << 1.5;
    QTest::newRow("C: groups and decimals") << "C" << "1,500,000.25" << true << 1500000.25;
    QTest::newRow("C: short group") << "C" << "1,5" << false << 0.0;
    QTest::newRow("C: group after a leading 0") << "C" << "0,250" << false << 0.0;
    QTest::newRow("C: first group too long") << "C" << "1500,000" << false << 0.0;
    QTest::newRow("C: group in the decimals") << "C" << "1.500,25" << false << 0.0;
    QTest::newRow("C: not a number") << "C" << "nan" << false << 0.0;
    QTest::newRow("C: infinite") << "C" << "inf" << false << 0.0;
    // German: "." groups, "," is the decimal point; C only for what German cannot read.
    QTest::newRow("de: decimal comma") << "de_DE" << "1,500" << true << 1.5;
    QTest::newRow("de: group of thousands") << "de_DE" << "1.500" << true << 1500.0;
    QTest::newRow("de: filter value") << "de_DE" << "0,250" << true << 0.25;
    QTest::newRow("de: groups and decimals") << "de_DE" << "-1.500,25" << true << -1500.25;
    QTest::newRow("de: C text falls back") << "de_DE" << "12.25" << true << 12.25;
    QTest::newRow("de: C decimals after 0") << "de_DE" << "0.125" << true << 0.125;
    QTest::newRow("de: exponent") << "de_DE" << "1,5e3" << true << 1500.0;
    QTest::newRow("de: broken groups") << "de_DE" << "1.50.0" << false << 0.0;
    QTest::newRow("de: not a number") << "de_DE" << "nan" << false << 0.0;
    // French: a narrow no-break space groups; a typed blank or no-break space does too.
    QTest::newRow("fr: decimal comma") << "fr_FR" << "0,250" << true << 0.25;
    QTest::newRow("fr: blank groups") << "fr_FR" << "1 500,5" << true << 1500.5;
    QTest::newRow("fr: no-break space groups") << "fr_FR" << "1\u00A0500" << true << 1500.0;
    QTest::newRow("fr: narrow no-break space groups") << "fr_FR" << "2\u202F000\u202F000" << true << 2e6;
    QTest::newRow("fr: C text falls back") << "fr_FR" << "1.5" << true << 1.5;
    QTest::newRow("fr: short group") << "fr_FR" << "1 50" << false << 0.0;
}

void TestValues::numbersInLocales()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, expected);
    // A default-constructed QLocale is a copy of the current default, so it can be restored later.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const bool isNumeric = IsNumeric(text);
    const double number = ToDouble(text);
    const qint32 whole = ToLong(text);
    QLocale::setDefault(before);
    QCOMPARE(isNumeric, numeric);
    QCOMPARE(number, expected);
    // std::nearbyint in the default rounding mode rounds halves to even, as ToLong does in
    // toLong_data. Rows that are not numbers expect 0 here too.
    QCOMPARE(whole, qint32(std::nearbyint(expected)));
}

// Text is written without group separators, so 1234.5 in German becomes "1234,5" and not
// "1.234,5". Negative zero is written as plain "0".
void TestValues::localeNumberTextReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("C") << "C" << 1234.125 << "1234.125";
    QTest::newRow("de") << "de_DE" << 1.125 << "1,125";
    QTest::newRow("de, thousands without groups") << "de_DE" << 1234.5 << "1234,5";
    QTest::newRow("fr, negative") << "fr_FR" << -0.5 << "-0,5";
    QTest::newRow("negative zero") << "de_DE" << -0.0 << "0";
}

void TestValues::localeNumberTextReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString written = LocaleNumberText(value);
    const double read = ToDouble(written);
    QLocale::setDefault(before);
    QCOMPARE(written, text);
    // An exact comparison: every row's value must survive writing and reading back unchanged.
    QCOMPARE(read, value);
}

void TestValues::figureText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("money");
    QTest::newRow("sum noise") << "C" << 0.1 + 0.2 << "0.3" << "0.30";
    QTest::newRow("sum noise, de") << "de_DE" << 0.1 + 0.2 << "0,3" << "0,30";
    QTest::newRow("negative sum noise, fr") << "fr_FR" << -0.1 - 0.2 << "-0,3" << "-0,30";
    QTest::newRow("product noise") << "C" << 1.1 * 3 << "3.3" << "3.30";
    QTest::newRow("fifteen digits, de") << "de_DE" << 1.0 / 3 << "0,333333333333333" << "0,33";
    QTest::newRow("whole number without exponent or groups, de")
        << "de_DE" << 1000000.0 << "1000000" << "1000000,00";
    QTest::newRow("whole number without groups, fr") << "fr_FR" << 12345.0 << "12345" << "12345,00";
    QTest::newRow("thirteen-digit amount") << "C" << 1234567890123.25 << "1234567890123.25" << "1234567890123.25";
    QTest::newRow("fifteen-digit whole number")
        << "C" << 123456789012345.0 << "123456789012345" << "123456789012345";
    QTest::newRow("beyond fifteen digits, de") << "de_DE" << 1e20 << "1E+20" << "1E+20";
    QTest::newRow("money rounds half up, de") << "de_DE" << 2.125 << "2,125" << "2,13";
    QTest::newRow("negative zero") << "de_DE" << -0.0 << "0" << "0,00";
    QTest::newRow("rounds to negative zero") << "C" << -0.001 << "-0.001" << "0.00";
}

// Every figure is shown in the user's locale and reads back as the same number.
void TestValues::figureText()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, figure);
    QFETCH(QString, money);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString figureWritten = FigureText(value);
    const QString moneyWritten = MoneyText(value);
    // ValueText without the flag must match FigureText, and with true it must match MoneyText.
    const QString valueWritten = ValueText(QVariant(value));
    const QString moneyValueWritten = ValueText(QVariant(value), true);
    const double figureRead = ToDouble(figureWritten);
    const double moneyRead = ToDouble(moneyWritten);
    QLocale::setDefault(before);
    QCOMPARE(figureWritten, figure);
    QCOMPARE(moneyWritten, money);
    QCOMPARE(valueWritten, figure);
    QCOMPARE(moneyValueWritten, money);
    // Fifteen kept digits allow a relative error of about 1e-14. Money may be off by up to half a
    // cent, plus a small margin for floating-point error.
    QVERIFY(qAbs(figureRead - value) <= 1e-14 * qAbs(value));
    QVERIFY(qAbs(moneyRead - value) <= 0.005 + 1e-9);
}

// A Currency field counts as money whatever its name. A Double field counts only by its name, in
// any letter case: "amount" counts, but "Quantity" does not. Text and Integer fields with
// money-like names do not count.
void TestValues::moneyFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("money");
    QTest::newRow("currency type") << int(FieldType::Currency) << "Total" << true;
    QTest::newRow("price") << int(FieldType::Double) << "SalesPrice" << true;
    QTest::newRow("amount, other case") << int(FieldType::Double) << "amount" << true;
    QTest::newRow("quantity") << int(FieldType::Double) << "Quantity" << false;
    QTest::newRow("on hand") << int(FieldType::Double) << "OnHand" << false;
    QTest::newRow("text named like money") << int(FieldType::Text) << "Price" << false;
    QTest::newRow("key named like money") << int(FieldType::Integer) << "Cost" << false;
}

void TestValues::moneyFields()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, money);
    QCOMPARE(IsMoneyField(static_cast<FieldType>(type), name), money);
}

// Apostrophes are doubled and no surrounding quotes are added. The LIKE wildcards % and _ pass
// through unchanged. Null gives a null QString, and numbers become their text.
void TestValues::quoteSql_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophe") << QVariant(QStringLiteral("it's")) << QStringLiteral("it''s");
    QTest::newRow("two apostrophes") << QVariant(QStringLiteral("'a'")) << QStringLiteral("''a''");
    QTest::newRow("plain") << QVariant(QStringLiteral("100% _x")) << QStringLiteral("100% _x");
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("number") << QVariant(5) << QStringLiteral("5");
    // The engine would end the statement at the NUL, inside the literal.
    QTest::newRow("NUL left out") << QVariant(QStringLiteral("a\0b'")) << QStringLiteral("ab''");
}

void TestValues::quoteSql()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(QuoteSql(value), expected);
}

// TextOrEmpty replaces only null, leaving non-text values such as 3 as they are. ValueOrZero
// likewise replaces only null, so the text "t" passes through unchanged.
void TestValues::nullDefaults()
{
    QCOMPARE(TextOrEmpty(QVariant()), QVariant(QString()));
    QCOMPARE(TextOrEmpty(QVariant(QStringLiteral("x"))), QVariant(QStringLiteral("x")));
    QCOMPARE(TextOrEmpty(QVariant(3)).toInt(), 3);
    QCOMPARE(ValueOrZero(QVariant()).toInt(), 0);
    QCOMPARE(ValueOrZero(QVariant(2.5)).toDouble(), 2.5);
    QCOMPARE(ValueOrZero(QVariant(QStringLiteral("t"))).toString(), QStringLiteral("t"));
}

// This creates a QCoreApplication before the slots run, unlike the appless main of the text
// folding test.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
