#include "video/JpegEncoder.h"

#include "diagnostics/DebugLog.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace JpegEncoder {

namespace {

struct ErrorManager
{
    jpeg_error_mgr base; // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process; this one returns to the setjmp in Compress.
[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings go to the debug log, not to standard error.
void OnMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WriteDebugLine(Diagnostics::General, QStringLiteral("JpegEncoder : ") + QString::fromLocal8Bit(text));
}

// Plain C data only between setjmp and longjmp: nothing here needs a destructor.
bool Compress(const unsigned char* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray Encode(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    // Pixel by pixel through pixel(): QImage's whole-image conversions run on Qt's thread pool, which the
    // thread sanitizer cannot see into.
    std::vector<unsigned char> rgb(size_t(image.width()) * size_t(image.height()) * 3);
    size_t at = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            rgb[at++] = uchar(qRed(pixel));
            rgb[at++] = uchar(qGreen(pixel));
            rgb[at++] = uchar(qBlue(pixel));
        }
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(rgb.data(), image.width(), image.height(), quality, &out, &size);
    QByteArray bytes;
    if (ok && out)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QImage TestPattern(int width, int height, int frame)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb bars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                         qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 0, 0)};
    const int barWidth = (width + 7) / 8;
    const int side = std::max(8, height / 8);
    const int squareLeft = (frame * 7) % std::max(1, width - side);
    const int squareTop = height / 2 + side / 2;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (y < height / 2) {
                line[x] = bars[std::min(7, x / barWidth)];
            } else if (x >= squareLeft && x < squareLeft + side && y >= squareTop && y < squareTop + side) {
                line[x] = qRgb(128, 0, 0);
            } else {
                const int level = width > 1 ? x * 255 / (width - 1) : 0;
                line[x] = qRgb(level, level, level);
            }
        }
    }
    return image;
}

} // namespace JpegEncoder
