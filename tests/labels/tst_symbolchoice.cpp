/*
 * Data-driven Qt tests for the retail barcode helpers: RetailCheckDigit's weighted check digit,
 * SymbolKindFor's choice between EAN-13, UPC-A, EAN-8 and Code 128, and InStoreCodes handing out
 * in-store EAN-13 numbers. Each _data slot fills a table of named rows, and its partner slot
 * fetches one row at a time and compares the result. The symbol test ties two functions together:
 * a code gets a retail kind exactly when HasValidCheckDigit holds. The in-store tests build
 * InStoreCodes from a set of codes already in use, call next() repeatedly, and check the order and
 * validity of what comes back.
 */
#include "labels/InStoreCodes.h"
#include "labels/SymbolChoice.h"

#include <QTest>

class TestSymbolChoice : public QObject
{
    Q_OBJECT

private slots:
    void checkDigit_data();
    void checkDigit();
    void symbolKind_data();
    void symbolKind();
    void inStoreCodesSkipCodesInUse();
    void inStoreCodesAreValidAndDistinct();
};

void TestSymbolChoice::checkDigit_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("check");

    // Digits weigh 3 and 1 alternately from the right, and the check digit brings the sum up to a
    // multiple of 10. For 400638133393 the weighted sum is 89, so the check is 1.
    QTest::newRow("EAN-13 body") << "400638133393" << 1;
    QTest::newRow("EAN-13 body, check 0") << "590123412345" << 7;
    QTest::newRow("UPC-A body") << "03600029145" << 2;
    QTest::newRow("EAN-8 body") << "9638507" << 4;
    QTest::newRow("check digit 0") << "978020137962" << 4;
    QTest::newRow("sum a multiple of 10") << "0000000000000" << 0;
    // With a single digit, the rightmost weight of 3 applies: 3 × 3 = 9, and 10 − 9 gives 1.
    QTest::newRow("single digit weighs 3") << "3" << 1;
    // The rows expect -1 for any character that isn't an ASCII digit, whether a letter, a blank or
    // an Arabic-Indic digit, and also for an empty body.
    QTest::newRow("letter") << "40063813339A" << -1;
    QTest::newRow("blank") << "4006381 3339" << -1;
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("40063813339\u0661") << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestSymbolChoice::checkDigit()
{
    QFETCH(QString, digits);
    QFETCH(int, check);
    QCOMPARE(RetailCheckDigit(digits), check);
}

void TestSymbolChoice::symbolKind_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");

    // Kinds are turned into int so they fit a plain int column and compare as numbers.
    const int ean13 = int(SymbolKind::Ean13), ean8 = int(SymbolKind::Ean8), upcA = int(SymbolKind::UpcA),
              code128 = int(SymbolKind::Code128);
    QTest::newRow("EAN-13") << "4006381333931" << ean13;
    // A code starting with 2, which is the in-store range, still counts as EAN-13 when its check
    // digit holds.
    QTest::newRow("EAN-13 in-store") << "2000000000008" << ean13;
    // A retail length with a wrong check digit falls back to Code 128. So do other lengths,
    // letters and a leading blank.
    QTest::newRow("EAN-13 wrong check") << "4006381333932" << code128;
    QTest::newRow("UPC-A") << "036000291452" << upcA;
    QTest::newRow("UPC-A wrong check") << "036000291453" << code128;
    QTest::newRow("EAN-8") << "96385074" << ean8;
    QTest::newRow("EAN-8 wrong check") << "96385075" << code128;
    QTest::newRow("7 digits") << "9638507" << code128;
    QTest::newRow("14 digits") << "40063813339310" << code128;
    QTest::newRow("letters") << "AB-1234" << code128;
    QTest::newRow("13 characters with a letter") << "400638133393X" << code128;
    QTest::newRow("leading blank") << " 96385074" << code128;
}

void TestSymbolChoice::symbolKind()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QCOMPARE(int(SymbolKindFor(code)), kind);
    // For every row, a retail kind goes together with a valid check digit, and Code 128 goes
    // together with an invalid one.
    QCOMPARE(HasValidCheckDigit(code), kind != int(SymbolKind::Code128));
}

void TestSymbolChoice::inStoreCodesSkipCodesInUse()
{
    // The first three codes of the range, one held with blanks around it,
    // and codes outside the range that must not matter.
    InStoreCodes codes({QStringLiteral("2000000000008"), QStringLiteral(" 2000000000015 "),
                        QStringLiteral("2000000000022"), QStringLiteral("4006381333931"),
                        QStringLiteral("200000000003")});
    // The three codes in use are skipped, and the blank-padded one still counts as in use. The
    // 12-digit entry does not block 2000000000039: its body 200000000003 weighs 3×3 + 2×1 = 11,
    // which gives check 9.
    QCOMPARE(codes.next(), QStringLiteral("2000000000039"));
    QCOMPARE(codes.next(), QStringLiteral("2000000000046"));

    // With nothing in use, next() returns the first code of the range.
    InStoreCodes fresh({});
    QCOMPARE(fresh.next(), QStringLiteral("2000000000008"));
}

void TestSymbolChoice::inStoreCodesAreValidAndDistinct()
{
    // Codes in use with gaps: every code handed out is a valid in-store
    // EAN-13, none is in use, none comes twice.
    QSet<QString> inUse;
    InStoreCodes probe({});
    // The probe's first 40 codes are taken as in use, except those at i = 1, 4, …, 37. That leaves
    // 13 free codes among them.
    for (int i = 0; i < 40; ++i) {
        const QString code = *probe.next();
        if (i % 3 != 1)
            inUse.insert(code);
    }
    InStoreCodes codes(inUse);
    QSet<QString> handedOut;
    // Only 13 of the probe's codes are free, so at least 17 of these 30 distinct codes must be
    // ones the probe never produced.
    for (int i = 0; i < 30; ++i) {
        const std::optional<QString> code = codes.next();
        // next() returns an optional, and an empty one fails here.
        QVERIFY(code);
        QCOMPARE(code->size(), 13);
        QCOMPARE(SymbolKindFor(*code), SymbolKind::Ean13);
        QCOMPARE(code->at(0), QLatin1Char('2'));
        QVERIFY2(!inUse.contains(*code), qPrintable(*code));
        QVERIFY2(!handedOut.contains(*code), qPrintable(*code));
        handedOut.insert(*code);
    }
}

// The tests use no widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSymbolChoice)
#include "tst_symbolchoice.moc"
