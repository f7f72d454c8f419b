#pragma once

#include "session/SessionRequest.h"
#include "wall/session/WallSessions.h"
#include "wall/ui/WallGridShape.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <vector>

class Discovery;
class QInputDialog;
class QLabel;
class QMenu;
class WallGrid;
class WallTile;
class WallUnitTree;

// Where the unit tree finds its units: the favourites file, the recent-address store and the main
// window's discovery (any of them may be missing).
struct WallSources
{
    QString favouritesPath;
    QString recentStorePath;
    Discovery* discovery = nullptr;
};

// The "Camera Wall" window: the unit tree beside a grid of tiles showing cameras of several units, each
// unit one session of its own. It never reaches the main window: opening a tile there is a signal.
class WallWindow : public QMainWindow
{
    Q_OBJECT

Q_SIGNALS:
    // A tile asked for its unit and camera in the main window, Full and live: the request a connection
    // file would make.
    void openInMainWindow(const SessionRequest& request);

public:
    explicit WallWindow(const WallSources& sources, QWidget* parent = nullptr);
    ~WallWindow() override;

    // The unit at this address and port, added to the wall when new; returns its index.
    int addUnit(const WallUnitAddress& unit);
    // A password for a unit, kept in memory for this run.
    void setPassword(int unit, const QByteArray& password);
    void setShape(const WallGridShape& shape);
    void setTile(int tile, int unit, int camera);
    void emptyTile(int tile);

    WallGrid& grid() const { return *m_grid; }
    WallTile* tile(int index) const;
    WallUnitTree& unitTree() const { return *m_tree; }
    WallSessions& sessions() { return m_sessions; }
    int currentTile() const { return m_currentTile; }
    // The largest difference between the tiles' picture times, as the status bar shows it.
    QString differenceText() const;

    // "Play all from": every unit of the page in playback from this local time; Live returns.
    void playAllFrom(const QDateTime& when);
    void liveAll();
    // The request that opens a tile's camera in the main window; empty address for an empty tile.
    SessionRequest openRequest(int tile) const;

    // The question about a unit's password, while it is open (tests answer it).
    QInputDialog* passwordQuestion(int unit) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TileUse
    {
        int unit = -1;
        int camera = 0;
    };

    void buildMenus();
    void buildShapeMenu(QMenu* menu);
    void fillTree();
    void refreshTile(int tile);
    void refreshUnit(int unit);
    void showPicture(int unit, int camera, const QImage& image, const QString& recordTitle);
    void pushTiles();
    void dropCamera(int tile, const QString& address, quint16 port, int camera);
    void chooseCamera(const QString& address, quint16 port, int camera);
    void showTileMenu(int tile, const QPoint& where);
    void askPassword(int unit);
    void askAddUnit();
    void askPlayAllFrom();
    void updateDifference();

    WallSources m_sources;
    WallSessions m_sessions;
    WallGrid* m_grid = nullptr;
    WallUnitTree* m_tree = nullptr;
    QLabel* m_difference = nullptr;
    std::vector<TileUse> m_tiles;
    int m_currentTile = 0;
    std::map<int, QPointer<QInputDialog>> m_questions;
    QTimer m_differenceTimer;
    QTimer m_pushTimer;
};
