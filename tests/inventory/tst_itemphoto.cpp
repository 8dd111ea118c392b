/*
 * Tests how item photos are read, fitted and stored. FitIntoFrame places a picture in a frame with
 * margins, ReadPictureFile and ReadPictureBytes decode a picture and scale it into that place, and
 * PhotoBytes decides which bytes are saved. Files are written under TestHome before each read, and
 * JPEG output is checked through ReadJpegHeader for size, sampling, coding and the first luminance
 * quantisation value. Files chosen as .jpg are stored as they are, and other formats become a JPEG
 * of the whole frame. Unreadable files give a null image and an error text that begins with the
 * path.
 */
#include "JpegHeader.h"
#include "TestHome.h"
#include "data/DataError.h"
#include "inventory/ItemPhoto.h"
#include "inventory/JpegEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <QTest>
#include <algorithm>

namespace {

QString WriteFile(const QString &name, const QByteArray &bytes)
{
    // Stops the whole run if the file can't be written in full, since every later check would read
    // a broken file.
    const QString path = TestHome::path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray ImageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encodes with Qt's own writer for the named format and stops the run if that format can't be
    // written.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode %s", format);
    return bytes;
}

// A BMP header that claims a picture of the given size with no pixels after it.
QByteArray BmpHeaderOnly(qint32 width, qint32 height)
{
    // A real 4 × 4 BMP from Qt supplies a valid header, and keeping only its first 54 bytes drops
    // the pixels.
    QByteArray bytes = ImageBytes(QImage(4, 4, QImage::Format_RGB32), "BMP").left(54);
    // Writes a 32-bit value little-endian, low byte first, the byte order BMP headers use.
    const auto put = [&bytes](int offset, qint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // Offsets 18 and 22 hold the width and height in the BMP info header.
    put(18, width);
    put(22, height);
    return bytes;
}

} // namespace

class TestItemPhoto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsIntoTheFrame_data();
    void fitsIntoTheFrame();
    void encodesBaselineJpegAtQuality90With420();
    void storesJpgFilesByteForByte_data();
    void storesJpgFilesByteForByte();
    void unreadablePicturesGiveAReason_data();
    void unreadablePicturesGiveAReason();
    void readsStoredBytesAtTheFittedSize();
    void dialogOffersEveryPictureFormatRead_data();
    void dialogOffersEveryPictureFormatRead();
};

void TestItemPhoto::dialogOffersEveryPictureFormatRead_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG") << "photo.png"
                         << "PNG";
    QTest::newRow("JPEG") << "photo.jpeg"
                          << "JPEG";
    QTest::newRow("JPG upper case") << "PHOTO.JPG"
                                    << "JPEG";
    QTest::newRow("BMP") << "photo.bmp"
                         << "BMP";
    QTest::newRow("GIF") << "photo.gif"
                         << "GIF";
    QTest::newRow("WebP") << "photo.webp"
                          << "WEBP";
    QTest::newRow("TIFF") << "photo.tiff"
                          << "TIFF";
    QTest::newRow("TIF") << "photo.tif"
                         << "TIFF";
    QTest::newRow("ICO") << "photo.ico"
                         << "ICO";
}

void TestItemPhoto::dialogOffersEveryPictureFormatRead()
{
    QFETCH(QString, fileName);
    QFETCH(QString, format);
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Qt writes no GIF: a one-pixel picture written by hand.
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    // sizeof counts the literal's terminating null, so one byte is dropped.
    const QByteArray bytes =
        format == "GIF" ? QByteArray(gif, sizeof gif - 1) : ImageBytes(picture, qPrintable(format));
    const QString path = WriteFile(fileName, bytes);

    // The program reads it ...
    const FittedPicture read = ReadPictureFile(path, QSize(120, 80), 2);
    QVERIFY2(!read.image.isNull(), qPrintable(read.error));

    // ... and the dialog's first filter shows it, as the file dialog matches
    // names (without regard to case); the last filter shows every file.
    const QStringList filters = PictureFileFilter().split(QStringLiteral(";;"));
    QCOMPARE(filters.last(), QStringLiteral("All files (*)"));
    const QString first = filters.first();
    QVERIFY(first.startsWith(QStringLiteral("Pictures (")) && first.endsWith(QLatin1Char(')')));
    // mid(10) skips 'Pictures (' and chopped(1) drops the closing bracket, leaving space-separated
    // wildcard patterns. Each is matched without regard to case, so PHOTO.JPG must still match.
    const QStringList patterns = first.mid(10).chopped(1).split(QLatin1Char(' '));
    const bool shown = std::any_of(patterns.begin(), patterns.end(), [&fileName](const QString &pattern) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(fileName)
            .hasMatch();
    });
    QVERIFY2(shown, qPrintable(first));
}

void TestItemPhoto::fitsIntoTheFrame_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<QRectF>("placement");
    // Frame 2020 x 1020: the usable box is 2000 x 1000, margins 10.
    QTest::newRow("tall: 10 from the top, centred across")
        << QSizeF(500, 2000) << QSizeF(2020, 1020) << QRectF(885, 10, 250, 1000);
    // 4000 × 1000 scales by min(0.5, 1) = 0.5 to 2000 × 500, at y = 10 + (1000 − 500) / 2 = 260.
    QTest::newRow("wide: 10 from the left, centred down")
        << QSizeF(4000, 1000) << QSizeF(2020, 1020) << QRectF(10, 260, 2000, 500);
    // 100 × 100 scales by min(20, 10) = 10 to 1000 × 1000, centred at x = 510.
    QTest::newRow("small picture is enlarged")
        << QSizeF(100, 100) << QSizeF(2020, 1020) << QRectF(510, 10, 1000, 1000);
    QTest::newRow("same ratio fills the box")
        << QSizeF(200, 100) << QSizeF(2020, 1020) << QRectF(10, 10, 2000, 1000);
    // A picture with no width, or a 20 × 15 frame whose margins leave a 0 × -5 box, gives an empty
    // rectangle.
    QTest::newRow("empty picture") << QSizeF(0, 100) << QSizeF(2020, 1020) << QRectF();
    QTest::newRow("frame smaller than its margins") << QSizeF(10, 10) << QSizeF(20, 15) << QRectF();
}

void TestItemPhoto::fitsIntoTheFrame()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, frame);
    QFETCH(QRectF, placement);
    QCOMPARE(FitIntoFrame(picture, frame, 10), placement);
}

void TestItemPhoto::encodesBaselineJpegAtQuality90With420()
{
    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 90));
    // The header must show the picture's own size, three components, luminance sampled 2 × 2
    // against 1 × 1 for both other components, baseline coding and kQuality90LuminanceDc as the
    // first luminance quantisation value.
    const QByteArray bytes = EncodeBaselineJpeg(image, kPhotoJpegQuality);
    const JpegHeader header = ReadJpegHeader(bytes);
    QVERIFY(header.valid);
    QCOMPARE(header.width, 37);
    QCOMPARE(header.height, 21);
    QCOMPARE(header.components, 3);
    QCOMPARE(header.sampling[0][0], 2);
    QCOMPARE(header.sampling[0][1], 2);
    for (int component = 1; component < 3; ++component) {
        QCOMPARE(header.sampling[component][0], 1);
        QCOMPARE(header.sampling[component][1], 1);
    }
    QVERIFY(!header.progressive);
    QCOMPARE(header.firstLuminanceQuant, kQuality90LuminanceDc);
    // The colour survives the trip.
    const QColor back = QImage::fromData(bytes).pixelColor(18, 10);
    QVERIFY(qAbs(back.red() - 200) < 8 && qAbs(back.green() - 30) < 8 && qAbs(back.blue() - 90) < 8);

    // An empty image can't be encoded and throws DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, EncodeBaselineJpeg(QImage(), kPhotoJpegQuality));
}

void TestItemPhoto::storesJpgFilesByteForByte_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asChosen");
    QTest::newRow(".jpg") << QStringLiteral("a.jpg") << true;
    QTest::newRow(".JPG") << QStringLiteral("b.JPG") << true;
    QTest::newRow(".jpeg is converted") << QStringLiteral("c.jpeg") << false;
    QTest::newRow(".bmp is converted") << QStringLiteral("d.bmp") << false;
}

void TestItemPhoto::storesJpgFilesByteForByte()
{
    QFETCH(QString, name);
    QFETCH(bool, asChosen);
    QImage source(30, 48, QImage::Format_RGB32);
    source.fill(Qt::darkGreen);
    // Every name but the .bmp one gets JPEG bytes, so .jpeg differs from .jpg only by its
    // extension. IsStoredAsChosen therefore goes by the extension and accepts .jpg in either case.
    const QByteArray original = ImageBytes(source, name.endsWith(QLatin1String("bmp")) ? "BMP" : "JPG");
    const QString path = WriteFile(name, original);
    QCOMPARE(IsStoredAsChosen(path), asChosen);

    const QSize frame(120, 90);
    const FittedPicture picture = ReadPictureFile(path, frame, 1);
    QVERIFY2(!picture.image.isNull(), qPrintable(picture.error));
    // Files stored as chosen come back byte for byte; the rest become a JPEG of the whole 120 × 90
    // frame.
    const QByteArray stored = PhotoBytes(path, picture, frame, Qt::white);
    if (asChosen) {
        QCOMPARE(stored, original);
        return;
    }
    const JpegHeader header = ReadJpegHeader(stored);
    QVERIFY(header.valid);
    QCOMPARE(QSize(header.width, header.height), frame);
    QCOMPARE(header.firstLuminanceQuant, kQuality90LuminanceDc);
    // The snapshot holds the frame's background and the picture at its place.
    const QImage snapshot = QImage::fromData(stored);
    // With a margin of 1, as in the fitting above, the 30 × 48 picture scales by min(118/30,
    // 88/48) ≈ 1.83 to about 55 × 88, starting near x = 32. That puts (60, 45) on the green
    // picture and (3, 45) on the white background.
    QVERIFY(snapshot.pixelColor(60, 45).green() > 80 && snapshot.pixelColor(60, 45).red() < 40);
    QVERIFY(snapshot.pixelColor(3, 45).red() > 200); // left of the picture: background
}

void TestItemPhoto::unreadablePicturesGiveAReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Each row fails in its own way: text with a picture extension, a PNG cut to 60 bytes under a
    // .gif name, a BMP header claiming 20000 × 20000 pixels with none after it, and a file named
    // .wmf.
    QTest::newRow("not a picture") << QStringLiteral("notes.bmp") << QByteArray("plain text, no picture");
    QTest::newRow("truncated") << QStringLiteral("cut.gif") << ImageBytes(image, "PNG").left(60);
    QTest::newRow("20000 x 20000") << QStringLiteral("huge.bmp") << BmpHeaderOnly(20000, 20000);
    QTest::newRow("metafile") << QStringLiteral("drawing.wmf")
                              << QByteArray::fromHex("d7cdc69a0000") + QByteArray(60, '\0');
}

void TestItemPhoto::unreadablePicturesGiveAReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = WriteFile(name, bytes);
    const FittedPicture picture = ReadPictureFile(path, QSize(120, 90), 1);
    QVERIFY(picture.image.isNull());
    // The error names the file, then ': ' and at least one more character of reason.
    QVERIFY(picture.error.startsWith(path + QStringLiteral(": ")));
    QVERIFY(picture.error.size() > path.size() + 2);
}

void TestItemPhoto::readsStoredBytesAtTheFittedSize()
{
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    const FittedPicture picture = ReadPictureBytes(ImageBytes(image, "JPG"), QSize(102, 102), 1);
    QVERIFY(!picture.image.isNull());
    // 400 × 100 in a 102 × 102 frame with margin 1 scales by min(0.25, 1) = 0.25 to 100 × 25. Then
    // y = 1 + (100 − 25) / 2 = 38.5, which comes out as 39, and the image itself is scaled to that
    // size.
    QCOMPARE(picture.placement, QRect(1, 39, 100, 25));
    QCOMPARE(picture.image.size(), QSize(100, 25));
    // Bytes that hold no picture give a null image.
    QVERIFY(ReadPictureBytes(QByteArray("xx"), QSize(102, 102), 1).image.isNull());
}

QTEST_MAIN(TestItemPhoto)
#include "tst_itemphoto.moc"
