#pragma once

#include <QImage>
#include <QWidget>

// The picture control of one tile: paints its current image stretched to its whole size. Pictures are
// swapped in place, so a stream of pictures never re-creates widgets.
class TilePicture : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    void clicked(int tile);
    void doubleClicked(int tile);
    void rightPressed(int tile);

public:
    TilePicture(int tile, QWidget* parent);

    int tile() const { return m_tile; }
    void setImage(const QImage& image);
    void clear();
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_tile;
    QImage m_image;
};
