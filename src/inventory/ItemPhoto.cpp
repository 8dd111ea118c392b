/*
 * Fits a picture into a fixed frame, decodes it from a file or from stored bytes, and produces the
 * bytes to store. Both readers go through Read, which uses FitIntoFrame to place the picture
 * before decoding when the size is known up front, and after decoding otherwise. FrameSnapshot
 * paints the fitted picture on the frame's background. PhotoBytes either keeps a .jpg file's bytes
 * or encodes that snapshot.
 */
#include "inventory/ItemPhoto.h"

#include "data/DataError.h"
#include "inventory/JpegEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Errors name the source path when there is one; bytes read from the database carry only the
// reader's message.
FittedPicture Read(QImageReader &reader, const QSize &frame, int margin, const QString &source)
{
    FittedPicture fitted;
    const QSize natural = reader.size();
    if (natural.isValid()) {
        fitted.placement = FitIntoFrame(natural, frame, margin).toRect();
        // Decoders that can scale (JPEG) never build the full-size picture.
        if (!fitted.placement.isEmpty())
            reader.setScaledSize(fitted.placement.size());
    }
    QImage image = reader.read();
    if (image.isNull()) {
        fitted.error = source.isEmpty()
                           ? reader.errorString()
                           : QDir::toNativeSeparators(source) + QStringLiteral(": ") + reader.errorString();
        return fitted;
    }
    // When the size was not known before decoding, the decoded image's own size drives the
    // fitting.
    if (!natural.isValid())
        fitted.placement = FitIntoFrame(image.size(), frame, margin).toRect();
    if (fitted.placement.isEmpty()) {
        fitted.error = QStringLiteral("The picture has no size.");
        return fitted;
    }
    // This covers decoders that ignored setScaledSize, and the fallback path. The placement
    // already has the picture's proportions, so ignoring the aspect ratio changes it only by
    // rounding.
    if (image.size() != fitted.placement.size())
        image = image.scaled(fitted.placement.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fitted.image = image;
    return fitted;
}

} // namespace

QRectF FitIntoFrame(const QSizeF &picture, const QSizeF &frame, double margin)
{
    const double boxWidth = frame.width() - 2 * margin;
    const double boxHeight = frame.height() - 2 * margin;
    if (picture.width() <= 0 || picture.height() <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return QRectF();
    // Example: a 400x200 picture in a 220x120 frame with margin 10 gives a 200x100 box; r1 = 2 and
    // r2 = 2, so it is 200x100 at (10, 10). A 100x100 picture there gives r1 = 1 and r2 = 0.5, so
    // it is 100x100 at (60, 10).
    const double r1 = picture.height() / boxHeight;
    const double r2 = picture.width() / boxWidth;
    const double ratio = std::max(r1, r2);
    const double width = picture.width() / ratio;
    const double height = picture.height() / ratio;
    if (r1 > r2)
        return QRectF((boxWidth - width) / 2 + margin, margin, width, height);
    return QRectF(margin, (boxHeight - height) / 2 + margin, width, height);
}

FittedPicture ReadPictureFile(const QString &path, const QSize &frame, int margin)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return Read(reader, frame, margin, path);
}

FittedPicture ReadPictureBytes(const QByteArray &bytes, const QSize &frame, int margin)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Read(reader, frame, margin, QString());
}

QString PictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    // Both spellings of the formats whose plugin names only one.
    if (patterns.contains(QStringLiteral("*.tiff")))
        patterns << QStringLiteral("*.tif");
    patterns.sort();
    patterns.removeDuplicates();
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

bool IsStoredAsChosen(const QString &path)
{
    // Example: "photo.jpg" and "PHOTO.JPG" match, while "photo.jpeg" does not and is therefore
    // re-encoded.
    return path.right(3).toUpper() == QLatin1String("JPG");
}

QImage FrameSnapshot(const FittedPicture &picture, const QSize &frame, const QColor &background)
{
    // RGB32 has no alpha, so the background fill fully covers whatever the picture leaves empty.
    QImage snapshot(frame, QImage::Format_RGB32);
    snapshot.fill(background);
    QPainter painter(&snapshot);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.image.isNull())
        painter.drawImage(picture.placement, picture.image);
    return snapshot;
}

QByteArray PhotoBytes(const QString &path, const FittedPicture &picture, const QSize &frame,
                      const QColor &background)
{
    // Non-.jpg pictures are stored as the frame shows them, at frame size, not at their natural
    // size.
    if (!IsStoredAsChosen(path))
        return EncodeBaselineJpeg(FrameSnapshot(picture, frame, background), kPhotoJpegQuality);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported too, rather than storing partial bytes.
    if (file.error() != QFileDevice::NoError)
        throw DataError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
    return bytes;
}
