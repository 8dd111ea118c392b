/*
 * Turns a QImage into JPEG bytes in memory with libjpeg. EncodeBaselineJpeg rejects a null image,
 * converts it to packed 24-bit RGB and calls Compress. Compress drives the compressor with a
 * custom error manager whose error_exit jumps back into Compress instead of ending the process. On
 * failure Compress returns false with the library's formatted text in the ErrorManager. The caller
 * frees libjpeg's output buffer either way and turns a failure into a DataError.
 */
#include "inventory/JpegEncoder.h"

#include "data/DataError.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// The library only holds a pointer to base, so base must stay the first member for ThrowToCaller
// to cast that pointer back to the whole struct.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void ThrowToCaller(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// The libjpeg part: no object with a destructor lives in this frame, so the
// jump back on an error skips nothing. Returns false with the message filled.
bool Compress(const QImage &rgb, int quality, unsigned char **output, unsigned long *size,
              ErrorManager &errors)
{
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ThrowToCaller;
    // setjmp returns zero on the first pass. It returns again with 1 when ThrowToCaller jumps
    // here, and the compressor is then destroyed before failure is reported.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, output, size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so both colour fields must be set before this call.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCbCr);
    // TRUE forces baseline quantization tables, limiting every table entry to 8 bits.
    jpeg_set_quality(&info, quality, TRUE);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int component = 1; component < 3; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray EncodeBaselineJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        throw DataError(QStringLiteral("There is no picture to store."));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw DataError(QStringLiteral("Not enough memory to convert the picture."));

    unsigned char *output = nullptr;
    unsigned long size = 0;
    ErrorManager errors{};
    const bool done = Compress(rgb, quality, &output, &size, errors);
    QByteArray bytes;
    if (done)
        bytes = QByteArray(reinterpret_cast<const char *>(output), static_cast<qsizetype>(size));
    std::free(output);
    if (!done)
        throw DataError(QStringLiteral("The picture could not be stored as JPEG: ") +
                        QString::fromLocal8Bit(errors.message));
    return bytes;
}
