#include "export/container/PictureGeometry.h"

#include "video/PixelShape.h"

#include <numeric>

namespace PictureGeometry {

namespace {

// More segments than any real JPEG has before its scan: the walk stops there.
constexpr int MaxSegments = 512;

int At(QByteArrayView bytes, qsizetype pos)
{
    return int(uchar(bytes[pos]));
}

int BigEndian16(QByteArrayView bytes, qsizetype pos)
{
    return (At(bytes, pos) << 8) | At(bytes, pos + 1);
}

bool IsFrameHeader(int marker)
{
    // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

std::optional<QSize> FrameSize(QByteArrayView jpeg)
{
    if (jpeg.size() < 4 || At(jpeg, 0) != 0xFF || At(jpeg, 1) != 0xD8)
        return std::nullopt;
    qsizetype pos = 2;
    for (int segment = 0; segment < MaxSegments; ++segment) {
        // Fill bytes (0xFF) may stand before a marker.
        while (pos < jpeg.size() && At(jpeg, pos) == 0xFF && pos + 1 < jpeg.size() && At(jpeg, pos + 1) == 0xFF)
            ++pos;
        if (pos + 4 > jpeg.size() || At(jpeg, pos) != 0xFF)
            return std::nullopt;
        const int marker = At(jpeg, pos + 1);
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // the scan (or the end) before any frame header
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2; // markers without a length
            continue;
        }
        const int length = BigEndian16(jpeg, pos + 2);
        if (length < 2 || pos + 2 + length > jpeg.size())
            return std::nullopt;
        if (IsFrameHeader(marker)) {
            if (length < 7)
                return std::nullopt;
            const int height = BigEndian16(jpeg, pos + 5);
            const int width = BigEndian16(jpeg, pos + 7);
            if (width <= 0 || height <= 0)
                return std::nullopt;
            return QSize(width, height);
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

Ratio SampleAspect(QSize picture)
{
    if (picture.isEmpty())
        return {1, 1};
    const bool field = PixelShape::IsField(picture);
    const int frameLines = field ? 2 * picture.height() : picture.height();
    // NTSC frames have 480 lines (240, 120 for smaller pictures); PAL 576 (288, 144). Neither: PAL's shape.
    const bool ntsc = frameLines % 120 == 0 && frameLines % 144 != 0;
    Ratio ratio = ntsc ? Ratio{10, 11} : Ratio{59, 54};
    if (field)
        ratio.den *= 2;
    const int divisor = std::gcd(ratio.num, ratio.den);
    return {ratio.num / divisor, ratio.den / divisor};
}

} // namespace PictureGeometry
