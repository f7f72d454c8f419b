#pragma once

#include <QByteArray>

// The one JPEG encoder, libjpeg-turbo on RGB pixels: the unit's pictures, the viewer's snapshots, test
// pictures and benchmarks, which must come from the same library that decodes them. Every file starts
// with a JFIF APP0 segment directly behind the SOI marker, as the image records expect. Qt Core only, so
// that the unit links it without Qt Gui; JpegImage.h encodes a QImage.
namespace JpegEncoder {

// `rgb` holds width * height pixels of three bytes, row after row. Empty when libjpeg refuses the
// picture (the line goes to the debug log).
QByteArray EncodeRgb(const uchar* rgb, int width, int height, int quality);

} // namespace JpegEncoder
