#pragma once

#include "video/DecodedPicture.h"
#include "video/DisplayMode.h"
#include "video/TTCPClient.h"
#include "video/TileLayoutSnapshot.h"
#include "video/ui/CaptionBar.h"
#include "video/ui/TileCameras.h"
#include "video/ui/TileGeometry.h"
#include "video/ui/TilePicture.h"

#include <QByteArray>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QWidget;

// The multi-camera picture area of the main window: sixteen tiles (title bar, picture, status bar)
// arranged on a host panel for one of eight layouts, and the small playback toolbar that is seen only
// in full-screen stretch mode. It decides nothing about cameras or sessions: the controller fills its
// event slots and tells it the layout; pictures arrive from the display thread through showPicture.
class TClientDisplay : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The layout, its tile sizes or its cameras changed: the video channel client takes a new snapshot.
    void layoutChanged();
    // Mouse on any of a tile's three controls; the controller's tile handlers subscribe.
    void tileClicked(int tile);
    void tileDoubleClicked(int tile);
    void tileRightPressed(int tile);
    // A picture of `camera` was painted into a tile; sourceSize is the picture's own size.
    void picturePainted(int tile, int camera, QSize sourceSize);
    // A decoded picture has been painted (or, while recording, handed over without a tile to show it).
    void pictureDecoded();

public:
    using DisplayMode = Layouts::DisplayMode;
    using enum Layouts::DisplayMode;
    enum class ToolbarButton
    {
        Pause,
        Rewind,
        FrameReview,
        Play,
        Forward,
        FrameAdvance,
        Live,
        Full,
        Multi
    };
    static constexpr int TileCount = 16;
    // The speed argument of Rewind and Forward: "step to the next replay speed".
    static constexpr int NextSpeed = -6;

    using ToolbarEvent = std::function<void(QObject* sender)>;
    using SpeedEvent = std::function<void(QObject* sender, int speed)>;

    // Event slots, filled by the owner; an empty slot logs its "Handler not defined" line instead.
    ToolbarEvent OnToolbarPause;
    ToolbarEvent OnToolbarFrameReview;
    ToolbarEvent OnToolbarPlay;
    ToolbarEvent OnToolbarFrameAdvance;
    ToolbarEvent OnToolbarFull;
    ToolbarEvent OnToolbarQuad;
    ToolbarEvent OnToolbarLive;
    SpeedEvent OnSpeedChangeFF;
    SpeedEvent OnSpeedChangeREW;

    // Every control is parented by the host panel; any resize of the panel re-arranges the tiles. The
    // display creates the video channel client (and through it the display thread) and keeps the thread's
    // layout snapshot current.
    // The video channel client belongs to the session; the display shows what its display thread decodes.
    TClientDisplay(QWidget* hostPanel, TTCPClient& client, PictureStats& stats = PictureStats::instance());
    ~TClientDisplay() override;

    void SetDisplayMode(int mode);
    int displayMode() const { return m_mode; }
    void ArrangeTiles();
    TileGeometry::VideoArea FitVideoArea(int reserve) const;
    void SetPauseButtons(bool paused);
    void PressLayoutButton();
    void PressPlayStateButton(bool playback, int playMode);

    double pixelAspect() const { return m_pixelAspect; }
    void setPixelAspect(double aspect) { m_pixelAspect = aspect; }
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on) { m_fullScreen = on; }
    bool maintainAspectRatio() const { return m_maintainAspectRatio; }
    void setMaintainAspectRatio(bool on) { m_maintainAspectRatio = on; }
    // Pictures keep their true shape in their tiles unless the operator asks for them stretched to fill.
    bool stretchToFill() const { return m_stretchToFill; }
    void setStretchToFill(bool on);

    // Tile controls by tile number 1..16 (nullptr outside).
    QLabel* titleBar(int tile) const;
    QLabel* statusBar(int tile) const;
    TilePicture* tilePicture(int tile) const;
    QLabel* presetLabel() const { return m_presetLabel; }
    QToolBar* toolbar() const { return m_toolbar; }
    QAction* toolbarAction(ToolbarButton button) const;
    QWidget* hostPanel() const { return m_host; }
    // The video channel client, owned by the display for its whole life.
    TTCPClient& TCPClient() const { return *m_client; }

    // The camera of every tile of every layout; call publishTileCameras after changing it.
    TileCameras& tileCameras() { return m_tileCameras; }
    const TileCameras& tileCameras() const { return m_tileCameras; }
    void publishTileCameras() { Q_EMIT layoutChanged(); }

    // A digitally zoomed tile's decode size (empty: not zoomed); the display thread decodes its pictures
    // at the scale that size needs.
    void setZoomedSize(int tile, QSize size);
    QSize zoomedSize(int tile) const;

    // What the display thread needs to place pictures; taken on the GUI thread.
    TileLayoutSnapshot layoutSnapshot() const;

    // Paints a decoded picture into every flagged tile of the current layout that still shows its camera, and
    // updates their labels.
    void showPicture(const DecodedPicture& picture);
    // The JPEG that a tile shows now (for snapshots and recordings); empty when it shows none.
    QByteArray lastJpeg(int tile) const;

    void setTileTitle(int tile, const QString& text);
    // The active tile's title bar is red, the others the button-face colour (an invalid colour).
    void setTitleBarColour(int tile, const QColor& colour);
    QColor titleBarColour(int tile) const;
    void setTileStatus(int tile, const QString& text);
    // Empties one tile's picture (its labels stay).
    void clearTilePicture(int tile);
    // Every tile: picture emptied, title and status text "".
    void clearTiles();

    // Raise the events as the toolbar does; also used by the controller for explicit speeds.
    void DoSpeedChangeFF(QObject* sender, int speed);
    void DoSpeedChangeREW(QObject* sender, int speed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTiles();
    void createToolbar();
    QAction* addButton(ToolbarButton button, int imageIndex, const QString& hint, bool checkable, QActionGroup* group,
                       bool visible);
    void onToolbarTriggered(ToolbarButton button);
    void raise(const ToolbarEvent& slot, const char* name, QObject* source);
    int tileOf(QObject* control) const;

    void pushLayoutToDisplayThread();

    QPointer<QWidget> m_host;
    PictureStats& m_stats;
    // Created first and destroyed first: its display thread paints into the tiles below.
    QPointer<TTCPClient> m_client; // the session's, which may go first
    int m_mode = Full;
    double m_pixelAspect = TileGeometry::PalPixelAspect;
    bool m_fullScreen = false;
    bool m_maintainAspectRatio = false;
    bool m_stretchToFill = false;

    std::array<QPointer<CaptionBar>, TileCount> m_titleBars{};
    std::array<QPointer<TilePicture>, TileCount> m_pictures{};
    std::array<QPointer<CaptionBar>, TileCount> m_statusBars{};
    std::array<QByteArray, TileCount> m_lastJpeg{};
    std::array<QSize, TileCount> m_zoomedSizes{};
    std::vector<TileGeometry::TilePlacement> m_placements;
    TileCameras m_tileCameras;

    QPointer<QToolBar> m_toolbar;
    QPointer<QLabel> m_presetLabel;
    std::array<QAction*, 9> m_actions{};
};
