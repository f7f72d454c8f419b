#pragma once

#include <QByteArray>

// Encodes RGB pixels to a JPEG file with libjpeg (a JFIF APP0 segment directly behind the SOI marker, as
// the image records expect). Returns an empty array when the library reports an error.
namespace JpegEncoder {

QByteArray EncodeRgb(const uchar* rgb, int width, int height, int quality);

} // namespace JpegEncoder
