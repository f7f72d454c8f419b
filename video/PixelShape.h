#pragma once

// The pixel aspect of a unit's pictures for each video standard: what the connect reply's standard
// decides and what the tile arrangement fits pictures to.
namespace PixelAspect {

inline constexpr double Pal = 59.0 / 54.0;
inline constexpr double Ntsc = 10.0 / 11.0;

} // namespace PixelAspect
