/*
 * Encodes packed RGB pixels as JPEG in memory. EncodeRgb rejects null or empty input, Compress
 * runs the whole libjpeg compression under one setjmp, and EncodeRgb then copies the buffer
 * libjpeg filled into a QByteArray, frees that buffer and logs any failure.
 */
#include "video/JpegEncoder.h"

#include "diagnostics/DebugLog.h"
#include "video/JpegErrors.h"

#include <cstdlib>

namespace JpegEncoder {

namespace {

// The setjmp's frame holds nothing with a destructor but the compressor, which outlives the jump.
bool Compress(const uchar* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size)
{
    JpegCompressor jpeg("JpegEncoder");
    jpeg_compress_struct& info = jpeg.info;
    // A libjpeg error comes back here through JpegErrors::ErrorExit. The false return may leave a
    // partly filled buffer in `out`, which the caller still frees.
    if (setjmp(jpeg.errors.jump))
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Rows are packed with no padding, so a 640-wide picture steps 1920 bytes per row.
    const size_t stride = size_t(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

QByteArray EncodeRgb(const uchar* rgb, int width, int height, int quality)
{
    if (!rgb || width <= 0 || height <= 0)
        return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(rgb, width, height, quality, &out, &size);
    QByteArray jpeg;
    if (ok && out)
        jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    // Freed on success and on failure alike; freeing a null pointer does nothing.
    std::free(out);
    if (!ok)
        WriteDebugLine(Diagnostics::General, QStringLiteral("JpegEncoder : libjpeg could not encode a picture"));
    return jpeg;
}

} // namespace JpegEncoder
