#pragma once

#include <QtGlobal>
#include <array>

// Which camera each tile of each layout shows: one entry for the full view and one per tile of the seven
// multi-camera layouts (65 in all). The session controller drives it; the display reads it to tell the
// display thread where each camera's pictures go.
class TileCameras
{
public:
    static constexpr int TotalEntries = 65;

    TileCameras();

    // Every tile n shows camera n again (the full view shows camera 1).
    void reset();

    // Camera of a tile (1-based) of a layout; 0 for a mode or tile outside the layout.
    int camera(int mode, int tile) const;
    // A camera outside 1..16 becomes 1; a mode or tile outside the layout is ignored.
    void setCamera(int mode, int tile, int camera);

    // Cameras of every tile of a layout, tile 1 first; entries past the layout's tiles are 0.
    std::array<int, 16> cameras(int mode) const;
    // The set of cameras a layout shows: bit c-1 for camera c.
    quint32 mask(int mode) const;

private:
    static int offset(int mode);

    std::array<int, TotalEntries> m_cameras{};
};
