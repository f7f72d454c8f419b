#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The framed picture that snapshots and AVI frames share: a black bitmap with the camera picture stretched
// between a 50-pixel band above (the tile's caption) and one below (its status text), texts white, bold,
// 18 points, centred. Only the height of the picture area differs between the two.
namespace SnapshotFramer {

inline constexpr int BandHeight = 50;
inline constexpr int TextPoints = 18;

// Snapshot: the picture's height times 4 when it is at most 128 pixels high, else times 2.
int SnapshotPictureHeight(QSize picture);
// AVI frame: the picture's height when it is less than 321 pixels wide, else times 2.
int AviPictureHeight(QSize picture);
QSize SnapshotSize(QSize picture);
QSize AviFrameSize(QSize picture);

// The framed picture (24 bits per pixel) with a picture area `pictureHeight` high; null for a null picture.
QImage Frame(const QImage& picture, int pictureHeight, const QString& caption, const QString& status);
inline QImage FrameSnapshot(const QImage& picture, const QString& caption, const QString& status)
{
    return Frame(picture, SnapshotPictureHeight(picture.size()), caption, status);
}
inline QImage FrameAvi(const QImage& picture, const QString& caption, const QString& status)
{
    return Frame(picture, AviPictureHeight(picture.size()), caption, status);
}

} // namespace SnapshotFramer
