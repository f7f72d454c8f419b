#pragma once

#include <QSize>
#include <array>

// What the display thread needs of the tile layout, copied under its lock by the GUI thread whenever the
// layout, the tile cameras or the tile sizes change. The display thread never reads GUI state directly.
struct TileLayoutSnapshot
{
    static constexpr int MaxTiles = 16;

    int displayMode = 0; // a Layouts::DisplayMode, full .. sixteen
    int tileCount = 1;
    std::array<int, MaxTiles> tileCameras{}; // camera 1..16 shown in each tile, 0 = none
    std::array<QSize, MaxTiles> tileSizes{}; // on-screen size of each tile's picture area
    // A digitally zoomed tile's decode size (its on-screen size enlarged by the zoom), empty when not
    // zoomed: its pictures are decoded at the scale that size needs and kept at that scale, for the tile
    // to show the zoomed part sharp.
    std::array<QSize, MaxTiles> zoomedSizes{};
};
