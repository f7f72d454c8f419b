#pragma once

#include <QByteArray>
#include <QImage>

// Encodes a QImage as a baseline JPEG with libjpeg-turbo: the viewer's snapshots, and test pictures and
// benchmarks, where pictures must come from the same library that decodes them.
namespace JpegEncoder {

// Empty when the image is null or libjpeg refuses it (the reason goes to the debug log).
QByteArray Encode(const QImage& image, int quality = 80);

// A 720-wide camera-like test pattern: colour bars in the upper half, a gradient and a moving square in
// the lower half (the square's place follows `frame`, so consecutive pictures differ).
QImage TestPattern(int width, int height, int frame = 0);

} // namespace JpegEncoder
