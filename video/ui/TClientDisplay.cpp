/*
 * Builds and lays out the video view's controls on a host panel: for each tile a title bar, a
 * picture and a status bar, plus a bottom toolbar, all created hidden and shown by ArrangeTiles
 * for the current display mode. Each arrangement, and each zoom change, emits layoutChanged, which
 * pushes a TileLayoutSnapshot to the client's display thread. Decoded pictures come back through
 * showPicture and are placed only in tiles still showing their camera. Toolbar actions and clicks
 * on tiles or bars are passed on to event slots or signals, with a debug line when a slot is
 * empty.
 */
#include "video/ui/TClientDisplay.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ConnectModes.h"
#include "protocol/Ports.h"
#include "video/PictureStats.h"
#include "video/PixelShape.h"
#include "video/ui/CaptionBar.h"
#include "video/ui/TilePicture.h"
#include "video/ui/ToolbarGlyphs.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QtMath>

namespace {

// One font shared by the title and status bars and the toolbar.
QFont barFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}

// Each bar carries its tile number in the tag property for tileOf, has a fixed height the tile
// placements are built around, and stays hidden until ArrangeTiles shows it.
CaptionBar* makeBar(QWidget* host, int tile)
{
    auto* bar = new CaptionBar(barFont(), host);
    bar->setProperty("tag", tile);
    bar->setFixedHeight(TileGeometry::BarHeight);
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Button);
    bar->setIndent(2);
    bar->hide();
    return bar;
}

} // namespace

TClientDisplay::TClientDisplay(QWidget* hostPanel, TTCPClient& client, PictureStats& stats)
    : QObject(nullptr), m_host(hostPanel), m_stats(stats), m_client(&client)
{
    TCP_CONTROL& control = m_client->control();
    // The control record starts in live mode on the local address, and mirrors the display mode so
    // the channel side sees the same layout.
    control.mode = ConnectModes::Live;
    control.owner = this;
    control.address = QStringLiteral("127.0.0.1");
    control.port = Ports::DefaultUnitPort;
    control.displayMode = m_mode;
    // Pictures decoded by the display thread arrive through showPicture.
    connect(&m_client->displayThread(), &TDisplayThread::showPicture, this, &TClientDisplay::showPicture);
    // Every change of layout, tile sizes or tile cameras reaches the display thread as a new snapshot.
    connect(this, &TClientDisplay::layoutChanged, this, &TClientDisplay::pushLayoutToDisplayThread);

    // Tiles and toolbar must exist before the event filter and ArrangeTiles, which both touch
    // them; layoutChanged is connected first, so the initial arrangement already sends a snapshot.
    createTiles();
    createToolbar();
    // The panel's resizes re-arrange the tiles (the panel keeps no resize handling of its own).
    m_host->installEventFilter(this);
    ArrangeTiles();
}

TClientDisplay::~TClientDisplay()
{
    // The controls live on the host panel; whichever of the two goes first, none is freed twice.
    if (m_host)
        m_host->removeEventFilter(this);
    // The actions belong to the toolbar and are deleted with it; the table is only emptied so it
    // holds no stale pointers.
    for (auto& a : m_actions)
        a = nullptr;
    delete m_toolbar.data();
    for (int i = 0; i < TileCount; ++i) {
        delete m_titleBars[size_t(i)].data();
        delete m_pictures[size_t(i)].data();
        delete m_statusBars[size_t(i)].data();
    }
}

void TClientDisplay::createTiles()
{
    // Tiles are numbered from 1; array slot n-1 belongs to tile n, the same mapping every accessor
    // checks against 1..TileCount.
    for (int n = 1; n <= TileCount; ++n) {
        const size_t i = size_t(n - 1);
        m_titleBars[i] = makeBar(m_host, n);
        m_statusBars[i] = makeBar(m_host, n);
        auto* picture = new TilePicture(n, m_host);
        picture->hide();
        m_pictures[i] = picture;
        connect(picture, &TilePicture::clicked, this, &TClientDisplay::tileClicked);
        connect(picture, &TilePicture::doubleClicked, this, &TClientDisplay::tileDoubleClicked);
        connect(picture, &TilePicture::rightPressed, this, &TClientDisplay::tileRightPressed);
        // Filtering the bars lets a click on a tile's title or status bar raise the same tile
        // signals as its picture (see eventFilter).
        m_titleBars[i]->installEventFilter(this);
        m_statusBars[i]->installEventFilter(this);
    }
}

QAction* TClientDisplay::addButton(ToolbarButton button, int imageIndex, const QString& hint, bool checkable,
                                   QActionGroup* group, bool visible)
{
    // The action is stored by button value for toolbarAction, and the lambda carries the button
    // into the shared handler.
    auto* action = m_toolbar->addAction(ToolbarGlyphs::Icon(imageIndex), hint);
    action->setToolTip(hint);
    action->setCheckable(checkable);
    // Only checkable actions join a group, so the non-checkable frame buttons never uncheck the
    // transport buttons.
    if (checkable && group)
        group->addAction(action);
    action->setVisible(visible);
    connect(action, &QAction::triggered, this, [this, button] { onToolbarTriggered(button); });
    m_actions[size_t(button)] = action;
    return action;
}

void TClientDisplay::createToolbar()
{
    m_toolbar = new QToolBar(m_host);
    m_toolbar->setObjectName(QStringLiteral("DisplayToolbar"));
    m_toolbar->setFixedHeight(TileGeometry::ToolbarHeight);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setFont(barFont());
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setAutoFillBackground(true);
    m_toolbar->setBackgroundRole(QPalette::Button);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->hide();

    // Buttons between two separators form one radio group, as on the main window's transport bar.
    auto* transport = new QActionGroup(m_toolbar);
    transport->setExclusive(true);
    auto* layout = new QActionGroup(m_toolbar);
    layout->setExclusive(true);

    // Frame Review and Frame Advance start hidden; SetPauseButtons swaps them with Rewind and
    // Forward.
    addButton(ToolbarButton::Pause, 4, tr("Pause"), true, transport, true);
    addButton(ToolbarButton::Rewind, 2, tr("Rewind"), true, transport, true);
    addButton(ToolbarButton::FrameReview, 1, tr("Frame Review"), false, nullptr, false);
    addButton(ToolbarButton::Play, 5, tr("Play"), true, transport, true);
    addButton(ToolbarButton::Forward, 3, tr("Forward"), true, transport, true);
    addButton(ToolbarButton::FrameAdvance, 0, tr("Frame Advance"), false, nullptr, false);
    addButton(ToolbarButton::Live, 15, tr("Live"), true, transport, true);
    m_toolbar->addSeparator();
    addButton(ToolbarButton::Full, 11, tr("Full"), true, layout, true);
    addButton(ToolbarButton::Multi, 13, tr("Multi"), true, layout, true);
    m_toolbar->addSeparator();

    // The toolbar's own button for what does not fit has no caption of its own.
    if (auto* more = m_toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));

    m_presetLabel = new QLabel(QStringLiteral("  "), m_toolbar);
    m_presetLabel->setObjectName(QStringLiteral("PresetLabel"));
    m_presetLabel->setFixedSize(16, 16);
    QFont presetFont(QStringLiteral("Arial"));
    presetFont.setPointSize(14);
    m_presetLabel->setFont(presetFont);
    m_toolbar->addWidget(m_presetLabel);
}

QAction* TClientDisplay::toolbarAction(ToolbarButton button) const
{
    return m_actions[size_t(button)];
}

// Shared dispatch for the plain toolbar events: calls the slot with the action as source, or logs
// the slot's name when none is set.
void TClientDisplay::raise(const ToolbarEvent& slot, const char* name, QObject* source)
{
    if (slot)
        slot(source);
    else
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("ClientDisplay: %1 Handler not defined").arg(QLatin1String(name)));
}

void TClientDisplay::onToolbarTriggered(ToolbarButton button)
{
    QObject* source = toolbarAction(button);
    switch (button) {
    case ToolbarButton::Pause:
        return raise(OnToolbarPause, "OnToolbarPause", source);
    case ToolbarButton::FrameReview:
        return raise(OnToolbarFrameReview, "OnToolbarFrameReview", source);
    case ToolbarButton::Play:
        return raise(OnToolbarPlay, "OnToolbarPlay", source);
    case ToolbarButton::FrameAdvance:
        return raise(OnToolbarFrameAdvance, "OnToolbarFrameAdvance", source);
    case ToolbarButton::Live:
        return raise(OnToolbarLive, "OnToolbarLive", source);
    case ToolbarButton::Full:
        return raise(OnToolbarFull, "OnToolbarFull", source);
    case ToolbarButton::Multi:
        // The Multi button raises OnToolbarQuad.
        return raise(OnToolbarQuad, "OnToolbarQuad", source);
    case ToolbarButton::Rewind:
        // The toolbar buttons always ask for the next speed, never send a plain notification.
        if (OnSpeedChangeREW)
            OnSpeedChangeREW(source, NextSpeed);
        else
            WriteDebugLine(Diagnostics::Messages,
                           QStringLiteral("ClientDisplay: OnToolbarRewindClick Handler not defined"));
        return;
    case ToolbarButton::Forward:
        if (OnSpeedChangeFF)
            OnSpeedChangeFF(source, NextSpeed);
        else
            WriteDebugLine(Diagnostics::Messages,
                           QStringLiteral("ClientDisplay: OnToolbarForwardClick Handler not defined"));
        return;
    }
}

// Unlike the toolbar, which always passes NextSpeed, these let a caller pass any speed to the same
// slots.
void TClientDisplay::DoSpeedChangeFF(QObject* sender, int speed)
{
    if (OnSpeedChangeFF)
        OnSpeedChangeFF(sender, speed);
    else
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("ClientDisplay: OnSpeedChangeFF Handler not defined"));
}

void TClientDisplay::DoSpeedChangeREW(QObject* sender, int speed)
{
    if (OnSpeedChangeREW)
        OnSpeedChangeREW(sender, speed);
    else
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("ClientDisplay: OnSpeedChangeREW Handler not defined"));
}

void TClientDisplay::SetDisplayMode(int mode)
{
    // The mode is kept both here and in the channel's control record before the tiles are
    // rearranged for it.
    m_mode = mode;
    m_client->control().displayMode = mode;
    ArrangeTiles();
}

void TClientDisplay::pushLayoutToDisplayThread()
{
    // Does nothing without a client, so a layout change never reaches a missing display thread.
    if (m_client)
        m_client->displayThread().setLayout(layoutSnapshot());
}

void TClientDisplay::setStretchToFill(bool on)
{
    // An unchanged setting returns early and spares a full re-arrangement.
    if (m_stretchToFill == on)
        return;
    m_stretchToFill = on;
    for (const auto& picture : m_pictures)
        if (picture)
            picture->setStretchToFill(on);
    // The tiles change shape with it.
    ArrangeTiles();
}

TileGeometry::VideoArea TClientDisplay::FitVideoArea(int reserve) const
{
    // Stretched pictures, and the full-screen view without "Aspect Ratio", fill the tiles of the old
    // arrangement; otherwise the tiles take the pictures' shape, so that no picture needs bars in its tile.
    if (m_stretchToFill || (m_fullScreen && !m_maintainAspectRatio))
        return TileGeometry::FitVideoArea(m_host->width(), m_host->height(), reserve, m_pixelAspect, m_fullScreen,
                                          m_maintainAspectRatio);
    // Picture-shaped tiles follow the frame aspect derived from the pixel aspect.
    const TileGeometry::VideoArea shaped = TileGeometry::FitPictureShapedArea(
        m_host->width(), m_host->height(), reserve, TileGeometry::FrameAspect(m_pixelAspect));
    // In a small window the time and date under a picture can need more width than the picture has.
    return TileGeometry::WidenForCaptions(shaped, m_host->width(), m_mode,
                                          m_statusBars[0]->leastWidthFor(QStringLiteral("00:00:00 00/00/0000")));
}

void TClientDisplay::ArrangeTiles()
{
    if (!m_host)
        return;
    // Every control is hidden first, so tiles the new mode does not place stay hidden.
    for (int i = 0; i < TileCount; ++i) {
        m_titleBars[size_t(i)]->hide();
        m_pictures[size_t(i)]->hide();
        m_statusBars[size_t(i)]->hide();
    }
    // Reserve gives the room the mode keeps outside the tiles; only the returned placements are
    // positioned and shown.
    m_placements = TileGeometry::ArrangeTiles(m_mode, FitVideoArea(TileGeometry::Reserve(m_mode)));
    for (const auto& p : m_placements) {
        const size_t i = size_t(p.tile - 1);
        m_titleBars[i]->setGeometry(p.titleRect());
        m_pictures[i]->setGeometry(p.pictureRect());
        m_statusBars[i]->setGeometry(p.statusRect());
        m_titleBars[i]->show();
        m_pictures[i]->show();
        m_statusBars[i]->show();
    }
    // Docked to the bottom edge: in stretch mode it fills the strip FitVideoArea left below the tiles.
    m_toolbar->setGeometry(0, m_host->height() - TileGeometry::ToolbarHeight, m_host->width(),
                           TileGeometry::ToolbarHeight);
    // The toolbar is shown only full screen without "Aspect Ratio", and is raised above any tile
    // it overlaps.
    m_toolbar->setVisible(m_fullScreen && !m_maintainAspectRatio);
    if (m_toolbar->isVisible())
        m_toolbar->raise();
    // The constructor's connection turns this into a fresh snapshot for the display thread.
    Q_EMIT layoutChanged();
}

void TClientDisplay::SetPauseButtons(bool paused)
{
    // Paused shows the frame-step buttons in place of Rewind and Forward, then the layout button
    // is checked again to match the mode.
    toolbarAction(ToolbarButton::Rewind)->setVisible(!paused);
    toolbarAction(ToolbarButton::Forward)->setVisible(!paused);
    toolbarAction(ToolbarButton::FrameReview)->setVisible(paused);
    toolbarAction(ToolbarButton::FrameAdvance)->setVisible(paused);
    PressLayoutButton();
}

void TClientDisplay::PressLayoutButton()
{
    // Any mode other than Full checks Multi; the exclusive group unchecks the other one.
    toolbarAction(m_mode == Full ? ToolbarButton::Full : ToolbarButton::Multi)->setChecked(true);
}

void TClientDisplay::PressPlayStateButton(bool playback, int playMode)
{
    // Live checks Live; in playback mode 0 checks Play, 1 Rewind, 2 Forward and 3 Pause, and any
    // other value leaves the checked button as it was.
    if (!playback) {
        toolbarAction(ToolbarButton::Live)->setChecked(true);
        return;
    }
    switch (playMode) {
    case 0:
        toolbarAction(ToolbarButton::Play)->setChecked(true);
        break;
    case 1:
        toolbarAction(ToolbarButton::Rewind)->setChecked(true);
        break;
    case 2:
        toolbarAction(ToolbarButton::Forward)->setChecked(true);
        break;
    case 3:
        toolbarAction(ToolbarButton::Pause)->setChecked(true);
        break;
    default:
        break;
    }
}

QLabel* TClientDisplay::titleBar(int tile) const
{
    // These accessors return null for a tile outside 1..TileCount.
    return (tile >= 1 && tile <= TileCount) ? m_titleBars[size_t(tile - 1)].data() : nullptr;
}

QLabel* TClientDisplay::statusBar(int tile) const
{
    return (tile >= 1 && tile <= TileCount) ? m_statusBars[size_t(tile - 1)].data() : nullptr;
}

TilePicture* TClientDisplay::tilePicture(int tile) const
{
    return (tile >= 1 && tile <= TileCount) ? m_pictures[size_t(tile - 1)].data() : nullptr;
}

TileLayoutSnapshot TClientDisplay::layoutSnapshot() const
{
    TileLayoutSnapshot s;
    s.displayMode = m_mode;
    // Only placed tiles get a size; the others keep QSize's default, which counts as empty.
    s.tileCount = TileGeometry::TileCount(m_mode);
    s.tileCameras = m_tileCameras.cameras(m_mode);
    // Pictures are decoded for the tiles' device pixels, so that they stay sharp on a scaled screen.
    const qreal ratio = m_host ? m_host->devicePixelRatioF() : 1.0;
    // With a ratio of 1.5, a 321x241 tile becomes 482x362 (481.5 and 361.5 rounded up); an empty
    // size, such as an unzoomed tile's, stays as it is.
    const auto devicePixels = [ratio](QSize size) {
        return size.isEmpty() ? size : QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
    };
    for (const auto& p : m_placements)
        s.tileSizes[size_t(p.tile - 1)] = devicePixels(QSize(p.width, p.pictureHeight));
    for (size_t i = 0; i < s.zoomedSizes.size(); ++i)
        s.zoomedSizes[i] = devicePixels(m_zoomedSizes[i]);
    return s;
}

void TClientDisplay::setZoomedSize(int tile, QSize size)
{
    // An out-of-range tile or an unchanged size returns early, so no snapshot is sent.
    if (tile < 1 || tile > TileCount || m_zoomedSizes[size_t(tile - 1)] == size)
        return;
    m_zoomedSizes[size_t(tile - 1)] = size;
    Q_EMIT layoutChanged();
}

QSize TClientDisplay::zoomedSize(int tile) const
{
    return (tile >= 1 && tile <= TileCount) ? m_zoomedSizes[size_t(tile - 1)] : QSize();
}

void TClientDisplay::showPicture(const DecodedPicture& picture)
{
    // Only the current mode's tiles are checked; picture.tiles marks which of them the picture was
    // decoded for.
    const int tiles = TileGeometry::TileCount(m_mode);
    bool painted = false;
    for (int i = 0; i < tiles; ++i) {
        if (!picture.tiles[size_t(i)])
            continue;
        const int tile = i + 1;
        // The picture was placed with the snapshot of its decoding; a layout or camera change since then
        // must not let it land in a tile that now shows another camera.
        if (m_tileCameras.camera(m_mode, tile) != picture.camera)
            continue;
        // An empty title, or empty time and date, leaves the bar's caption as it was; captions
        // update even when the image is null.
        if (!picture.details.title.isEmpty())
            setTileTitle(tile, picture.details.title);
        if (!picture.details.timeText.isEmpty() || !picture.details.dateText.isEmpty())
            setTileStatus(tile, picture.details.statusText());
        if (picture.image.isNull())
            continue;
        // The picture's own size decides its shape: the decoded image may be a reduction of it.
        const QSize source = picture.sourceSize.isEmpty() ? picture.image.size() : picture.sourceSize;
        m_pictures[size_t(i)]->setImage(picture.image, PixelShape::DisplayAspect(source, m_pixelAspect));
        // Swapped in rather than copy-assigned: the bytes are shared with a display worker, and the old value
        // must be released inline, where ThreadSanitizer sees the reference count (Qt's own assignment and
        // clear() release it inside the uninstrumented library).
        m_lastJpeg[size_t(i)] = QByteArray(picture.jpeg);
        painted = true;
        // Emitted once per tile that showed the picture.
        Q_EMIT picturePainted(tile, picture.camera, picture.sourceSize);
    }
    // The painted counter rises once per picture, however many tiles showed it.
    if (painted) {
        m_stats.painted.fetch_add(1, std::memory_order_relaxed);
        m_stats.markPictureShown();
    }
    // A clip being recorded takes a frame after every decoded picture, whichever tile shows it.
    if (!picture.image.isNull())
        Q_EMIT pictureDecoded();
}

QByteArray TClientDisplay::lastJpeg(int tile) const
{
    // Returns an empty array for a tile outside 1..TileCount.
    return (tile >= 1 && tile <= TileCount) ? m_lastJpeg[size_t(tile - 1)] : QByteArray();
}

void TClientDisplay::setTileTitle(int tile, const QString& text)
{
    // Reaches the CaptionBar directly, since titleBar() only returns a QLabel, so the caption gets
    // setCaption's skip of unchanged text and its font fitting.
    if (CaptionBar* bar = tile >= 1 && tile <= TileCount ? m_titleBars[size_t(tile - 1)].data() : nullptr)
        bar->setCaption(text);
}

void TClientDisplay::setTitleBarColour(int tile, const QColor& colour)
{
    QLabel* bar = titleBar(tile);
    if (!bar)
        return;
    // Starts from the host's palette, so an invalid colour resets the bar to the host's button
    // colour.
    QPalette palette = m_host->palette();
    if (colour.isValid())
        palette.setColor(QPalette::Button, colour);
    bar->setPalette(palette);
}

QColor TClientDisplay::titleBarColour(int tile) const
{
    const QLabel* bar = titleBar(tile);
    // An out-of-range tile gives an invalid colour.
    return bar ? bar->palette().color(QPalette::Button) : QColor();
}

void TClientDisplay::setTileStatus(int tile, const QString& text)
{
    if (CaptionBar* bar = tile >= 1 && tile <= TileCount ? m_statusBars[size_t(tile - 1)].data() : nullptr)
        bar->setCaption(text);
}

void TClientDisplay::clearTilePicture(int tile)
{
    if (TilePicture* picture = tilePicture(tile)) {
        picture->clear();
        m_lastJpeg[size_t(tile - 1)] = QByteArray(); // released inline, as above
    }
}

void TClientDisplay::clearTiles()
{
    for (int tile = 1; tile <= TileCount; ++tile) {
        // Clears all TileCount tiles, including those the current mode hides.
        clearTilePicture(tile);
        setTileTitle(tile, QString());
        setTileStatus(tile, QString());
    }
}

int TClientDisplay::tileOf(QObject* control) const
{
    // A control without a tag counts as tile 1.
    const QVariant tag = control->property("tag");
    return tag.isValid() ? tag.toInt() : 1;
}

bool TClientDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // A host resize re-arranges the tiles; returning false lets the host still handle the resize
    // itself.
    if (watched == m_host) {
        if (event->type() == QEvent::Resize)
            ArrangeTiles();
        return false;
    }
    // Bars react to a right press and a left release; unlike TilePicture, the release is not
    // checked against the bar's rect.
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            Q_EMIT tileRightPressed(tileOf(watched));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Q_EMIT tileClicked(tileOf(watched));
    }
    // The event is never consumed, so the bars still receive it.
    return false;
}
