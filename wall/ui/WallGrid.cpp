/*
 * Builds the camera wall's tile widgets once and repositions them whenever the shape or the widget
 * size changes. The constructor creates one hidden `WallTile` per `WallGridShape::MaxTiles` slot.
 * `setShape` and `resizeEvent` both go through `placeTiles`. `placeTiles` asks the shape for
 * rectangles, shows and moves that many tiles, hides the rest, chains the tab order and emits
 * `tilesPlaced`.
 */
#include "wall/ui/WallGrid.h"

#include "wall/ui/WallTile.h"

#include <QResizeEvent>

WallGrid::WallGrid(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(tr("Camera tiles"));
    // Tiles are made here only; later shape changes just show or hide them, so tile pointers stay
    // valid for the widget's life.
    for (int i = 0; i < WallGridShape::MaxTiles; ++i) {
        auto* tile = new WallTile(i, this);
        tile->hide();
        m_tiles.push_back(tile);
    }
    // Applies the default shape at once. No one can be connected yet, so this first `tilesPlaced`
    // reaches no receiver.
    placeTiles();
}

void WallGrid::setShape(const WallGridShape& shape)
{
    m_shape = shape;
    placeTiles();
}

WallTile* WallGrid::tile(int index) const
{
    // Bounded by the shape's count, not the vector size, so hidden tiles past the shape give
    // nullptr.
    if (index < 0 || index >= tileCount())
        return nullptr;
    return m_tiles[size_t(index)];
}

void WallGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void WallGrid::placeTiles()
{
    const std::vector<QRect> rects = m_shape.place(rect());
    // Rectangles beyond the tile vector are ignored, and tiles beyond the rectangles are hidden.
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        WallTile* tile = m_tiles[i];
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
