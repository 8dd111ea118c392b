#pragma once

#include <QByteArray>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// What the header of a JPEG file says about how it was encoded, read back
// with libjpeg.
struct JpegHeader
{
    bool valid = false;
    int width = 0;
    int height = 0;
    int components = 0;
    int sampling[3][2] = {}; // h and v sampling factor of each component
    bool progressive = false;
    int firstLuminanceQuant = 0; // the DC entry of the luminance table
};

namespace JpegHeaderDetail {
struct Errors
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};
extern "C" inline void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}
} // namespace JpegHeaderDetail

inline JpegHeader ReadJpegHeader(const QByteArray &bytes)
{
    JpegHeader header;
    jpeg_decompress_struct info;
    JpegHeaderDetail::Errors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegHeaderDetail::Fail;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegHeader();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    header.valid = true;
    header.width = static_cast<int>(info.image_width);
    header.height = static_cast<int>(info.image_height);
    header.components = info.num_components;
    for (int component = 0; component < info.num_components && component < 3; ++component) {
        header.sampling[component][0] = info.comp_info[component].h_samp_factor;
        header.sampling[component][1] = info.comp_info[component].v_samp_factor;
    }
    header.progressive = info.progressive_mode;
    if (info.quant_tbl_ptrs[0])
        header.firstLuminanceQuant = info.quant_tbl_ptrs[0]->quantval[0];
    jpeg_destroy_decompress(&info);
    return header;
}

// Quality 90 scales the standard luminance table by 0.2: its DC entry 16
// becomes 3.
inline constexpr int kQuality90LuminanceDc = 3;
