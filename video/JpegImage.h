#pragma once

#include <QByteArray>
#include <QImage>

// The JPEG encoder (JpegEncoder.h) for a QImage, and the camera-like pictures of tests and benchmarks.
namespace JpegEncoder {

// Empty when the image is null or libjpeg refuses it (the reason goes to the debug log).
QByteArray Encode(const QImage& image, int quality = 80);

// A 720-wide camera-like test pattern: colour bars in the upper half, a gradient and a moving square in
// the lower half (the square's place follows `frame`, so consecutive pictures differ).
QImage TestPattern(int width, int height, int frame = 0);

} // namespace JpegEncoder
