#pragma once

class PictureCanvas;

// The moving element of the synthetic pictures: a disc crossing a dark band near the bottom, one step per
// pool picture, with a progress bar under it. The disc is round as a viewer shows the picture: its columns
// are scaled by the standard's pixel aspect, and a field carries only half of its lines.
namespace MovingMarker {

// sx and sy are the picture's text scales (columns and lines per font pixel); ntsc picks the pixel aspect.
void Draw(PictureCanvas& canvas, int sx, int sy, int frame, int poolFrames, bool ntsc);

} // namespace MovingMarker
