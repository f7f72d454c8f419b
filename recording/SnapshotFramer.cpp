#include "recording/SnapshotFramer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace SnapshotFramer {

int SnapshotPictureHeight(QSize picture)
{
    return picture.height() <= 128 ? picture.height() * 4 : picture.height() * 2;
}

int AviPictureHeight(QSize picture)
{
    return picture.width() < 321 ? picture.height() : picture.height() * 2;
}

QSize SnapshotSize(QSize picture)
{
    return {picture.width(), SnapshotPictureHeight(picture) + 2 * BandHeight};
}

QSize AviFrameSize(QSize picture)
{
    return {picture.width(), AviPictureHeight(picture) + 2 * BandHeight};
}

QImage Frame(const QImage& picture, int pictureHeight, const QString& caption, const QString& status)
{
    if (picture.isNull() || pictureHeight <= 0)
        return {};
    const int width = picture.width();
    const int height = pictureHeight + 2 * BandHeight;
    QImage framed(width, height, QImage::Format_RGB888);
    framed.fill(Qt::black);
    QPainter painter(&framed);
    painter.drawImage(QRect(0, BandHeight, width, height - 2 * BandHeight), picture);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(TextPoints);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font, &framed);
    const int textHeight = metrics.height();
    // Integer halves, as the bands' layout is defined.
    const auto draw = [&](const QString& text, int centreY) {
        const int textWidth = metrics.horizontalAdvance(text);
        painter.drawText(QRect(width / 2 - textWidth / 2, centreY - textHeight / 2, textWidth, textHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    };
    draw(caption, BandHeight / 2);
    draw(status, height - BandHeight / 2);
    painter.end();
    return framed;
}

} // namespace SnapshotFramer
