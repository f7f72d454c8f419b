#pragma once

#include "unit/PictureCanvas.h"

// A camera-like scene for the detailed pictures: a yard in front of a brick building, with windows, a
// fence, gravel, a walking figure and sensor noise. Flat synthetic pictures compress to a third of what a
// real camera's pictures take, and the viewer's cost lies in entropy decoding: these land at 50-70 KB at
// 704x576 and quality 80, as a camera's do. Deterministic for camera and frame.
namespace CameraScene {

// Draws the whole canvas; `frame` of `poolFrames` places the moving figure and seeds the noise.
void Draw(PictureCanvas& canvas, int camera, int frame, int poolFrames);

} // namespace CameraScene
