/*
 * Draws a tile's zoom and statistics texts in dark boxes over the picture widget. Each setter
 * stores its text, shows the overlay while either text is non-empty, and repaints. paintEvent lays
 * out one box per text.
 */
#include "viewing/ui/TileOverlay.h"

#include <QPainter>

TileOverlay::TileOverlay(QWidget* picture) : QWidget(picture)
{
    setObjectName(QStringLiteral("TileOverlay"));
    // Mouse events pass through to the picture below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Takes the picture's size at construction.
    setGeometry(picture->rect());
    hide();
}

void TileOverlay::setZoomText(const QString& text)
{
    // Unchanged text returns early, so repeated identical updates cause no repaint.
    if (m_zoom == text)
        return;
    m_zoom = text;
    setVisible(!m_zoom.isEmpty() || !m_stats.isEmpty());
    update();
}

void TileOverlay::setStatsText(const QString& text)
{
    if (m_stats == text)
        return;
    m_stats = text;
    setVisible(!m_zoom.isEmpty() || !m_stats.isEmpty());
    update();
}

void TileOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont f = font();
    f.setPointSize(8);
    painter.setFont(f);
    const QFontMetrics metrics(f);
    const int margin = 3;
    // Light text on a dark box: readable over any picture.
    const auto box = [&](const QString& text, bool right) {
        // The box is the text's bounding rect grown by the margin on every side. It is then moved
        // 3 px from the top, and 3 px from the left or right edge: statistics go left, zoom goes
        // right.
        QRect area = metrics.boundingRect(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop, text);
        area.adjust(-margin, -margin, margin, margin);
        area.moveTop(margin);
        if (right)
            area.moveRight(width() - 1 - margin);
        else
            area.moveLeft(margin);
        // Black at alpha 160 out of 255 darkens the picture under the text without hiding it.
        painter.fillRect(area, QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        painter.drawText(area.adjusted(margin, margin, -margin, -margin), Qt::AlignLeft | Qt::AlignTop, text);
    };
    if (!m_stats.isEmpty())
        box(m_stats, false);
    if (!m_zoom.isEmpty())
        box(m_zoom, true);
}
