/*
 * Draws the display toolbar's glyphs on demand. Icon paints the glyph for one image index into a
 * transparent 16 x 16 image with a dark fill, then wraps it as an icon. The triangle helper
 * supplies the arrow heads that several glyphs share. Each call paints afresh, and nothing is
 * cached between calls.
 */
#include "video/ui/ToolbarGlyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace ToolbarGlyphs {

namespace {

// Draws a filled arrow head 6 wide and 10 tall, from y 3 to 13 with its tip at y 8, whose left
// edge sits at x. When pointsRight is set the tip is at x + 6, otherwise at x. It paints with the
// painter's current pen and brush.
void triangle(QPainter& p, qreal x, bool pointsRight)
{
    QPolygonF t;
    if (pointsRight)
        t << QPointF(x, 3) << QPointF(x + 6, 8) << QPointF(x, 13);
    else
        t << QPointF(x + 6, 3) << QPointF(x, 8) << QPointF(x + 6, 13);
    p.drawPolygon(t);
}

} // namespace

QIcon Icon(int imageIndex)
{
    // Premultiplied ARGB lets the antialiased edges blend over the toolbar, and the transparent
    // fill means only the shape shows.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // Indices not listed here (for example 6 or 12) fall to default and give a fully transparent
    // icon.
    switch (imageIndex) {
    case 0: // frame advance: bar and right triangle
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(p, 7, true);
        break;
    case 1: // frame review: left triangle and bar
        triangle(p, 3, false);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case 2: // rewind
        triangle(p, 1, false);
        triangle(p, 8, false);
        break;
    case 3: // forward
        triangle(p, 2, true);
        triangle(p, 9, true);
        break;
    case 4: // pause
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case 5: // play
        triangle(p, 5, true);
        break;
    case 11: // full: one frame
        // Outline glyphs switch to a pen and no brush. The half-pixel offsets in the rectangles
        // put the lines on pixel centres, so they stay crisp.
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case 13: // multi: four frames
        p.setPen(QPen(QColor(40, 40, 40), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 3.5, 5, 4));
        p.drawRect(QRectF(8.5, 3.5, 5, 4));
        p.drawRect(QRectF(2.5, 8.5, 5, 4));
        p.drawRect(QRectF(8.5, 8.5, 5, 4));
        break;
    case 15: // live: a red dot
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(4, 4, 8, 8));
        break;
    default:
        break;
    }
    // Painting on the image ends before the image is turned into the pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace ToolbarGlyphs
