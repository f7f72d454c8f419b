/*
 * Creates the wall's tile views once and repositions them whenever the `WallGrid` or the widget
 * size changes. The constructor makes one hidden `WallTileView` per `WallGrid::MaxTiles`.
 * `setGrid` and `resizeEvent` both call `placeTiles`. `placeTiles` takes rectangles from
 * `WallTilePlacement::Place`, shows that many tiles, hides the rest, chains the tab order and
 * emits `tilesPlaced`.
 */
#include "wall/ui/WallGridView.h"

#include "wall/ui/WallTilePlacement.h"
#include "wall/ui/WallTileView.h"

#include <QResizeEvent>

WallGridView::WallGridView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(tr("Camera tiles"));
    for (int i = 0; i < WallGrid::MaxTiles; ++i) {
        auto* tile = new WallTileView(i, this);
        tile->hide();
        m_tiles.push_back(tile);
    }
    // Applies the default grid at once; no receiver can be connected to this first signal.
    placeTiles();
}

void WallGridView::setGrid(const WallGrid& grid)
{
    m_grid = grid;
    placeTiles();
}

WallTileView* WallGridView::tile(int index) const
{
    // Checked against the grid's count, so hidden tiles are never handed out.
    if (index < 0 || index >= tileCount())
        return nullptr;
    return m_tiles[size_t(index)];
}

void WallGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void WallGridView::placeTiles()
{
    // Tiles past the returned rectangles are hidden; rectangles past the tile vector are dropped.
    const std::vector<QRect> rects = WallTilePlacement::Place(m_grid, rect());
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        WallTileView* tile = m_tiles[i];
        if (i < rects.size()) {
            tile->setGeometry(rects[i]);
            tile->show();
        } else {
            tile->hide();
        }
    }
    // Tab goes through the tiles in their order.
    for (size_t i = 1; i < rects.size() && i < m_tiles.size(); ++i)
        setTabOrder(m_tiles[i - 1], m_tiles[i]);
    Q_EMIT tilesPlaced();
}
