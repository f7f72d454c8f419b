/*
 * Turns a panel size into tile rectangles for the eight layouts. A constant table gives each mode
 * its tile count, reserve and grid divisor. The Fit functions size and centre a picture area,
 * which WidenForCaptions may widen. ArrangeTiles cuts an area into k by k cells of w x h, placing
 * each tile's title bar, picture and status bar, with hand-placed larger tiles in Five-plus-one,
 * Eight-plus-two and Twelve-plus-one.
 */
#include "video/ui/TileGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TileGeometry {

namespace {

// Indexed by mode: divisor k is the number of columns and rows of equal cells that ArrangeTiles
// cuts the area into.
struct ModeInfo
{
    int tiles;
    int reserve;
    int divisor;
};

constexpr std::array<ModeInfo, ModeCount> Modes{{
    {1, 35, 1},   // Full
    {4, 70, 2},   // Quad
    {6, 106, 3},  // FivePlusOne
    {6, 106, 3},  // Six
    {9, 106, 3},  // Nine
    {10, 140, 4}, // EightPlusTwo
    {13, 140, 4}, // TwelvePlusOne
    {16, 140, 4}, // Sixteen
}};

// Modes outside the table read as 0 tiles, 0 reserve and divisor 1, so the divisions by Divisor
// stay defined.
bool validMode(int mode)
{
    return mode >= 0 && mode < ModeCount;
}

// Title bar 17 + 1 pixel + status bar 17.
constexpr int RowGap = 35;

// Rows are h + RowGap apart, and a picture starts a pixel below its title bar: for y0 10, h 200
// and row 1, titleTop is 245, pictureTop 263 and statusTop 463.
TilePlacement gridTile(int tile, int column, int row, const VideoArea& a, int w, int h)
{
    TilePlacement p;
    p.tile = tile;
    p.left = a.x0 + column * w;
    p.width = w;
    p.titleTop = a.y0 + row * (h + RowGap);
    p.pictureTop = p.titleTop + BarHeight + 1;
    p.pictureHeight = h;
    p.statusTop = p.pictureTop + p.pictureHeight;
    return p;
}

void fivePlusOne(std::vector<TilePlacement>& out, const VideoArea& a, int w, int h)
{
    // This layout packs its rows one pixel tighter than the grid.
    const int pitch = h + 34;
    auto tileAt = [&](int tile, int column, int row) {
        TilePlacement p;
        p.tile = tile;
        p.left = a.x0 + column * w;
        p.width = w;
        p.titleTop = a.y0 + row * pitch;
        p.pictureTop = p.titleTop + BarHeight;
        p.pictureHeight = h;
        p.statusTop = p.pictureTop + h;
        return p;
    };
    // Tile 1 covers columns 0 and 1 of rows 1 and 2; its picture starts under its own title bar
    // and is stretched by 34 pixels over the gap between those rows.
    TilePlacement big;
    big.tile = 1;
    big.left = a.x0;
    big.width = (2 * a.width) / 3;
    big.titleTop = a.y0 + h + 34;
    big.pictureTop = a.y0 + h + 51;
    big.pictureHeight = ((2 * a.height) / 3) + 34;
    // The large tile's status bar lines up with tile 6's rather than following its own picture.
    big.statusTop = a.y0 + 3 * h + 85;
    out.push_back(big);
    out.push_back(tileAt(2, 0, 0));
    out.push_back(tileAt(3, 1, 0));
    out.push_back(tileAt(4, 2, 0));
    out.push_back(tileAt(5, 2, 1));
    out.push_back(tileAt(6, 2, 2));
}

} // namespace

int TileCount(int mode)
{
    return validMode(mode) ? Modes[size_t(mode)].tiles : 0;
}
int Reserve(int mode)
{
    return validMode(mode) ? Modes[size_t(mode)].reserve : 0;
}
int Divisor(int mode)
{
    return validMode(mode) ? Modes[size_t(mode)].divisor : 1;
}

VideoArea FitVideoArea(int panelWidth, int panelHeight, int reserve, double pixelAspect, bool fullScreen,
                       bool maintainAspectRatio)
{
    // The exact comparison is deliberate: only the stored PAL factor selects the 512-line frame.
    const int fieldHeight = pixelAspect == PalPixelAspect ? 256 : 224;
    VideoArea a;
    // Full-screen stretch fills the panel less the bars and the toolbar, whatever the picture
    // shape.
    if (fullScreen && !maintainAspectRatio) {
        a.width = panelWidth;
        a.height = panelHeight - reserve - ToolbarHeight;
        return a;
    }
    // Otherwise the area takes the panel width and a two-field height scaled alike, or, if that is
    // too tall, the free height and a matching width. With pixelAspect 1.0, a 1440-wide panel and
    // 600 free: 896 is too tall, so 600 high, trunc(720 x 600/448) = 964 wide, x0 238.
    const float g = float(double(FrameWidth) * pixelAspect);
    a.width = panelWidth;
    const float s = float(double(panelWidth) / double(g));
    a.height = int(std::trunc(2.0 * fieldHeight * double(s)));
    if (panelHeight - reserve < a.height) {
        a.height = panelHeight - reserve;
        const float s2 = float(double(a.height) / (2.0 * fieldHeight));
        a.width = int(std::trunc(double(g) * double(s2)));
    }
    a.x0 = (panelWidth - a.width) / 2;
    a.y0 = (panelHeight - reserve - a.height) / 2;
    return a;
}

double FrameAspect(double pixelAspect)
{
    return PixelShape::DisplayAspect(QSize(704, pixelAspect == PalPixelAspect ? 576 : 480), pixelAspect);
}

VideoArea FitPictureShapedArea(int panelWidth, int panelHeight, int reserve, double pictureAspect)
{
    VideoArea a;
    // Panel 1000 x 700, reserve 100, aspect 1.5: height 667 exceeds 600, so the area is 900 x 600
    // at x0 50, y0 0.
    const int room = panelHeight - reserve;
    if (!(pictureAspect > 0.0) || panelWidth <= 0 || room <= 0)
        return a;
    a.width = panelWidth;
    a.height = int(std::lround(panelWidth / pictureAspect));
    if (a.height > room) {
        a.height = room;
        a.width = std::min(panelWidth, int(std::lround(room * pictureAspect)));
    }
    a.x0 = (panelWidth - a.width) / 2;
    a.y0 = (room - a.height) / 2;
    return a;
}

VideoArea WidenForCaptions(const VideoArea& area, int panelWidth, int mode, int leastTileWidth)
{
    const int k = Divisor(mode);
    // Sixteen at width 300 with leastTileWidth 100: 75-wide tiles are too narrow, so the width
    // becomes 400 and x0 300 in a 1000 panel; the height stays.
    if (area.width <= 0 || area.width / k >= leastTileWidth)
        return area;
    VideoArea wider = area;
    wider.width = std::max(area.width, std::min(panelWidth, leastTileWidth * k));
    wider.x0 = (panelWidth - wider.width) / 2;
    return wider;
}

std::vector<TilePlacement> ArrangeTiles(int mode, const VideoArea& a)
{
    std::vector<TilePlacement> out;
    if (!validMode(mode))
        return out;
    const int k = Divisor(mode);
    // Integer division leaves up to k - 1 pixels unused at the right and bottom.
    const int w = a.width / k;
    const int h = a.height / k;
    out.reserve(size_t(TileCount(mode)));
    switch (mode) {
    case 0:
        out.push_back(gridTile(1, 0, 0, a, a.width, a.height));
        break;
    case 2:
        fivePlusOne(out, a, w, h);
        break;
    case 5: {
        for (int t = 1; t <= 8; ++t)
            out.push_back(gridTile(t, (t - 1) % 4, (t - 1) / 4, a, w, h));
        // Tiles 9 and 10 are half the width on the third row, their pictures a.height / 2 high
        // over what would be rows 2 and 3.
        for (int t = 9; t <= 10; ++t) {
            TilePlacement p;
            p.tile = t;
            p.width = a.width / 2;
            p.left = a.x0 + (t - 9) * p.width;
            p.titleTop = a.y0 + 2 * h + 2 * RowGap;
            p.pictureTop = p.titleTop + BarHeight + 1;
            p.pictureHeight = a.height / 2;
            p.statusTop = p.pictureTop + p.pictureHeight;
            out.push_back(p);
        }
        break;
    }
    case 6: {
        // The twelve border cells of a 4 x 4 grid, row by row; tile 13 takes the central 2 x 2
        // block.
        static constexpr std::array<std::array<int, 2>, 12> Ring{
            {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {3, 1}, {0, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}};
        for (int t = 1; t <= 12; ++t)
            out.push_back(gridTile(t, Ring[size_t(t - 1)][0], Ring[size_t(t - 1)][1], a, w, h));
        TilePlacement centre;
        centre.tile = 13;
        centre.left = a.x0 + w;
        centre.width = a.width / 2;
        centre.titleTop = a.y0 + h + RowGap;
        centre.pictureTop = a.y0 + h + 53;
        centre.pictureHeight = (a.height / 2) + 34;
        centre.statusTop = centre.pictureTop + centre.pictureHeight;
        out.push_back(centre);
        break;
    }
    default: {
        // Quad, Six, Nine and Sixteen are plain grids of k columns.
        const int tiles = TileCount(mode);
        // Six fills only the first two rows of its 3 x 3 grid.
        for (int t = 1; t <= tiles; ++t)
            out.push_back(gridTile(t, (t - 1) % k, (t - 1) / k, a, w, h));
        break;
    }
    }
    return out;
}

} // namespace TileGeometry
