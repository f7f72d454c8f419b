/*
 * Describes a page's grid as either one of the fixed camera layouts, kept as its mode, or a free
 * grid of columns by rows. tileCount asks CameraLayout for a layout's count and multiplies columns
 * by rows otherwise. The names table turns modes into the words saved in wall files and back.
 */
#include "wall/WallGrid.h"

#include "layouts/CameraLayout.h"

#include <array>

namespace {

// Indexed by the layout's number.
constexpr std::array<const char*, Layouts::DisplayModeCount> LayoutNames{
    "full", "quad", "five-plus-one", "six", "nine", "eight-plus-two", "twelve-plus-one", "sixteen"};

} // namespace

// Columns(4, 3) gives 12 tiles; Columns(0, 3), or any side above MaxSide, gives nothing.
std::optional<WallGrid> WallGrid::Columns(int columns, int rows)
{
    if (columns < 1 || columns > MaxSide || rows < 1 || rows > MaxSide)
        return std::nullopt;
    WallGrid grid;
    grid.m_columns = columns;
    grid.m_rows = rows;
    return grid;
}

WallGrid WallGrid::Layout(Layouts::DisplayMode mode)
{
    WallGrid grid;
    grid.m_layout = mode;
    return grid;
}

int WallGrid::tileCount() const
{
    return m_layout ? CameraLayout::TileCount(*m_layout) : m_columns * m_rows;
}

std::optional<QString> WallGrid::LayoutName(int mode)
{
    // The int parameter lets numbers outside the table come back as nothing, so the table is never
    // read past its end.
    if (mode < 0 || mode >= Layouts::DisplayModeCount)
        return std::nullopt;
    return QLatin1String(LayoutNames[size_t(mode)]);
}

std::optional<Layouts::DisplayMode> WallGrid::LayoutFromName(const QString& name)
{
    // The match is exact and case-sensitive, so "Quad" is not a layout.
    for (int mode = 0; mode < Layouts::DisplayModeCount; ++mode)
        if (name == QLatin1String(LayoutNames[size_t(mode)]))
            return Layouts::DisplayMode(mode);
    return std::nullopt;
}
