#pragma once

#include "wall/ui/WallGridShape.h"

#include <QWidget>
#include <vector>

class WallTile;

// The tiles of the page on screen, placed as the page's shape says. It owns all 64 tiles and shows as
// many as the shape has; tile signals come out with the tile's index.
class WallGrid : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    // The tile sizes changed (a resize or a new shape): Auto resolution follows them.
    void tilesPlaced();

public:
    explicit WallGrid(QWidget* parent = nullptr);

    void setShape(const WallGridShape& shape);
    const WallGridShape& shape() const { return m_shape; }
    int tileCount() const { return m_shape.tileCount(); }
    // Tile `index` (0-based) of the shape, or nullptr.
    WallTile* tile(int index) const;
    const std::vector<WallTile*>& allTiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    WallGridShape m_shape;
    std::vector<WallTile*> m_tiles; // children of this widget
};
