#include "video/ui/TilePicture.h"

#include "video/PixelShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <cstring>

TilePicture::TilePicture(int tile, QWidget* parent) : QWidget(parent), m_tile(tile)
{
    setProperty("tag", tile);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TilePicture::setImage(const QImage& image, double displayAspect)
{
    m_image = image;
    m_displayAspect = displayAspect > 0.0 ? displayAspect : 0.0;
    update();
}

void TilePicture::setStretchToFill(bool on)
{
    if (m_stretchToFill == on)
        return;
    m_stretchToFill = on;
    update();
}

QRect TilePicture::pictureArea() const
{
    if (m_stretchToFill || m_displayAspect <= 0.0 || m_view.isEmpty())
        return rect();
    // Zoomed, the part in view keeps the shape it has in the whole picture.
    return PixelShape::FitCentred(rect(), m_displayAspect * m_view.width() / m_view.height());
}

void TilePicture::setView(const QRectF& view)
{
    if (m_view == view)
        return;
    m_view = view;
    update();
}

void TilePicture::clear()
{
    m_image = QImage();
    m_displayAspect = 0.0;
    update();
}

namespace {

bool ThirtyTwoBit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Nearest-pixel scaling of one 32-bit image into another of the same format. Rows of equal width are
// copied whole; otherwise each tile column reads its source column from the table.
void ScaleNearest(const QImage& from, QImage& to, TilePicture::PaintScratch& scratch)
{
    const int fromWidth = from.width();
    const int fromHeight = from.height();
    const int toWidth = to.width();
    const int toHeight = to.height();
    const bool sameWidth = fromWidth == toWidth;
    if (!sameWidth && (scratch.columnsFrom != fromWidth || scratch.columns.size() != size_t(toWidth))) {
        scratch.columns.resize(size_t(toWidth));
        for (int x = 0; x < toWidth; ++x)
            scratch.columns[size_t(x)] = int((qint64(2 * x + 1) * fromWidth) / (qint64(2) * toWidth));
        scratch.columnsFrom = fromWidth;
    }
    const int* columns = scratch.columns.data();
    for (int y = 0; y < toHeight; ++y) {
        const int sourceRow = int((qint64(2 * y + 1) * fromHeight) / (qint64(2) * toHeight));
        const auto* source = reinterpret_cast<const quint32*>(from.constScanLine(sourceRow));
        auto* target = reinterpret_cast<quint32*>(to.scanLine(y));
        if (sameWidth) {
            std::memcpy(target, source, size_t(toWidth) * sizeof(quint32));
            continue;
        }
        for (int x = 0; x < toWidth; ++x)
            target[x] = source[columns[x]];
    }
}

} // namespace

void TilePicture::PaintPicture(QPainter& painter, const QRect& target, const QImage& image, PaintScratch& scratch)
{
    if (target.isEmpty() || image.isNull())
        return;
    if (image.size() == target.size()) {
        painter.drawImage(target.topLeft(), image);
        return;
    }
    if (!ThirtyTwoBit(image.format())) {
        // Not a decoded picture (those are all 32-bit): Qt's own scaling, still without smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image);
        return;
    }
    if (scratch.scaled.size() != target.size() || scratch.scaled.format() != image.format()) {
        scratch.scaled = QImage(target.size(), image.format());
        scratch.scaledKey = 0;
    }
    if (scratch.scaled.isNull())
        return; // no memory for the tile: the old contents stay
    // Repaints of the same picture (an expose, a neighbour's repaint) reuse the scaled one.
    if (scratch.scaledKey != image.cacheKey()) {
        ScaleNearest(image, scratch.scaled, scratch);
        scratch.scaledKey = image.cacheKey();
    }
    painter.drawImage(target.topLeft(), scratch.scaled);
}

void TilePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect area = pictureArea();
    if (area != rect()) {
        // The bars beside or above the picture.
        const QRegion bars = QRegion(rect()).subtracted(QRegion(area));
        for (const QRect& bar : bars)
            painter.fillRect(bar, Qt::black);
    }
    if (m_view != QRectF(0.0, 0.0, 1.0, 1.0)) {
        // Zoomed: the part in view, from a picture decoded at the scale the zoom needs, smoothed because
        // it is shown larger than decoded whenever the zoom outgrows the picture.
        const QRectF source(m_view.x() * m_image.width(), m_view.y() * m_image.height(),
                            m_view.width() * m_image.width(), m_view.height() * m_image.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(area), m_image, source);
        return;
    }
    PaintPicture(painter, area, m_image, m_scratch);
}

void TilePicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT rightPressed(m_tile);
    QWidget::mousePressEvent(event);
}

void TilePicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_tile);
    QWidget::mouseReleaseEvent(event);
}

void TilePicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked(m_tile);
    QWidget::mouseDoubleClickEvent(event);
}
