#include "video/JpegEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace JpegEncoder {

QByteArray Encode(const QImage& image, int quality)
{
    if (image.isNull())
        return {};

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Row by row through pixel(): QImage's whole-image conversions run on Qt's thread pool, which the
    // thread sanitizer cannot see into.
    std::vector<unsigned char> row(size_t(image.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            row[size_t(x) * 3] = uchar(qRed(pixel));
            row[size_t(x) * 3 + 1] = uchar(qGreen(pixel));
            row[size_t(x) * 3 + 2] = uchar(qBlue(pixel));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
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
