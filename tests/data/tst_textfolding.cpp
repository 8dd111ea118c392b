#include "data/TextFolding.h"

#include <QTest>

// Folding works eight ASCII bytes at a time and reads the last bytes of a
// text apart; every cut of a text checks both against Qt's own case folding.
class TestTextFolding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCutFoldsAsQtDoes_data();
    void everyCutFoldsAsQtDoes();
    void invalidBytesStay();
};

void TestTextFolding::everyCutFoldsAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("Heavy LADDER 230 V (013531) [Zz@`{]");
    QTest::newRow("latin-1 capitals") << QStringLiteral("ÀÉÎÕÜ×Þ Ærø Kühl Großer Zoë");
    QTest::newRow("micro and kelvin") << QStringLiteral("5 µm at 300 \u212A, ΣΑΣ");
    QTest::newRow("four-byte") << QStringLiteral("A\U0001D400 \U00010400x");
}

void TestTextFolding::everyCutFoldsAsQtDoes()
{
    QFETCH(QString, text);
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const QString part = text.left(cut);
        if (part.size() > 0 && part.back().isHighSurrogate())
            continue;
        const QByteArray utf8 = part.toUtf8();
        const QByteArray expected = part.toCaseFolded().toUtf8();
        QCOMPARE(QByteArray::fromStdString(FoldedText(utf8)), expected);
        QVERIFY(FoldedEquals(utf8, expected.toStdString()));
    }
}

void TestTextFolding::invalidBytesStay()
{
    const QByteArray bytes("AB\xC3(\xFF"
                           "cd",
                           7);
    QCOMPARE(QByteArray::fromStdString(FoldedText(bytes)), QByteArray("ab\xC3(\xFF"
                                                                      "cd",
                                                                      7));
}

QTEST_APPLESS_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
