/*
 * Shows one tile's current picture stretched over the widget, black when there is none, and turns
 * mouse input into signals carrying the tile number.
 */
#include "video/TilePicture.h"

#include <QMouseEvent>
#include <QPainter>

TilePicture::TilePicture(int tile, QWidget* parent) : QWidget(parent), m_tile(tile)
{
    // The tag property lets code that holds the widget only as a QObject recover its tile number.
    setProperty("tag", tile);
    // Opaque painting holds because paintEvent always covers the whole rect, either with black or
    // with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TilePicture::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void TilePicture::clear()
{
    m_image = QImage();
    update();
}

void TilePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Smoothing is off, so stretching uses nearest-pixel scaling.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_image);
}

void TilePicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT rightPressed(m_tile);
    QWidget::mousePressEvent(event);
}

void TilePicture::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the release inside the widget; pressing and dragging out of it cancels the
    // click.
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
