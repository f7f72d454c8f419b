#pragma once

// The eight tile layouts, numbered as settings, command lines and the layout tables number them. The
// display, the display thread and the session's layout rules all speak of layouts by these numbers.
namespace Layouts {

enum DisplayMode : int
{
    Full = 0,
    Quad = 1,
    FivePlusOne = 2,
    Six = 3,
    Nine = 4,
    EightPlusTwo = 5,
    TwelvePlusOne = 6,
    Sixteen = 7,
};

inline constexpr int DisplayModeCount = 8;

} // namespace Layouts
