#pragma once

#include "video/DisplayMode.h"

#include <QString>
#include <optional>

// The arrangement of one wall page: a plain grid of columns x rows (1 x 1 up to 8 x 8), or one of the
// eight layouts of the main window, known in wall files by name ("quad", "twelve-plus-one", ...).
class WallGrid
{
public:
    static constexpr int MaxSide = 8;
    static constexpr int MaxTiles = MaxSide * MaxSide;

    // A 2 x 2 grid.
    WallGrid() = default;
    // Nothing when a side is outside 1..8.
    static std::optional<WallGrid> Columns(int columns, int rows);
    static WallGrid Layout(Layouts::DisplayMode mode);

    bool isLayout() const { return m_layout.has_value(); }
    // Meaningful for a plain grid only.
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // Meaningful for a layout only.
    Layouts::DisplayMode layout() const { return m_layout.value_or(Layouts::Full); }
    int tileCount() const;

    // The name a wall file gives a layout; nothing for a number outside the eight.
    static std::optional<QString> LayoutName(int mode);
    static std::optional<Layouts::DisplayMode> LayoutFromName(const QString& name);

    friend bool operator==(const WallGrid&, const WallGrid&) = default;

private:
    int m_columns = 2;
    int m_rows = 2;
    std::optional<Layouts::DisplayMode> m_layout;
};
