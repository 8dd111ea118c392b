#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

// The item photo: fitting a picture into the photo frame, reading a chosen
// file or the stored bytes, and the bytes stored for a chosen file.

// Where a picture of its natural size goes in a frame: the usable box is the
// frame less twice the margin each way; both sides are divided by the larger
// of height/box height and width/box width (so a small picture is enlarged).
// When the height decides, the picture sits `margin` from the top and is
// centred across; otherwise `margin` from the left and centred down. An empty
// picture or box gives an empty rectangle.
QRectF FitIntoFrame(const QSizeF &picture, const QSizeF &frame, double margin);

// A picture ready to be shown in a frame: decoded at the size the fitting
// gives (large JPEG files are decoded at that size straight away).
struct FittedPicture
{
    QImage image; // null when the picture could not be read
    QRect placement;
    QString error; // why it could not be read
};

// `margin` in the frame's pixels.
FittedPicture ReadPictureFile(const QString &path, const QSize &frame, int margin);
FittedPicture ReadPictureBytes(const QByteArray &bytes, const QSize &frame, int margin);

// The photo dialog's filter: every picture format the program can read, then
// all files.
QString PictureFileFilter();

// Whether a chosen file is stored byte for byte: its last three characters,
// in upper case, read "JPG".
bool IsStoredAsChosen(const QString &path);

inline constexpr int kPhotoJpegQuality = 90;

// The frame as drawn: its background with the picture at its placement.
QImage FrameSnapshot(const FittedPicture &picture, const QSize &frame, const QColor &background);

// The bytes stored for a chosen picture: the file's own bytes for a .jpg,
// otherwise the frame snapshot encoded as a baseline JPEG at quality 90 with
// 4:2:0 sampling. Throws DataError when the file cannot be read or encoding
// fails.
QByteArray PhotoBytes(const QString &path, const FittedPicture &picture, const QSize &frame,
                      const QColor &background);
