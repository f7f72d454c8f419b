/*
 * Stores each layout's tile cameras in one flat array, with every layout's tiles in one run in
 * mode order. Every lookup first checks the tile against TileGeometry::TileCount, so a mode
 * outside 0..7 (0 tiles) is rejected, then indexes through offset.
 */
#include "video/ui/TileCameras.h"

#include "video/ui/TileGeometry.h"

TileCameras::TileCameras()
{
    reset();
}

// A layout's run starts after the tiles of all lower modes: offset(2) is 1 + 4 = 5, so
// Five-plus-one tile 1 is entry 5.
int TileCameras::offset(int mode)
{
    int start = 0;
    for (int m = 0; m < mode; ++m)
        start += TileGeometry::TileCount(m);
    return start;
}

void TileCameras::reset()
{
    for (int mode = 0; mode < TileGeometry::ModeCount; ++mode) {
        const int start = offset(mode);
        for (int t = 0; t < TileGeometry::TileCount(mode); ++t)
            m_cameras[size_t(start + t)] = t + 1;
    }
}

int TileCameras::camera(int mode, int tile) const
{
    if (tile < 1 || tile > TileGeometry::TileCount(mode))
        return 0;
    return m_cameras[size_t(offset(mode) + tile - 1)];
}

void TileCameras::setCamera(int mode, int tile, int camera)
{
    if (tile < 1 || tile > TileGeometry::TileCount(mode))
        return;
    m_cameras[size_t(offset(mode) + tile - 1)] = (camera >= 1 && camera <= 16) ? camera : 1;
}

std::array<int, 16> TileCameras::cameras(int mode) const
{
    std::array<int, 16> out{};
    for (int t = 1; t <= TileGeometry::TileCount(mode); ++t)
        out[size_t(t - 1)] = camera(mode, t);
    return out;
}

quint32 TileCameras::mask(int mode) const
{
    quint32 m = 0;
    // A camera shown in several tiles sets one bit; the 0 entries past the layout's tiles set
    // none.
    for (int c : cameras(mode))
        if (c >= 1 && c <= 16)
            m |= 1u << (c - 1);
    return m;
}
