#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The framed picture that snapshots and AVI frames share: a black bitmap with the camera picture, in its
// true shape, between a 50-pixel band above (the tile's caption) and one below (its status text), texts
// white, bold, 18 points, centred.
namespace SnapshotFramer {

inline constexpr int BandHeight = 50;
inline constexpr int TextPoints = 18;

// The picture area: the picture in the shape it is seen in, from its own size and the unit's pixel aspect
// (width of a pixel over its height). A field, a picture more than twice as wide as high in that shape
// (704 x 288, 352 x 144), has every other line of its frame and is doubled in height; a full frame
// (704 x 576, 352 x 288) is not. The aspect only ever adds pixels (wide pixels widen the area, narrow ones
// heighten it), so no line or column of the picture is lost.
QSize PictureArea(QSize picture, double pixelAspect);
// The framed size: the picture area's width, and its height plus both bands.
QSize FramedSize(QSize picture, double pixelAspect);

// The framed picture (24 bits per pixel); null for a null picture.
QImage Frame(const QImage& picture, double pixelAspect, const QString& caption, const QString& status);

} // namespace SnapshotFramer
