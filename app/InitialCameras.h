#pragma once

#include <QtGlobal>
#include <array>

class TileCameras;

// The cameras a fresh session starts with: the first viewable camera in the full view, and every
// multi-camera layout filled with the viewable cameras in ascending order, from the first again when
// they run out (viewable 2, 5 and 7 give the quad 2, 5, 7, 2).
namespace InitialCameras {

inline constexpr int ModeCount = 8;
using ModeMasks = std::array<quint32, ModeCount>;

// Every layout's camera mask as a new connection starts: full 0x1, quad 0xF, five plus one and six 0x3F,
// nine 0x1FF, eight plus two 0x3FF, twelve plus one 0xFFF, sixteen 0xFFFF.
ModeMasks DefaultMasks();

// False (and nothing changed) when no camera is viewable. Otherwise fills the tables and sets the full
// view's mask; the multi-camera masks stay as they are until the unit's first status recomputes them.
// Cameras beyond `cameraCount` (at most 16) are not viewable, whatever the mask says.
bool Set(TileCameras& tables, ModeMasks& masks, quint32 viewableMask, int cameraCount);

} // namespace InitialCameras
