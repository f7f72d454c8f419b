/*
 * Implements one wall tile: which unit and camera it shows, their titles, a state line and the
 * latest picture. It paints these as a title bar, a picture area and a status bar. Mouse, keyboard
 * and drag-and-drop input become signals that carry the tile's index. The drag text built by
 * `Payload` is parsed back by `ReadPayload` on both drag enter and drop. `assign` drops the old
 * picture only when the unit or camera actually changes.
 */
#include "wall/ui/WallTileView.h"

#include "video/PixelShape.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <optional>

const QString WallTileView::MimeType = QStringLiteral("application/x-vidora-wall-camera");

QByteArray WallTileView::Payload(const QString& address, quint16 port, int camera)
{
    // For example, address "a", port 80 and camera 3 give "a 80 3". An address containing a space
    // yields more than three fields and is refused by `ReadPayload`.
    return address.toUtf8() + ' ' + QByteArray::number(port) + ' ' + QByteArray::number(camera);
}

namespace {

// Height of each of the two bars; the painter and the minimum size both use it.
constexpr int BarHeight = 17;
// A drag payload is an address and two small numbers; anything longer is not ours.
constexpr qsizetype MaxPayload = 300;
constexpr qsizetype MaxAddress = 255;

struct Dropped
{
    QString address;
    quint16 port = 0;
    int camera = 0;
};

// Returns nullopt unless the format is present, the text is at most 300 bytes, it has exactly
// three space-separated fields, the address is non-empty and at most 255 bytes, the port is at
// most 65535 and the camera is from 1 to 16.
std::optional<Dropped> ReadPayload(const QMimeData* data)
{
    if (!data || !data->hasFormat(WallTileView::MimeType))
        return std::nullopt;
    const QByteArray payload = data->data(WallTileView::MimeType);
    if (payload.size() > MaxPayload)
        return std::nullopt;
    const QList<QByteArray> parts = payload.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > MaxAddress)
        return std::nullopt;
    bool portOk = false;
    bool cameraOk = false;
    // Parsed as unsigned, so a negative port fails to parse rather than wrapping.
    const uint port = parts[1].toUInt(&portOk);
    const int camera = parts[2].toInt(&cameraOk);
    if (!portOk || !cameraOk || port > 65535 || camera < 1 || camera > 16)
        return std::nullopt;
    return Dropped{QString::fromUtf8(parts[0]), quint16(port), camera};
}

} // namespace

WallTileView::WallTileView(int index, QWidget* parent) : QFrame(parent), m_index(index)
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setFrameShape(QFrame::Box);
    // Room for both bars plus six pixels of picture: 2 x 17 + 6 = 40.
    setMinimumSize(40, 2 * BarHeight + 6);
    // `paintEvent` fills the whole rectangle black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateAccessibleName();
}

void WallTileView::assign(int unit, int camera, const QString& unitTitle, const QString& cameraTitle)
{
    // Compared before the members are overwritten. Re-assigning the same camera with new titles
    // keeps the picture and its count.
    const bool same = unit == m_unit && camera == m_camera;
    // An empty tile (camera 0) never keeps a unit number.
    m_unit = camera == 0 ? -1 : unit;
    m_camera = camera;
    if (!same)
        resetPicture();
    setTitles(unitTitle, cameraTitle);
}

void WallTileView::clear()
{
    assign(-1, 0, {}, {});
    // `assign` leaves the state text alone, so emptying the tile clears it here as well.
    m_state.clear();
}

void WallTileView::resetPicture()
{
    m_image = QImage();
    m_pictureCamera = 0;
    m_pictureTitle.clear();
    // Restarting at zero makes `pictureCount` count only pictures since this assignment.
    m_pictureCount = 0;
    update();
}

void WallTileView::setTitles(const QString& unitTitle, const QString& cameraTitle)
{
    m_unitTitle = unitTitle;
    m_cameraTitle = cameraTitle;
    updateAccessibleName();
    update();
}

void WallTileView::setStateText(const QString& text)
{
    // Skips the repaint and the accessibility update when the text is unchanged.
    if (m_state == text)
        return;
    m_state = text;
    setAccessibleDescription(text);
    update();
}

void WallTileView::showPicture(const QImage& image, double displayAspect, int cameraByte, const QString& recordTitle)
{
    m_image = image;
    m_displayAspect = displayAspect;
    m_pictureCamera = cameraByte;
    m_pictureTitle = recordTitle;
    ++m_pictureCount;
    update();
}

QString WallTileView::caption() const
{
    // Numbered from one, so tile 0 reads "Empty tile 1".
    if (isEmpty())
        return tr("Empty tile %1").arg(m_index + 1);
    return tr("%1, %2").arg(m_unitTitle, m_cameraTitle);
}

void WallTileView::updateAccessibleName()
{
    // Screen readers announce a tile as "unit, camera".
    const QString name = caption();
    // The tooltip is only rewritten when the name actually changes.
    if (accessibleName() == name)
        return;
    setAccessibleName(name);
    setToolTip(name);
}

void WallTileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Qt::black);
    const QRect title(all.left(), all.top(), all.width(), BarHeight);
    // For a height of 100, the title covers rows 0-16 and the status bar covers 83-99. The picture
    // gets rows 17-82, a height of 83 - 16 - 1 = 66.
    const QRect status(all.left(), all.bottom() - BarHeight + 1, all.width(), BarHeight);
    const QRect picture(all.left(), title.bottom() + 1, all.width(), status.top() - title.bottom() - 1);
    // A picture left over on an empty tile is not drawn.
    if (!m_image.isNull() && !isEmpty())
        painter.drawImage(PixelShape::FitCentred(picture, m_displayAspect), m_image);

    const QPalette& colours = palette();
    // A red title bar marks the focused tile; the focus handlers call update() so this follows
    // focus.
    painter.fillRect(title, hasFocus() ? QColor(Qt::red) : colours.color(QPalette::Button));
    painter.fillRect(status, colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::ButtonText));
    // The bar shows camera before unit, the reverse of `caption`.
    const QString top = isEmpty() ? tr("Empty") : tr("%1 - %2").arg(m_cameraTitle, m_unitTitle);
    // Text is inset 3 pixels on each side, hence the width minus 6 for eliding.
    painter.drawText(title.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(top, Qt::ElideRight, title.width() - 6));
    painter.drawText(status.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(m_state, Qt::ElideRight, status.width() - 6));
}

void WallTileView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted even on an empty tile, so the double click goes no further up to the parent.
    event->accept();
    if (!isEmpty())
        Q_EMIT opened(m_index);
}

void WallTileView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    Q_EMIT menuRequested(m_index, event->globalPos());
}

void WallTileView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Sent even for an empty tile; the receiver decides what emptying means.
        Q_EMIT emptyRequested(m_index);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!isEmpty())
            Q_EMIT opened(m_index);
        return;
    case Qt::Key_Menu:
        // No mouse position exists here, so the menu is anchored at the tile's centre in screen
        // coordinates.
        Q_EMIT menuRequested(m_index, mapToGlobal(rect().center()));
        return;
    case Qt::Key_F10:
        // Shift+F10 acts as the menu key; plain F10 falls through to `QFrame`.
        if (event->modifiers() & Qt::ShiftModifier) {
            Q_EMIT menuRequested(m_index, mapToGlobal(rect().center()));
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

void WallTileView::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
    Q_EMIT focused(m_index);
}

void WallTileView::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void WallTileView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags whose data does not parse are left unaccepted, so the tile refuses them.
    if (ReadPayload(event->mimeData()))
        event->acceptProposedAction();
}

void WallTileView::dropEvent(QDropEvent* event)
{
    // Parsed again because the drop brings its own event.
    const auto payload = ReadPayload(event->mimeData());
    if (!payload)
        return;
    event->acceptProposedAction();
    Q_EMIT cameraDropped(m_index, payload->address, payload->port, payload->camera);
}
