#pragma once

#include "session/SessionRequest.h"
#include "wall/WallCredentials.h"
#include "wall/WallDocument.h"
#include "wall/WallTour.h"
#include "wall/session/WallSessions.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <optional>

class Discovery;
class QInputDialog;
class QLabel;
class QMenu;
class WallGridView;
class WallTileView;
class WallUnitTree;

// Where the unit tree finds its units: the favourites file, the recent-address store (which also keeps
// the recent walls) and the main window's discovery (any of them may be missing); and where passwords
// are kept (the keyring unless told otherwise).
struct WallSources
{
    QString favouritesPath;
    QString recentStorePath;
    Discovery* discovery = nullptr;
    std::optional<WallCredentials::Storage> passwords;
};

// The "Camera Wall" window: the unit tree beside the tiles of one page of a wall, each unit of the wall one
// session of its own. Walls are files with pages and a tour. It never reaches the main window: opening a
// tile there is a signal.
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

    // A wall file replaces the wall on screen; a file that cannot be read says why and changes nothing.
    bool openWall(const QString& path);
    bool saveWall(const QString& path);
    const WallDocument& document() const { return m_document; }
    QString wallPath() const { return m_path; }

    // The unit at this address and port, added to the wall when new; its index, or -1 when not valid.
    int addUnit(const WallUnit& unit);
    // A password for a unit, kept in memory for this run (and offered to the keyring when `keep`).
    void setPassword(int unit, const QByteArray& password, bool keep = false);

    int currentPage() const { return m_page; }
    void showPage(int page);
    int addPage();
    void removePage();
    void setGrid(const WallGrid& grid);
    void setTile(int tile, int unit, int camera);
    void emptyTile(int tile);
    void setTourSeconds(int seconds);
    WallTour& tour() { return m_tour; }

    WallGridView& grid() const { return *m_grid; }
    WallTileView* tile(int index) const;
    WallUnitTree& unitTree() const { return *m_tree; }
    WallSessions& sessions() { return m_sessions; }
    int currentTile() const { return m_currentTile; }
    // The largest difference between the tiles' picture times, as the status bar shows it.
    QString differenceText() const;
    QString passwordNotice() const;

    // "Play all from": every unit of the page in playback from this time as typed; Live returns.
    void playAllFrom(const QDateTime& when);
    void liveAll();
    // The request that opens a tile's camera in the main window; empty address for an empty tile.
    SessionRequest openRequest(int tile) const;

    // The question about a unit's password while it is open (tests answer it).
    QInputDialog* passwordQuestion(int unit) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // WallWindowMenus.cpp
    void buildMenus();
    void buildGridMenu(QMenu* menu);
    void fillRecentWalls(QMenu* menu);
    void askOpenWall();
    void askSaveWall(bool choosePath);
    void askAddUnit();
    void askPlayAllFrom();
    void askTourSeconds();
    void askColumnsAndRows();
    void warn(const QString& text);

    // WallWindow.cpp
    const WallPage& page() const { return m_document.pages().at(m_page); }
    void wallReplaced();
    void rememberWall();
    void fillTree();
    void fillAddedUnits();
    void refreshTile(int tile);
    void refreshUnit(int unit);
    void refreshStatus();
    void showPicture(int unit, int camera, const QImage& image, double displayAspect, const QString& recordTitle);
    void pushTiles();
    void dropCamera(int tile, const QString& address, quint16 port, int camera);
    void chooseCamera(const QString& address, quint16 port, int camera);
    void showTileMenu(int tile, const QPoint& where);
    void readPassword(int unit);
    void passwordFound(const QString& account, const QString& password);
    void askPassword(int unit, bool refused);
    void updateDifference();

    WallSources m_sources;
    WallDocument m_document;
    QString m_path;
    int m_page = 0;
    WallCredentials m_credentials;
    WallSessions m_sessions;
    WallTour m_tour;
    WallGridView* m_grid = nullptr;
    WallUnitTree* m_tree = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLabel* m_difference = nullptr;
    QAction* m_tourAction = nullptr;
    int m_currentTile = 0;
    std::map<int, QPointer<QInputDialog>> m_questions;
    QTimer m_differenceTimer;
    QTimer m_pushTimer;
};
