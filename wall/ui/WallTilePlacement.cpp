#include "wall/ui/WallTilePlacement.h"

#include "video/DisplayMode.h"
#include "video/LayoutName.h"
#include "video/ui/TileGeometry.h"

#include <QCoreApplication>

namespace WallTilePlacement {

QString Name(const WallGrid& grid)
{
    if (grid.isLayout())
        return Layouts::Name(int(grid.layout()));
    return QCoreApplication::translate("WallTilePlacement", "%1 x %2").arg(grid.columns()).arg(grid.rows());
}

std::vector<QRect> Place(const WallGrid& grid, const QRect& area)
{
    std::vector<QRect> rects;
    if (grid.isLayout()) {
        // The main window's arrangement stretched over the whole area, each tile with its two bars; the
        // toolbar strip that arrangement keeps free is given back.
        const int mode = int(grid.layout());
        const TileGeometry::VideoArea video =
            TileGeometry::FitVideoArea(area.width(), area.height() + TileGeometry::ToolbarHeight,
                                       TileGeometry::Reserve(mode), TileGeometry::PalPixelAspect, true, false);
        for (const TileGeometry::TilePlacement& tile : TileGeometry::ArrangeTiles(mode, video)) {
            const QRect whole(tile.left, tile.titleTop, tile.width,
                              tile.statusTop + TileGeometry::BarHeight - tile.titleTop);
            rects.push_back(whole.translated(area.topLeft()));
        }
        // The large tiles' sizes are rounded apart from the grid's (2W div 3 against 2 x (W div 3)): a pixel
        // or two of overlap is given to the neighbour, so that no tile covers another.
        for (QRect& tile : rects)
            for (const QRect& other : rects)
                if (&tile != &other && tile.intersects(other)) {
                    if (other.left() > tile.left())
                        tile.setRight(other.left() - 1);
                    else if (other.top() > tile.top())
                        tile.setBottom(other.top() - 1);
                }
        return rects;
    }
    const int columns = grid.columns();
    const int rows = grid.rows();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int left = area.left() + area.width() * c / columns;
            const int right = area.left() + area.width() * (c + 1) / columns;
            const int top = area.top() + area.height() * r / rows;
            const int bottom = area.top() + area.height() * (r + 1) / rows;
            rects.emplace_back(left, top, right - left, bottom - top);
        }
    }
    return rects;
}

} // namespace WallTilePlacement
