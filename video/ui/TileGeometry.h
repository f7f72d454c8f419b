#pragma once

#include "video/PixelShape.h"

#include <QRect>
#include <vector>

// The arithmetic of the tile arrangement, kept apart from the widgets so that it can be checked by
// numbers alone. Everything is on 32-bit integers with the single-precision roundings the layout has
// always used; tile sizes must come out pixel for pixel the same on every platform.
namespace TileGeometry {

inline constexpr int FrameWidth = 720;
inline constexpr int ToolbarHeight = 24;
inline constexpr int BarHeight = 17;
inline constexpr int ModeCount = 8;
inline constexpr double PalPixelAspect = PixelAspect::Pal;
inline constexpr double NtscPixelAspect = PixelAspect::Ntsc;

struct VideoArea
{
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0; // picture height budget, title and status bars not included
    bool operator==(const VideoArea&) const = default;
};

// Where one tile's three controls go: all share left and width; title and status bars are BarHeight high.
struct TilePlacement
{
    int tile = 0; // 1..16
    int left = 0;
    int width = 0;
    int titleTop = 0;
    int pictureTop = 0;
    int pictureHeight = 0;
    int statusTop = 0;
    bool operator==(const TilePlacement&) const = default;

    QRect titleRect() const { return {left, titleTop, width, BarHeight}; }
    QRect pictureRect() const { return {left, pictureTop, width, pictureHeight}; }
    QRect statusRect() const { return {left, statusTop, width, BarHeight}; }
};

// Tiles shown in a layout (0 for a mode outside 0..7).
int TileCount(int mode);
// Height kept free for title and status bars by a layout, and its grid divisor.
int Reserve(int mode);
int Divisor(int mode);

// The tile area inside a panel of panelWidth x panelHeight for a layout that reserves `reserve` pixels.
VideoArea FitVideoArea(int panelWidth, int panelHeight, int reserve, double pixelAspect, bool fullScreen,
                       bool maintainAspectRatio);

// The shape on screen of a unit's full frame (704 x 576 for PAL, 704 x 480 for NTSC): the fields and
// quarter pictures of the same standard share it.
double FrameAspect(double pixelAspect);

// The tile area in the pictures' own shape: every tile of an arrangement is as wide for its height as
// `pictureAspect` (a picture's width over height on screen), so a picture fills its tile without bars and
// what the panel has to spare lies round the area, which is centred. The arrangement of tiles stays
// that of the layout. A pictureAspect of 0 or less gives an empty area.
VideoArea FitPictureShapedArea(int panelWidth, int panelHeight, int reserve, double pictureAspect);

// An area whose narrowest tiles (the area's width over the layout's divisor) would be narrower than
// leastTileWidth is widened to give them that width, within the panel and centred: a tile's captions
// stay whole, and its picture keeps its shape with bars beside it.
VideoArea WidenForCaptions(const VideoArea& area, int panelWidth, int mode, int leastTileWidth);

// The placement of every tile of a layout, in tile order; empty for a mode outside 0..7.
std::vector<TilePlacement> ArrangeTiles(int mode, const VideoArea& area);

} // namespace TileGeometry
