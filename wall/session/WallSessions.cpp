/*
 * Owns one WallUnitSession per wall unit, indexed by its place in the list, and republishes each
 * session's signals tagged with that index. setTiles() drives the sessions: it folds the page's
 * tiles into a per-unit map of camera to largest tile size, hands every session its map, stops
 * sessions left without cameras and starts the rest. playAllFrom() and liveAll() switch every
 * session's mode and remember it, so sessions that gain a tile later join playback.
 */
#include "wall/session/WallSessions.h"

#include <algorithm>
#include <map>

WallSessions::WallSessions(QObject* parent) : QObject(parent) {}

WallSessions::~WallSessions() = default;

void WallSessions::setUnits(const std::vector<WallUnit>& units)
{
    // Clearing destroys the old sessions, which close their connections, and forgets the tiles;
    // indexes start again from 0.
    m_sessions.clear();
    m_tiles.clear();
    for (const WallUnit& unit : units)
        addUnit(unit);
}

int WallSessions::addUnit(const WallUnit& unit)
{
    const int index = int(m_sessions.size());
    m_sessions.push_back(std::make_unique<WallUnitSession>(unit));
    // The index is captured by the wiring lambdas, so reordering m_sessions would tag signals with
    // the wrong unit.
    wire(index, *m_sessions.back());
    return index;
}

WallUnitSession* WallSessions::session(int unit) const
{
    if (unit < 0 || unit >= unitCount())
        return nullptr;
    return m_sessions[size_t(unit)].get();
}

int WallSessions::find(const QString& address, quint16 port) const
{
    for (int i = 0; i < unitCount(); ++i) {
        const WallUnit& unit = m_sessions[size_t(i)]->unit();
        if (unit.address == address && unit.port == port)
            return i;
    }
    return -1;
}

void WallSessions::wire(int unit, WallUnitSession& session)
{
    // Each lambda carries the unit's index so the wall's signals say which unit spoke;
    // stateChanged and titlesChanged both become unitChanged.
    connect(&session, &WallUnitSession::picture, this,
            [this, unit](int camera, const QImage& image, double displayAspect, const QString& title) {
                Q_EMIT picture(unit, camera, image, displayAspect, title);
            });
    connect(&session, &WallUnitSession::stateChanged, this, [this, unit] { Q_EMIT unitChanged(unit); });
    connect(&session, &WallUnitSession::titlesChanged, this, [this, unit] { Q_EMIT unitChanged(unit); });
    connect(&session, &WallUnitSession::loginRefused, this, [this, unit] { Q_EMIT loginRefused(unit); });
}

void WallSessions::setTiles(const std::vector<WallTileUse>& tiles)
{
    m_tiles = tiles;
    std::vector<std::map<int, QSize>> cameras(m_sessions.size());
    for (const WallTileUse& tile : tiles) {
        // Tiles with an unknown unit or a camera outside 1..16 are ignored.
        if (tile.unit < 0 || tile.unit >= unitCount() || tile.camera < 1 || tile.camera > 16)
            continue;
        // expandedTo takes the larger width and the larger height separately: tiles of one camera
        // at 640x240 and 320x480 ask for 640x480.
        QSize& size = cameras[size_t(tile.unit)][tile.camera];
        size = size.expandedTo(tile.size);
    }
    for (int i = 0; i < unitCount(); ++i) {
        WallUnitSession& session = *m_sessions[size_t(i)];
        // Every session gets its map, an empty one included, before being stopped or started.
        session.setCameras(cameras[size_t(i)]);
        if (cameras[size_t(i)].empty()) {
            if (session.isStarted())
                session.stop();
            continue;
        }
        // A session joining the page while the wall plays back starts from the same time as the
        // others.
        if (m_playFrom && !session.isPlayback())
            session.playFrom(*m_playFrom);
        if (!session.isStarted())
            session.start();
    }
}

void WallSessions::playAllFrom(UnitClock::UnitTime from)
{
    m_playFrom = from;
    // Units with no camera on the page keep their mode; setTiles puts them into playback when they
    // get a tile.
    for (const auto& session : m_sessions)
        if (!session->cameras().empty())
            session->playFrom(from);
}

void WallSessions::liveAll()
{
    m_playFrom.reset();
    for (const auto& session : m_sessions)
        session->goLive();
}

QString WallSessions::stateText(int unit) const
{
    const WallUnitSession* s = session(unit);
    // A unit that is not started gives an empty text rather than its last phase.
    return s && s->isStarted() ? s->caption() : QString();
}

std::optional<qint64> WallSessions::LargestDifference(const std::vector<quint64>& pictureTimes)
{
    qint64 earliest = 0;
    qint64 latest = 0;
    int counted = 0;
    for (const quint64 time : pictureTimes) {
        // A zero time means the tile has had no picture yet, so it is left out.
        if (time == 0)
            continue;
        // The seconds of a UnitTime are its high word.
        const qint64 seconds = UnitClock::UnitTime::fromU64(time).seconds;
        // The first counted time seeds both bounds: seconds of 100, 103 and 98, with one zero
        // skipped, give 103 - 98 = 5.
        earliest = counted ? std::min(earliest, seconds) : seconds;
        latest = counted ? std::max(latest, seconds) : seconds;
        ++counted;
    }
    if (counted < 2)
        return std::nullopt;
    return latest - earliest;
}

std::optional<qint64> WallSessions::largestDifference(const std::vector<WallTileUse>& tiles) const
{
    std::vector<quint64> times;
    for (const WallTileUse& tile : tiles)
        if (const WallUnitSession* s = session(tile.unit))
            times.push_back(s->pictureTime(tile.camera));
    return LargestDifference(times);
}
