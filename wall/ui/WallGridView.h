#pragma once

#include "wall/WallGrid.h"

#include <QWidget>
#include <vector>

class WallTileView;

// The tiles of the page on screen, placed as the page's grid says. It owns all 64 tiles and shows as
// many as the grid has.
class WallGridView : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    // The tile sizes changed (a resize or a new grid): Auto resolution follows them.
    void tilesPlaced();

public:
    explicit WallGridView(QWidget* parent = nullptr);

    void setGrid(const WallGrid& grid);
    const WallGrid& grid() const { return m_grid; }
    int tileCount() const { return m_grid.tileCount(); }
    // Tile `index` (0-based) of the grid, or nullptr.
    WallTileView* tile(int index) const;
    const std::vector<WallTileView*>& allTiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    WallGrid m_grid;
    std::vector<WallTileView*> m_tiles; // children of this widget
};
