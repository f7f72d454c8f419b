#pragma once

#include <QByteArrayView>
#include <QSize>
#include <optional>

// What a container must know of a unit's JPEG picture to show it at its true shape: its size, read from the
// frame header (SOF), and the shape of its pixels.
namespace PictureGeometry {

struct Ratio
{
    int num = 1;
    int den = 1;
    friend bool operator==(const Ratio&, const Ratio&) = default;
};

// Width and height from the first frame header before the scan; nothing when the bytes are not a JPEG or
// a segment length runs past them. Every length is checked against the bytes.
std::optional<QSize> FrameSize(QByteArrayView jpeg);

// The sample (pixel) aspect that makes the picture look as it does on a monitor: the standard's pixel
// aspect (PAL 59/54, NTSC 10/11, told apart by the lines of a frame), halved for a single field (a picture
// more than twice as wide as high), whose lines each stand for two. In lowest terms.
Ratio SampleAspect(QSize picture);

} // namespace PictureGeometry
