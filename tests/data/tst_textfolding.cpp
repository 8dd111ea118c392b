#include "data/TextFolding.h"

#include <QTest>

// Folding works sixteen bytes at a time (ASCII and Latin-1 letters at once,
// other characters one by one) and reads the last bytes of a text apart;
// every piece of a text, cut at both ends, checks each position of a
// character in a block against Qt's own case folding.
class TestTextFolding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCutFoldsAsQtDoes_data();
    void everyCutFoldsAsQtDoes();
    void invalidBytesStay_data();
    void invalidBytesStay();
};

void TestTextFolding::everyCutFoldsAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("Heavy LADDER 230 V (013531) [Zz@`{]");
    QTest::newRow("latin-1 capitals") << QStringLiteral("ÀÉÎÕÜ×Þ Ærø Kühl Großer Zoë");
    QTest::newRow("micro and kelvin") << QStringLiteral("5 µm at 300 \u212A, ΣΑΣ");
    QTest::newRow("four-byte") << QStringLiteral("A\U0001D400 \U00010400x");
    QTest::newRow("long mixed") << QStringLiteral(
        "Façade BOLT SET Ø 32 (018280) ÆRØ Wrench ½ inch Ç×Þß Český ĄČ µ 5 µm \u212A ΣΑΣ Straße END");
    QTest::newRow("latin-1 run") << QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ¡¿µ");
}

void TestTextFolding::everyCutFoldsAsQtDoes()
{
    QFETCH(QString, text);
    for (qsizetype start = 0; start < std::max<qsizetype>(text.size(), 1); ++start) {
        if (text.size() > 0 && text.at(start).isLowSurrogate())
            continue;
        for (qsizetype end = start; end <= text.size(); ++end) {
            const QString part = text.mid(start, end - start);
            if (part.size() > 0 && part.back().isHighSurrogate())
                continue;
            const QByteArray utf8 = part.toUtf8();
            const QByteArray expected = part.toCaseFolded().toUtf8();
            QCOMPARE(QByteArray::fromStdString(FoldedText(utf8)), expected);
            QVERIFY(FoldedEquals(utf8, expected.toStdString()));
        }
    }
}

void TestTextFolding::invalidBytesStay_data()
{
    QTest::addColumn<QByteArray>("invalid");
    QTest::newRow("lead before ASCII") << QByteArray("\xC3(");
    QTest::newRow("byte never in UTF-8") << QByteArray("\xFF");
    QTest::newRow("stray continuation") << QByteArray("\x9C");
    QTest::newRow("lead at the end") << QByteArray("\xC3");
    QTest::newRow("micro lead before ASCII") << QByteArray("\xC2(");
    QTest::newRow("cut three-byte character") << QByteArray("\xE2\x84");
}

// The invalid bytes at every position of a text with Latin-1 letters around
// them: they stay as they are, and the rest folds as it would without them.
void TestTextFolding::invalidBytesStay()
{
    QFETCH(QByteArray, invalid);
    const QString around = QStringLiteral("ÉCOLE Ärger BOX 12 Ñandú MIXED ÖL");
    for (qsizetype at = 0; at <= around.size(); ++at) {
        const QString before = around.left(at);
        const QString after = around.mid(at);
        const QByteArray text = before.toUtf8() + invalid + after.toUtf8();
        const QByteArray expected = before.toCaseFolded().toUtf8() + invalid + after.toCaseFolded().toUtf8();
        QCOMPARE(QByteArray::fromStdString(FoldedText(text)), expected);
    }
}

QTEST_APPLESS_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
