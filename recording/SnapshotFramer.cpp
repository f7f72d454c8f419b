/*
 * Works out the shape in which a tile picture is seen and paints it framed. PictureArea corrects
 * for the pixel aspect and doubles the lines of field pictures. FramedSize adds a text band above
 * and below, and Frame scales the picture between black bands, centring the caption in the top
 * band and the status in the bottom one.
 */
#include "recording/SnapshotFramer.h"

#include "video/PixelShape.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace SnapshotFramer {

namespace {

// Beyond any unit's pixels: a wrong value cannot blow a picture up or squeeze it to nothing.
constexpr double MinPixelAspect = 0.5;
constexpr double MaxPixelAspect = 2.0;

} // namespace

QSize PictureArea(QSize picture, double pixelAspect)
{
    if (picture.isEmpty())
        return {};
    // A NaN or infinite aspect counts as square pixels. For 640x480 at 1.25 the width becomes 800,
    // giving 800x480. At 0.8 the width stays and the height becomes lround(480/0.8)=600. A
    // dimension is only ever enlarged, never shrunk.
    const double aspect = std::isfinite(pixelAspect) ? std::clamp(pixelAspect, MinPixelAspect, MaxPixelAspect) : 1.0;
    const double seenWidth = picture.width() * aspect;
    // A field holds every other line, so its height is doubled to restore the full picture's
    // shape.
    const int lines = PixelShape::IsField(picture) ? 2 * picture.height() : picture.height();
    if (aspect >= 1.0)
        return {int(std::lround(seenWidth)), lines};
    return {picture.width(), int(std::lround(lines / aspect))};
}

QSize FramedSize(QSize picture, double pixelAspect)
{
    const QSize area = PictureArea(picture, pixelAspect);
    return area.isEmpty() ? QSize() : QSize(area.width(), area.height() + 2 * BandHeight);
}

QImage Frame(const QImage& picture, double pixelAspect, const QString& caption, const QString& status)
{
    const QSize size = FramedSize(picture.size(), pixelAspect);
    if (picture.isNull() || size.isEmpty())
        return {};
    const int width = size.width();
    const int height = size.height();
    // No alpha channel; filling with black gives the bands their background.
    QImage framed(width, height, QImage::Format_RGB888);
    framed.fill(Qt::black);
    QPainter painter(&framed);
    // Widened or doubled lines are interpolated, not repeated as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is scaled into the area between the bands, so the aspect and field corrections
    // happen here.
    painter.drawImage(QRect(0, BandHeight, width, height - 2 * BandHeight), picture);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(TextPoints);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The metrics are taken for the image being painted, so they match the size at which the text
    // is drawn.
    const QFontMetrics metrics(font, &framed);
    const int textHeight = metrics.height();
    // Integer halves, as the bands' layout is defined.
    const auto draw = [&](const QString& text, int centreY) {
        const int textWidth = metrics.horizontalAdvance(text);
        // The text is centred on the width and on the band's centre line. TextDontClip lets text
        // wider than its measured rectangle still show in full.
        painter.drawText(QRect(width / 2 - textWidth / 2, centreY - textHeight / 2, textWidth, textHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    };
    draw(caption, BandHeight / 2);
    draw(status, height - BandHeight / 2);
    painter.end();
    return framed;
}

} // namespace SnapshotFramer
