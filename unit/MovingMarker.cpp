/*
 * Draws the disc at a position set by the frame's share of the pool, over a dark strip, with a
 * progress bar along the bottom edge.
 */
#include "unit/MovingMarker.h"

#include "unit/PictureCanvas.h"
#include "video/PixelShape.h"

#include <QtGlobal>
#include <cmath>

namespace MovingMarker {

void Draw(PictureCanvas& canvas, int sx, int sy, int frame, int poolFrames, bool ntsc)
{
    const int w = canvas.width(), h = canvas.height();
    const PictureCanvas::Colour yellow{250, 210, 40};
    const double pixelAspect = ntsc ? PixelAspect::Ntsc : PixelAspect::Pal;
    const double linesShown = PixelShape::IsField({w, h}) ? 2.0 : 1.0;
    const int radiusLines = 6 * sy;
    const int radiusColumns = qMax(1, int(std::lround(radiusLines * linesShown / pixelAspect)));
    const int band = h - 4 * radiusLines;
    canvas.rect(0, band - radiusLines - sy, w, 2 * radiusLines + 2 * sy, {20, 20, 20});
    const int pool = qMax(1, poolFrames);
    const int travel = w - 2 * radiusColumns - 8 * sx;
    // Frame 0 puts the disc's left edge 4*sx from the left, and frame pool-1 puts its right edge
    // 4*sx from the right; other frames are clamped into that range.
    const int cx = 4 * sx + radiusColumns + travel * qBound(0, frame, pool - 1) / qMax(1, pool - 1);
    canvas.ellipse(cx, band, radiusColumns, radiusLines, yellow);
    canvas.rect(0, h - 2 * sy, w * (frame + 1) / pool, 2 * sy, yellow);
}

} // namespace MovingMarker
