#pragma once

#include <QString>
#include <QWidget>

// Painted over one tile's picture: the zoom factor in the top right corner while zoomed, and the tile's
// statistics in the top left corner while they are switched on. Lets every mouse event through to the
// picture, so clicks, double-clicks and drags behave as without it.
class TileOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit TileOverlay(QWidget* picture);

    void setZoomText(const QString& text);
    void setStatsText(const QString& text);
    const QString& zoomText() const { return m_zoom; }
    const QString& statsText() const { return m_stats; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_zoom;
    QString m_stats;
};
