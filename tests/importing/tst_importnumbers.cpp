/*
 * Checks ParseImportNumber, which reads numeric text using a given decimal mark and returns an
 * empty optional for anything that is not a plain number, and ImportDecimalMark, which chooses
 * that mark from the file's separator and the user's locale.
 */
#include "importing/ImportNumbers.h"

#include <QLocale>
#include <QTest>

#include <optional>

// Lets std::optional<double> serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(std::optional<double>)

class TestImportNumbers : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void decimalMark_data();
    void decimalMark();
};

void TestImportNumbers::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("mark");
    QTest::addColumn<std::optional<double>>("number");

    const QChar comma = u',';
    const QChar point = u'.';
    const std::optional<double> none;
    // Digit groups use whichever of point and comma is not the mark: "1.234,50" with a comma mark
    // reads as 1234.5.
    QTest::newRow("comma: grouped") << "1.234,50" << comma << std::optional(1234.5);
    QTest::newRow("point: grouped") << "1,234.50" << point << std::optional(1234.5);
    QTest::newRow("comma: plain") << "2,5" << comma << std::optional(2.5);
    QTest::newRow("point: plain") << "2.5" << point << std::optional(2.5);
    QTest::newRow("whole") << "12" << comma << std::optional(12.0);
    QTest::newRow("negative, spaces around") << "  -0,75 " << comma << std::optional(-0.75);
    QTest::newRow("plus sign") << "+3" << point << std::optional(3.0);
    QTest::newRow("mark first") << ",5" << comma << std::optional(0.5);
    QTest::newRow("mark last") << "5." << point << std::optional(5.0);
    QTest::newRow("two groups") << "1.234.567,8" << comma << std::optional(1234567.8);
    // Spaces, no-break spaces and apostrophes also work as group separators.
    QTest::newRow("space groups") << "1 234 567,8" << comma << std::optional(1234567.8);
    QTest::newRow("no-break space groups")
        << QStringLiteral("12\u00A0345") << comma << std::optional(12345.0);
    QTest::newRow("apostrophe groups") << "1'234.5" << point << std::optional(1234.5);
    QTest::newRow("exponent") << "1.5E+3" << point << std::optional(1500.0);
    // An exponent works with either mark: 4,00638E+12 is 4.00638 × 10^12.
    QTest::newRow("exponent, comma") << "4,00638E+12" << comma << std::optional(4006380000000.0);

    // With a comma mark, a point must start a three-digit group, so "12.5" is refused rather than
    // read as 125 or 12.5.
    QTest::newRow("point read with a comma mark is no group") << "12.5" << comma << none;
    QTest::newRow("comma read with a point mark is no group") << "2,5" << point << none;
    QTest::newRow("the other mark's form") << "1.234,50" << point << none;
    // Every group after the first has exactly three digits, and the first has at most three.
    QTest::newRow("group of four") << "1.2345" << comma << none;
    QTest::newRow("first group of four") << "1234.567" << comma << none;
    // A number may use only one kind of group separator, and groups may not follow the mark.
    QTest::newRow("groups mixed") << "1.234 567" << comma << none;
    QTest::newRow("group after the mark") << "1,5.000" << comma << none;
    QTest::newRow("two marks") << "1,5,5" << comma << none;
    QTest::newRow("empty") << "" << comma << none;
    QTest::newRow("blank") << "   " << comma << none;
    QTest::newRow("sign only") << "-" << comma << none;
    QTest::newRow("mark only") << "," << comma << none;
    QTest::newRow("letters") << "12 pcs" << comma << none;
    QTest::newRow("currency") << QStringLiteral("€ 12,50") << comma << none;
    QTest::newRow("exponent without digits") << "1e" << point << none;
    // An exponent is refused after grouped digits.
    QTest::newRow("exponent after groups") << "1,234e3" << point << none;
    // A value that overflows a double is refused.
    QTest::newRow("too large") << "1e999" << point << none;
    // Special forms that a general parser might accept (nan, inf, hex) are refused.
    QTest::newRow("not a number") << "nan" << point << none;
    QTest::newRow("infinity") << "inf" << point << none;
    QTest::newRow("hexadecimal") << "0x10" << point << none;
}

void TestImportNumbers::parse()
{
    QFETCH(QString, text);
    QFETCH(QChar, mark);
    QFETCH(std::optional<double>, number);
    QCOMPARE(ParseImportNumber(text, mark), number);
}

void TestImportNumbers::decimalMark_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("mark");

    // A semicolon file always uses a comma mark, whatever the locale.
    QTest::newRow("semicolon, English user") << QChar(u';') << "en_US" << QChar(u',');
    QTest::newRow("semicolon, German user") << QChar(u';') << "de_DE" << QChar(u',');
    // A tab file follows the user's locale.
    QTest::newRow("tab, German user") << QChar(u'\t') << "de_DE" << QChar(u',');
    QTest::newRow("tab, English user") << QChar(u'\t') << "en_GB" << QChar(u'.');
    // A comma file cannot use a comma as the mark, so it reads points even for a German user.
    QTest::newRow("comma, German user: the export's form") << QChar(u',') << "de_DE" << QChar(u'.');
    QTest::newRow("comma, English user") << QChar(u',') << "en_US" << QChar(u'.');
}

void TestImportNumbers::decimalMark()
{
    QFETCH(QChar, separator);
    QFETCH(QString, locale);
    QFETCH(QChar, mark);
    QCOMPARE(ImportDecimalMark(separator, QLocale(locale)), mark);
}

QTEST_GUILESS_MAIN(TestImportNumbers)
#include "tst_importnumbers.moc"
