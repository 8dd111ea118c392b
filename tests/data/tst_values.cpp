#include "data/DataError.h"
#include "data/Values.h"

#include <QTest>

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
    void quoteSql_data();
    void quoteSql();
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
    QVERIFY_THROWS_EXCEPTION(OverflowError, ToLong(value));
}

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

void TestValues::quoteSql_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophe") << QVariant(QStringLiteral("it's")) << QStringLiteral("it''s");
    QTest::newRow("two apostrophes") << QVariant(QStringLiteral("'a'")) << QStringLiteral("''a''");
    QTest::newRow("plain") << QVariant(QStringLiteral("100% _x")) << QStringLiteral("100% _x");
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("number") << QVariant(5) << QStringLiteral("5");
}

void TestValues::quoteSql()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(QuoteSql(value), expected);
}

void TestValues::nullDefaults()
{
    QCOMPARE(TextOrEmpty(QVariant()), QVariant(QString()));
    QCOMPARE(TextOrEmpty(QVariant(QStringLiteral("x"))), QVariant(QStringLiteral("x")));
    QCOMPARE(TextOrEmpty(QVariant(3)).toInt(), 3);
    QCOMPARE(ValueOrZero(QVariant()).toInt(), 0);
    QCOMPARE(ValueOrZero(QVariant(2.5)).toDouble(), 2.5);
    QCOMPARE(ValueOrZero(QVariant(QStringLiteral("t"))).toString(), QStringLiteral("t"));
}

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
