#pragma once

#include <QIcon>

// The display toolbar's image list: a 16 x 16 glyph for each image index the toolbar uses
// (0 frame advance, 1 frame review, 2 rewind, 3 forward, 4 pause, 5 play, 11 full, 13 multi, 15 live).
namespace ToolbarGlyphs {

QIcon Icon(int imageIndex);

} // namespace ToolbarGlyphs
