/*
 * Describes a wall page's arrangement as plain values: either a columns x rows grid or one
 * main-window layout index, with layout -1 meaning the grid. `tileCount`, `name` and `place` each
 * branch on `isLayout`. `place` turns the shape into rectangles in tile order for the grid widget
 * to apply.
 */
#include "wall/ui/WallGridShape.h"

#include "video/DisplayMode.h"
#include "video/ui/TileGeometry.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Indexed by the layout number, so its order must follow the display modes. `QT_TRANSLATE_NOOP`
// only marks the captions; `name()` translates them.
const char* const LayoutNames[Layouts::DisplayModeCount] = {
    QT_TRANSLATE_NOOP("WallGridShape", "Full"),
    QT_TRANSLATE_NOOP("WallGridShape", "Quad"),
    QT_TRANSLATE_NOOP("WallGridShape", "Five Plus One"),
    QT_TRANSLATE_NOOP("WallGridShape", "Six"),
    QT_TRANSLATE_NOOP("WallGridShape", "Nine"),
    QT_TRANSLATE_NOOP("WallGridShape", "Eight Plus Two"),
    QT_TRANSLATE_NOOP("WallGridShape", "Twelve Plus One"),
    QT_TRANSLATE_NOOP("WallGridShape", "Sixteen"),
};

} // namespace

WallGridShape WallGridShape::Grid(int columns, int rows)
{
    WallGridShape shape;
    // Out-of-range sides are clamped, e.g. Grid(0, 12) gives a 1 x 8 grid.
    shape.columns = std::clamp(columns, 1, MaxSide);
    shape.rows = std::clamp(rows, 1, MaxSide);
    return shape;
}

WallGridShape WallGridShape::Layout(int mode)
{
    WallGridShape shape;
    // Clamping to 0 or more means `Layout` never returns a grid shape; for example, Layout(-5)
    // gives layout 0.
    shape.layout = std::clamp(mode, 0, Layouts::DisplayModeCount - 1);
    return shape;
}

int WallGridShape::tileCount() const
{
    // For a grid, this is the product, e.g. 3 x 4 gives 12 tiles.
    return isLayout() ? TileGeometry::TileCount(layout) : columns * rows;
}

QString WallGridShape::name() const
{
    if (isLayout())
        return QCoreApplication::translate("WallGridShape", LayoutNames[layout]);
    return QCoreApplication::translate("WallGridShape", "%1 x %2").arg(columns).arg(rows);
}

std::vector<QRect> WallGridShape::place(const QRect& area) const
{
    std::vector<QRect> rects;
    if (isLayout()) {
        // The main window's arrangement, stretched over the whole area: each tile with its two bars.
        const TileGeometry::VideoArea video =
            TileGeometry::FitVideoArea(area.width(), area.height() + TileGeometry::ToolbarHeight,
                                       TileGeometry::Reserve(layout), TileGeometry::PalPixelAspect, true, false);
        for (const TileGeometry::TilePlacement& tile : TileGeometry::ArrangeTiles(layout, video)) {
            // Each rectangle spans from the top of the tile's title bar to the bottom of its
            // status bar, so the tile widget holds both bars.
            const QRect whole(tile.left, tile.titleTop, tile.width,
                              tile.statusTop + TileGeometry::BarHeight - tile.titleTop);
            // The arrangement's positions are offset by the area's corner to land inside it.
            rects.push_back(whole.translated(area.topLeft()));
        }
        return rects;
    }
    // Row-major order: tile index is r * columns + c.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Edges come from one shared formula, so neighbours meet exactly. For example, width
            // 100 and 3 columns give edges 0, 33, 66, 100 and widths 33, 33, 34; the last column
            // reaches the right edge.
            const int left = area.left() + area.width() * c / columns;
            const int right = area.left() + area.width() * (c + 1) / columns;
            const int top = area.top() + area.height() * r / rows;
            const int bottom = area.top() + area.height() * (r + 1) / rows;
            rects.emplace_back(left, top, right - left, bottom - top);
        }
    }
    return rects;
}
