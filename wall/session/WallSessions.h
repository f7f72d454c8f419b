#pragma once

#include "protocol/UnitClock.h"
#include "wall/session/WallUnitSession.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

// A camera of a unit shown in a tile of the page on screen, at the tile's picture size.
struct WallTileUse
{
    int unit = -1; // index into the wall's units
    int camera = 0;
    QSize size;
};

// The sessions of a wall: one WallUnitSession per unit, each asked for exactly the cameras that the tiles
// of the page on screen show. Units without a tile on the page are left idle.
class WallSessions : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void picture(int unit, int camera, const QImage& image, double displayAspect, const QString& recordTitle);
    // The state, the reconnect countdown or the titles of a unit changed.
    void unitChanged(int unit);
    // A unit refused the login: ask the operator once for its password.
    void loginRefused(int unit);

public:
    explicit WallSessions(QObject* parent = nullptr);
    ~WallSessions() override;

    // Replaces every unit (their sessions end); the index of a unit is its place in the list.
    void setUnits(const std::vector<WallUnit>& units);
    int addUnit(const WallUnit& unit);
    int unitCount() const { return int(m_sessions.size()); }
    WallUnitSession* session(int unit) const;
    // The unit already on the wall at this address and port, or -1.
    int find(const QString& address, quint16 port) const;

    void setTiles(const std::vector<WallTileUse>& tiles);

    // Every unit of the page in recorded playback from `from`, each paced by its own clock; back to live.
    void playAllFrom(UnitClock::UnitTime from);
    void liveAll();
    std::optional<UnitClock::UnitTime> playingFrom() const { return m_playFrom; }

    // The state a unit's tiles show.
    QString stateText(int unit) const;
    // The largest difference, in seconds, between the picture times of the tiles given; nothing before
    // two tiles have a picture.
    static std::optional<qint64> LargestDifference(const std::vector<quint64>& pictureTimes);
    std::optional<qint64> largestDifference(const std::vector<WallTileUse>& tiles) const;

private:
    void wire(int unit, WallUnitSession& session);

    std::vector<std::unique_ptr<WallUnitSession>> m_sessions;
    std::vector<WallTileUse> m_tiles;
    std::optional<UnitClock::UnitTime> m_playFrom;
};
