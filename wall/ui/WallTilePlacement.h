#pragma once

#include "wall/WallGrid.h"

#include <QRect>
#include <QString>
#include <vector>

// Where the tiles of a wall page go: a plain grid shares the area evenly, a layout is arranged as the main
// window arranges it (stretched over the area). Only numbers, so that it is checked without widgets.
namespace WallTilePlacement {

// Each tile's rectangle inside `area`, in tile order.
std::vector<QRect> Place(const WallGrid& grid, const QRect& area);
// The menu's name of a grid: "4 x 4", or the layout's caption.
QString Name(const WallGrid& grid);

} // namespace WallTilePlacement
