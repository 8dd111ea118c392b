#pragma once

#include <QByteArray>

class QImage;

// Baseline JPEG encoding with libjpeg-turbo: three YCbCr components, the
// first sampled 2x2 and the other two 1x1 (4:2:0), at the given quality.
// Throws DataError with libjpeg's message when encoding fails or the image
// is empty.
QByteArray EncodeBaselineJpeg(const QImage &image, int quality);
