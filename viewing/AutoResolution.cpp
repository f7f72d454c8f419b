/*
 * Chooses a live resolution for a layout. PictureSize gives each resolution's picture size for the
 * video standard, and For tries Lo and then Med against the largest tile, falling back to Hi.
 */
#include "viewing/AutoResolution.h"

namespace AutoResolution {

QSize PictureSize(int resolution, bool ntsc)
{
    const int lines = ntsc ? 480 : 576;
    switch (resolution) {
    case Lo:
        return {352, lines / 2};
    case Med:
        return {704, lines / 2};
    default:
        return {704, lines};
    }
}

int For(const std::vector<QSize>& tiles, bool ntsc)
{
    QSize largest(0, 0);
    // Width and height are maximised separately, so tiles of 400x200 and 300x300 count as 400x300.
    for (const QSize& tile : tiles)
        if (!tile.isEmpty())
            largest = largest.expandedTo(tile);
    if (largest.isEmpty())
        return Hi;
    for (const int resolution : {Lo, Med}) {
        const QSize picture = PictureSize(resolution, ntsc);
        if (picture.width() >= largest.width() && picture.height() >= largest.height())
            return resolution;
    }
    return Hi;
}

} // namespace AutoResolution
