#include "labels/BarcodeSymbol.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int PixelsPerMm = 10;

// The symbol painted on a white page of 100 x 60 mm at 10 pixels per mm.
QImage Painted(const BarcodeSymbol &symbol, const QRectF &rectMm)
{
    QImage image(100 * PixelsPerMm, 60 * PixelsPerMm, QImage::Format_RGB32);
    image.setDotsPerMeterX(PixelsPerMm * 1000);
    image.setDotsPerMeterY(PixelsPerMm * 1000);
    image.fill(Qt::white);
    QPainter painter(&image);
    symbol.paint(painter, rectMm);
    return image;
}

// The bounding box of the dark pixels, in pixels.
QRect DarkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestBarcodeSymbol : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void fillsItsRectangle_data();
    void fillsItsRectangle();
    void pdfHoldsVectorsOnly();
};

void TestBarcodeSymbol::encodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    QTest::newRow("EAN-13") << "4006381333931" << true << "4006381333931";
    // Eight digits must stay an EAN-8, not become a shortened EAN-13.
    QTest::newRow("EAN-8") << "96385074" << true << "96385074";
    QTest::newRow("UPC-A") << "036000291452" << true << "036000291452";
    QTest::newRow("EAN-13 wrong check is Code 128") << "4006381333932" << true << "4006381333932";
    QTest::newRow("letters") << "AB-1234 x" << true << "AB-1234 x";
    QTest::newRow("Latin-1 letter") << QString::fromUtf8("M\u00dcLLER-1") << true
                                    << QString::fromUtf8("M\u00dcLLER-1");
    QTest::newRow("outside Latin-1") << QString::fromUtf8("\u0416-1") << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestBarcodeSymbol::encodes()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    const BarcodeSymbol symbol(code);
    QCOMPARE(symbol.isValid(), valid);
    QCOMPARE(symbol.errorText().isEmpty(), valid);
    QCOMPARE(symbol.humanReadableText(), text);
    if (!valid) {
        // Nothing is drawn for a code that cannot be encoded.
        QVERIFY(DarkBox(Painted(symbol, QRectF(10, 10, 60, 30))).isEmpty());
    }
}

void TestBarcodeSymbol::fillsItsRectangle_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QRectF>("rectMm");
    QTest::addColumn<bool>("fillsWidth");
    QTest::addColumn<bool>("fillsHeight");

    // A label-shaped rectangle is filled both ways, the bars growing to its
    // height; a very flat one limits the height, a narrow one the width.
    QTest::newRow("EAN-13 label") << "4006381333931" << QRectF(10, 10, 50, 25) << true << true;
    QTest::newRow("EAN-8 label") << "96385074" << QRectF(5, 20, 40, 20) << true << true;
    QTest::newRow("Code 128 label") << "ABCDEFGHIJ0123456789" << QRectF(2, 5, 96, 20) << true << true;
    QTest::newRow("flat") << "4006381333931" << QRectF(10, 10, 80, 8) << false << true;
    QTest::newRow("narrow and tall") << "4006381333931" << QRectF(10, 5, 20, 50) << true << false;
}

void TestBarcodeSymbol::fillsItsRectangle()
{
    QFETCH(QString, code);
    QFETCH(QRectF, rectMm);
    QFETCH(bool, fillsWidth);
    QFETCH(bool, fillsHeight);

    const BarcodeSymbol symbol(code);
    QVERIFY(symbol.isValid());
    const QRect box = DarkBox(Painted(symbol, rectMm));
    const QRectF rectPixels(rectMm.topLeft() * PixelsPerMm, rectMm.size() * PixelsPerMm);
    // Nothing leaves the rectangle (a pixel of rounding allowed).
    QVERIFY2(rectPixels.adjusted(-1, -1, 1, 1).contains(QRectF(box)),
             qPrintable(
                 QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    // The quiet zones stay light, so the bars span a little less than the
    // width; the text reaches the bottom.
    QCOMPARE(box.width() >= 0.75 * rectPixels.width(), fillsWidth);
    QCOMPARE(box.height() >= 0.9 * rectPixels.height(), fillsHeight);
}

void TestBarcodeSymbol::pdfHoldsVectorsOnly()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("symbol.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        QPainter painter(&writer);
        BarcodeSymbol(QStringLiteral("4006381333931")).paint(painter, QRectF(10, 10, 60, 30));
        BarcodeSymbol(QStringLiteral("AB-1234")).paint(painter, QRectF(10, 50, 60, 30));
    }
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(images.waitForFinished(60000));
    QCOMPARE(images.exitCode(), 0);
    // pdfimages lists two header lines and one line per image.
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The digits are text of the page.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString pageText = QString::fromUtf8(text.readAllStandardOutput()).remove(QLatin1Char(' '));
    QVERIFY2(pageText.contains(QStringLiteral("006381")), qPrintable(pageText));
    QVERIFY2(pageText.contains(QStringLiteral("AB-1234")), qPrintable(pageText));
}

QTEST_MAIN(TestBarcodeSymbol)
#include "tst_barcodesymbol.moc"
