/*
 * Puts digital zoom and statistics on the display's tiles by filtering each tile picture's events
 * and keeping per-tile state in arrays indexed at tile - 1. Wheel and drag events change a tile's
 * ZoomState, and apply() pushes that state to the picture's view, to the display's decode size and
 * to the tile's overlay. followLayout() resets a zoomed tile whenever the (layout, camera) pair it
 * shows changes. Picture-received and picture-painted signals feed TileStats with times from a
 * clock started in the constructor, and a timer copies the figures into the overlays while
 * statistics are shown.
 */
#include "viewing/ui/TileViewing.h"

#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ui/TileOverlay.h"

#include <QAction>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Every per-tile loop runs from 1 to this count and indexes the member arrays at tile - 1.
constexpr int Tiles = TClientDisplay::TileCount;

// One decimal place: a factor of 2.5 gives "x2.5", and 2 gives "x2.0".
QString ZoomText(double factor)
{
    return QStringLiteral("x%1").arg(factor, 0, 'f', 1);
}

} // namespace

TileViewing::TileViewing(TClientDisplay& display, TTCPClient& client, QObject* parent)
    : QObject(parent), m_display(display)
{
    // Started before the signals are connected, because the statistics lambdas stamp every event
    // with now(), which reads this clock.
    m_clock.start();
    // Each tile picture routes its events through eventFilter and gets an overlay. The overlay is
    // held by QPointer, so its slot reads null once it is gone, and apply and refreshOverlays
    // check for that.
    for (int tile = 1; tile <= Tiles; ++tile) {
        TilePicture* picture = m_display.tilePicture(tile);
        picture->installEventFilter(this);
        m_overlays[size_t(tile - 1)] = new TileOverlay(picture);
    }
    // A left click and a right press both select the tile, so the Reset Zoom key and the menu act
    // on the tile last touched.
    connect(&m_display, &TClientDisplay::tileClicked, this, [this](int tile) { m_selected = tile; });
    connect(&m_display, &TClientDisplay::tileRightPressed, this, [this](int tile) { m_selected = tile; });
    connect(&client, &TTCPClient::pictureReceived, this,
            [this](int camera, qsizetype bytes) { m_stats.pictureReceived(camera, bytes, now()); });
    connect(&m_display, &TClientDisplay::picturePainted, this,
            [this](int tile, int camera, QSize size) { m_stats.picturePainted(tile, camera, size, now()); });

    connect(&m_display, &TClientDisplay::layoutChanged, this, &TileViewing::followLayout);
    // Called once now so m_shows holds the current pairs before any later layout change is
    // compared against them.
    followLayout();

    m_resetZoom = new QAction(tr("Reset Zoom"), this);
    m_resetZoom->setObjectName(QStringLiteral("mnuResetZoom"));
    m_resetZoom->setShortcut(QKeySequence(tr("Ctrl+0")));
    // Acts on selectedTile(), which is tile 1 while the display is in Full.
    connect(m_resetZoom, &QAction::triggered, this, [this] { resetZoom(selectedTile()); });
    m_statistics = new QAction(tr("Tile Statistics"), this);
    m_statistics->setObjectName(QStringLiteral("mnuTileStatistics"));
    m_statistics->setCheckable(true);
    m_statistics->setShortcut(QKeySequence(tr("Ctrl+I")));
    // toggled reaches setStatisticsShown, which sets the check back only when it differs, so the
    // two do not call each other in a loop.
    connect(m_statistics, &QAction::toggled, this, &TileViewing::setStatisticsShown);

    // Only configured here; setStatisticsShown(true) starts the timer.
    m_refresh.setInterval(StatsRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &TileViewing::refreshOverlays);
}

TileViewing::~TileViewing()
{
    // The tiles may outlive this object: they go back to the whole picture and lose the filter.
    for (int tile = 1; tile <= Tiles; ++tile) {
        // A tile picture may already be gone, so each one is checked before its filter and view
        // are undone.
        if (TilePicture* picture = m_display.tilePicture(tile)) {
            picture->removeEventFilter(this);
            picture->setView(QRectF(0.0, 0.0, 1.0, 1.0));
        }
        // An overlay that is already gone has a null QPointer, and deleting null does nothing.
        delete m_overlays[size_t(tile - 1)].data();
    }
}

const ZoomState& TileViewing::zoom(int tile) const
{
    static const ZoomState none;
    // An out-of-range tile gets a shared default ZoomState instead of reading outside the array.
    return tile >= 1 && tile <= Tiles ? m_zoom[size_t(tile - 1)] : none;
}

int TileViewing::selectedTile() const
{
    return m_display.displayMode() == Layouts::Full ? 1 : m_selected;
}

int TileViewing::tileOf(QObject* watched) const
{
    const auto* picture = qobject_cast<TilePicture*>(watched);
    // Gives 0 for anything that is not a TilePicture, and eventFilter treats 0 as not a tile.
    return picture ? picture->tile() : 0;
}

int TileViewing::cameraOf(int tile) const
{
    return m_display.tileCameras().camera(m_display.displayMode(), tile);
}

void TileViewing::followLayout()
{
    const int mode = m_display.displayMode();
    for (int tile = 1; tile <= Tiles; ++tile) {
        // For example, tile 3 in layout A showing camera 5 records (A, 5). After a switch to
        // layout B the pair differs, so a zoomed tile 3 is reset, while an unzoomed one only
        // records the new pair.
        const std::pair<int, int> shows{mode, cameraOf(tile)};
        if (m_shows[size_t(tile - 1)] == shows)
            continue;
        m_shows[size_t(tile - 1)] = shows;
        if (m_zoom[size_t(tile - 1)].zoomed())
            resetZoom(tile);
    }
}

void TileViewing::apply(int tile)
{
    TilePicture* picture = m_display.tilePicture(tile);
    // A missing picture leaves nothing to show the zoom on.
    if (!picture)
        return;
    const ZoomState& z = m_zoom[size_t(tile - 1)];
    picture->setView(z.view());
    // An empty QSize clears the zoomed decode size, so an unzoomed tile is decoded normally. A
    // zoomed tile asks for the decode size that fits the picture's current size.
    m_display.setZoomedSize(tile, z.zoomed() ? z.decodeSize(picture->size()) : QSize());
    if (TileOverlay* overlay = m_overlays[size_t(tile - 1)])
        overlay->setZoomText(z.zoomed() ? ZoomText(z.factor()) : QString());
}

void TileViewing::resetZoom(int tile)
{
    // Keeps the resetZoom(selectedTile()) action and outside callers within the arrays.
    if (tile < 1 || tile > Tiles)
        return;
    m_zoom[size_t(tile - 1)].reset();
    apply(tile);
}

void TileViewing::resetAllZoom()
{
    for (int tile = 1; tile <= Tiles; ++tile)
        resetZoom(tile);
}

void TileViewing::setStatisticsShown(bool shown)
{
    // Set before refreshOverlays below, which reads it to choose between filling and clearing the
    // texts.
    m_statsShown = shown;
    if (m_statistics->isChecked() != shown)
        m_statistics->setChecked(shown);
    if (shown)
        m_refresh.start();
    else
        m_refresh.stop();
    // Refreshed now so the texts appear or clear at once rather than after StatsRefreshMs.
    refreshOverlays();
}

TileStats::Figures TileViewing::figures(int tile)
{
    // Uses the camera the tile shows at this moment in the current layout.
    return m_stats.figures(tile, cameraOf(tile), now());
}

void TileViewing::refreshOverlays()
{
    for (int tile = 1; tile <= Tiles; ++tile) {
        TileOverlay* overlay = m_overlays[size_t(tile - 1)];
        if (!overlay)
            continue;
        // Hidden statistics clear each overlay's text rather than leaving stale figures.
        if (!m_statsShown) {
            overlay->setStatsText(QString());
            continue;
        }
        const TileStats::Figures f = figures(tile);
        // An empty resolution, with nothing painted yet, shows "-". A 1280 by 720 picture shows
        // "1280x720".
        const QString resolution = f.resolution.isEmpty()
                                       ? QStringLiteral("-")
                                       : QStringLiteral("%1x%2").arg(f.resolution.width()).arg(f.resolution.height());
        overlay->setStatsText(tr("%1 pictures/s\n%2 kbit/s\n%3\n%4 dropped")
                                  .arg(f.picturesPerSecond, 0, 'f', 1)
                                  .arg(qRound(f.kbitPerSecond))
                                  .arg(resolution)
                                  .arg(f.dropped));
    }
}

bool TileViewing::eventFilter(QObject* watched, QEvent* event)
{
    const int tile = tileOf(watched);
    // Events of any object that is not a tile pass through untouched.
    if (tile < 1 || tile > Tiles)
        return false;
    // tileOf returns a valid tile only for a TilePicture, so this cast holds.
    auto* picture = static_cast<TilePicture*>(watched);
    ZoomState& z = m_zoom[size_t(tile - 1)];
    auto& dragFrom = m_dragFrom[size_t(tile - 1)];
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The picture fills only its true-shape area of the tile: the zoom point is taken inside it.
        const QRect area = picture->pictureArea();
        // angleDelta is in eighths of a degree and one usual wheel notch is 120, so a notch
        // forward gives 1.0 and a notch back gives -1.0. The pointer position is made relative to
        // the picture area's top left corner.
        if (z.zoomAbout(wheel->position() - QPointF(area.topLeft()), QSizeF(area.size()),
                        wheel->angleDelta().y() / 120.0))
            apply(tile);
        // The wheel is consumed and also selects the tile, so Ctrl+0 then resets the tile just
        // zoomed.
        m_selected = tile;
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the drag start is recorded; the press still reaches the tile for selection and
        // double-click handling.
        if (mouse->button() == Qt::LeftButton)
            dragFrom = mouse->position();
        return false; // the tile's own click handling goes on
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A pan happens only after a left press over this tile and while the button is still held.
        // The start point moves to the current point after each step, so panBy gets the movement
        // since the last move rather than since the press.
        if (dragFrom && (mouse->buttons() & Qt::LeftButton)) {
            if (z.panBy(mouse->position() - *dragFrom, QSizeF(picture->pictureArea().size())))
                apply(tile);
            dragFrom = mouse->position();
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // Only a left release ends the drag; other buttons leave it running.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            dragFrom.reset();
        return false;
    case QEvent::Resize:
        // The overlay is kept covering the whole tile picture.
        if (TileOverlay* overlay = m_overlays[size_t(tile - 1)])
            overlay->setGeometry(picture->rect());
        // A new tile size needs another decode size.
        if (z.zoomed())
            apply(tile);
        return false;
    default:
        return false;
    }
}
