#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

// One tile of the camera wall: the picture of one camera of one unit, with the camera's and the unit's
// titles above it and the unit session's state below. Drops of a camera from the unit tree land here, and
// the keyboard reaches everything the mouse does: Delete empties it, the menu key opens its menu, Enter
// opens its camera in the main window.
class WallTileView : public QFrame
{
    Q_OBJECT

Q_SIGNALS:
    void cameraDropped(int tile, const QString& address, quint16 port, int camera);
    void emptyRequested(int tile);
    void menuRequested(int tile, const QPoint& globalPosition);
    void opened(int tile);
    void focused(int tile);

public:
    // The drag format of a camera from the unit tree: "address port camera" as UTF-8 text.
    static const QString MimeType;
    static QByteArray Payload(const QString& address, quint16 port, int camera);

    explicit WallTileView(int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    bool isEmpty() const { return m_camera == 0; }
    int unit() const { return m_unit; }
    int camera() const { return m_camera; }

    // The tile shows this camera of this unit (camera 0: empty).
    void assign(int unit, int camera, const QString& unitTitle, const QString& cameraTitle);
    void clear();
    void setTitles(const QString& unitTitle, const QString& cameraTitle);
    void setStateText(const QString& text);
    QString stateText() const { return m_state; }
    // A picture that arrived for this tile's camera, with the record's camera byte and title.
    // `displayAspect`: width over height as the picture must be seen; it is fitted into the tile at that shape.
    void showPicture(const QImage& image, double displayAspect, int cameraByte, const QString& recordTitle);

    // What the last picture said about itself, and how many arrived since the tile was assigned.
    int pictureCamera() const { return m_pictureCamera; }
    QString pictureTitle() const { return m_pictureTitle; }
    int pictureCount() const { return m_pictureCount; }
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateAccessibleName();
    void resetPicture();

    int m_index;
    int m_unit = -1;
    int m_camera = 0;
    QString m_unitTitle;
    QString m_cameraTitle;
    QString m_state;
    QImage m_image;
    double m_displayAspect = 0; // 0: over the whole picture area
    int m_pictureCamera = 0;
    QString m_pictureTitle;
    int m_pictureCount = 0;
};
