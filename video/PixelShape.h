#pragma once

#include <QRect>
#include <QSize>
#include <cmath>

// The pixel aspect of a unit's pictures for each video standard: what the connect reply's standard
// decides and what the tile arrangement fits pictures to.
namespace PixelAspect {

inline constexpr double Pal = 59.0 / 54.0;
inline constexpr double Ntsc = 10.0 / 11.0;

} // namespace PixelAspect

// The shape a picture has on screen. A unit's pixels are not square (the standard's pixel aspect), and a
// single field (704 x 288, 704 x 240) carries every other line of a frame, so it is shown twice as high as
// it has lines; a full frame (704 x 576) and a quarter picture (352 x 288) keep their lines.
namespace PixelShape {

// A field is more than twice as wide as it is high (704 x 288, 352 x 144, 704 x 240); no frame or
// quarter picture is, and a picture of exactly 2 : 1 is taken as a frame.
inline bool IsField(QSize picture)
{
    return picture.height() > 0 && picture.width() > 2 * picture.height();
}

// Width over height of the picture as it must be seen; 0 for an empty picture or a nonsense aspect.
inline double DisplayAspect(QSize picture, double pixelAspect)
{
    if (picture.isEmpty() || !(pixelAspect > 0.0))
        return 0.0;
    const double lines = IsField(picture) ? 2.0 * picture.height() : double(picture.height());
    return double(picture.width()) * pixelAspect / lines;
}

// The largest rectangle of width/height `aspect` centred in `target` (the bars left over stay outside it).
// An aspect of 0 or less keeps the whole target.
inline QRect FitCentred(const QRect& target, double aspect)
{
    if (!(aspect > 0.0) || target.isEmpty())
        return target;
    int width = target.width();
    int height = int(std::lround(width / aspect));
    if (height > target.height()) {
        height = target.height();
        width = int(std::lround(height * aspect));
    }
    width = qBound(1, width, target.width());
    height = qBound(1, height, target.height());
    return {target.x() + (target.width() - width) / 2, target.y() + (target.height() - height) / 2, width, height};
}

} // namespace PixelShape
