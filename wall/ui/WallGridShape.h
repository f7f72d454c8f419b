#pragma once

#include <QRect>
#include <QString>
#include <vector>

// The arrangement of a wall page: a grid of columns x rows (1 to 8 each), or one of the eight layouts of
// the main window. Only numbers: the grid widget places its tiles where this says.
struct WallGridShape
{
    static constexpr int MaxSide = 8;
    static constexpr int MaxTiles = MaxSide * MaxSide;

    int columns = 2;
    int rows = 2;
    int layout = -1; // a Layouts::DisplayMode, or -1 for the grid

    static WallGridShape Grid(int columns, int rows);
    static WallGridShape Layout(int mode);

    bool isLayout() const { return layout >= 0; }
    int tileCount() const;
    // The menu's name of the shape: "4 x 4" or the layout's caption.
    QString name() const;
    // Where each tile goes inside `area`, in tile order.
    std::vector<QRect> place(const QRect& area) const;

    friend bool operator==(const WallGridShape&, const WallGridShape&) = default;
};
