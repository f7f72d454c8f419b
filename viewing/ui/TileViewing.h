#pragma once

#include "viewing/TileStats.h"
#include "viewing/ZoomState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <array>
#include <optional>
#include <utility>

class QAction;
class TClientDisplay;
class TTCPClient;
class TileOverlay;

// Digital zoom and statistics on the client display's tiles. The wheel over a tile zooms about the pointer,
// a left drag pans a zoomed tile, and the display then has the tile's pictures decoded at the scale the
// zoomed view needs. Clicks and double-clicks pass through untouched: selecting a tile and switching to and
// from Full work as ever. A tile keeps its zoom while it shows the same camera in the same layout. "Reset Zoom"
// (Ctrl+0) and "Tile Statistics" (Ctrl+I) act on the selected tile and on every tile; the owner puts the two actions in
// the picture menu and on the window for their keys.
class TileViewing : public QObject
{
    Q_OBJECT

public:
    static constexpr int StatsRefreshMs = 500;

    TileViewing(TClientDisplay& display, TTCPClient& client, QObject* parent = nullptr);
    ~TileViewing() override;

    QAction* resetZoomAction() const { return m_resetZoom; }
    QAction* statisticsAction() const { return m_statistics; }

    const ZoomState& zoom(int tile) const;
    // The tile the keys and the menu act on: the last one clicked (tile 1 in Full).
    int selectedTile() const;
    void resetZoom(int tile);
    // Every tile back to the whole picture (a new session).
    void resetAllZoom();
    void setStatisticsShown(bool shown);
    bool statisticsShown() const { return m_statsShown; }
    // The figures a tile shows now.
    TileStats::Figures figures(int tile);
    // The overlay's texts are refreshed (also by the timer while statistics are shown).
    void refreshOverlays();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(int tile);
    int tileOf(QObject* watched) const;
    int cameraOf(int tile) const;
    // A tile that now shows another camera, or belongs to another layout, starts with the whole picture.
    void followLayout();
    qint64 now() const { return m_clock.elapsed(); }

    TClientDisplay& m_display;
    std::array<ZoomState, 16> m_zoom{};
    std::array<QPointer<TileOverlay>, 16> m_overlays{};
    std::array<std::optional<QPointF>, 16> m_dragFrom{};
    std::array<std::pair<int, int>, 16> m_shows{}; // (layout, camera) each tile showed when last looked at
    int m_selected = 1;
    TileStats m_stats;
    bool m_statsShown = false;
    QElapsedTimer m_clock;
    QTimer m_refresh;
    QAction* m_resetZoom = nullptr;
    QAction* m_statistics = nullptr;
};
