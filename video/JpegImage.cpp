/*
 * Turns a QImage into the packed RGB that EncodeRgb takes, and draws a synthetic picture for
 * tests. Reading through pixel() accepts any image format and drops alpha.
 */
#include "video/JpegImage.h"

#include "video/JpegEncoder.h"

#include <algorithm>
#include <vector>

namespace JpegEncoder {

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
    return EncodeRgb(rgb.data(), image.width(), image.height(), quality);
}

QImage TestPattern(int width, int height, int frame)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb bars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                         qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 0, 0)};
    // Rounded up so that eight bars cover the width, and min(7, …) keeps the leftover columns in
    // the last bar. At width 720, each bar is 90 columns wide.
    const int barWidth = (width + 7) / 8;
    const int side = std::max(8, height / 8);
    // The square moves 7 pixels per frame and wraps so that its right edge stays inside the
    // picture. max(1, …) avoids a modulo by zero. At 720x480, side is 60, top is 270, and the
    // square wraps modulo 660.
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
                // The grey runs from 0 at the left edge to 255 at the right; a one-column picture
                // stays black.
                const int level = width > 1 ? x * 255 / (width - 1) : 0;
                line[x] = qRgb(level, level, level);
            }
        }
    }
    return image;
}

} // namespace JpegEncoder
