#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QWidget>
#include <vector>

class QPainter;

// The picture control of one tile: paints its current image in its true shape, centred, with black bars
// where the tile's shape differs (or stretched to the whole tile when the operator asks for that).
// Pictures are swapped in place, so a stream of pictures never re-creates widgets.
class TilePicture : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    void clicked(int tile);
    void doubleClicked(int tile);
    void rightPressed(int tile);

public:
    // What a tile keeps from one paint to the next, so that painting a stream of pictures allocates
    // nothing: the picture scaled to the tile, and which source column each tile column shows.
    struct PaintScratch
    {
        QImage scaled;
        qint64 scaledKey = 0; // cacheKey of the picture `scaled` was made from
        std::vector<int> columns;
        int columnsFrom = 0; // source width the column table was made for
    };

    TilePicture(int tile, QWidget* parent);

    int tile() const { return m_tile; }
    // `displayAspect` is the picture's width over height as it must be seen (PixelShape::DisplayAspect);
    // 0 shows it over the whole tile.
    void setImage(const QImage& image, double displayAspect = 0.0);
    void clear();
    double displayAspect() const { return m_displayAspect; }
    // The old look: every picture stretched over the whole tile, whatever its shape.
    void setStretchToFill(bool on);
    bool stretchToFill() const { return m_stretchToFill; }
    // Where the picture is painted inside the tile (the whole tile when stretched or of unknown shape).
    QRect pictureArea() const;
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    // The part of the picture the tile shows, in picture fractions (the whole picture unless zoomed).
    void setView(const QRectF& view);
    const QRectF& view() const { return m_view; }

    // The tile's paint: `image` stretched over `target`, nearest pixel (a picture is shown near its own
    // size, where smoothing buys nothing visible), as one scaling pass into the scratch image and one
    // unscaled blit. A picture of the target's size is blitted as it is.
    static void PaintPicture(QPainter& painter, const QRect& target, const QImage& image, PaintScratch& scratch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_tile;
    QImage m_image;
    PaintScratch m_scratch;
    QRectF m_view{0.0, 0.0, 1.0, 1.0};
    double m_displayAspect = 0.0;
    bool m_stretchToFill = false;
};
