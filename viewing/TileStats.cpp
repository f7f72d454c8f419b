/*
 * Keeps sliding two-second records per camera of arrivals (time and bytes) and per tile of paints
 * (time and camera). Every call prunes them through expire, and figures turns them into rates and
 * a dropped count for one tile and camera. Callers pass the clock, and tile or camera numbers
 * outside 1..16 are ignored.
 */
#include "viewing/TileStats.h"

#include <algorithm>

void TileStats::pictureReceived(int camera, qint64 bytes, qint64 nowMs)
{
    if (camera < 1 || camera > Cameras)
        return;
    // The first arrival ever starts the clock that shortens the rate's span until two seconds have
    // passed.
    if (m_firstArrival < 0)
        m_firstArrival = nowMs;
    // Negative byte counts are taken as zero.
    m_arrivals[size_t(camera - 1)].push_back({nowMs, std::max<qint64>(0, bytes)});
    expire(nowMs);
}

void TileStats::picturePainted(int tile, int camera, QSize resolution, qint64 nowMs)
{
    if (tile < 1 || tile > Tiles)
        return;
    m_painted[size_t(tile - 1)].push_back({nowMs, camera});
    m_resolution[size_t(tile - 1)] = resolution;
    expire(nowMs);
}

void TileStats::expire(qint64 nowMs)
{
    // An entry exactly WindowMs old is already out: at 5000 ms, an entry made at 3000 ms is
    // removed.
    const qint64 oldest = nowMs - WindowMs;
    for (auto& arrivals : m_arrivals)
        while (!arrivals.empty() && arrivals.front().at <= oldest)
            arrivals.pop_front();
    for (auto& painted : m_painted)
        while (!painted.empty() && painted.front().at <= oldest)
            painted.pop_front();
}

TileStats::Figures TileStats::figures(int tile, int camera, qint64 nowMs)
{
    Figures f;
    if (tile < 1 || tile > Tiles || camera < 1 || camera > Cameras)
        return f;
    expire(nowMs);
    const auto& arrivals = m_arrivals[size_t(camera - 1)];
    // Until the window has filled once, the rate is over the time since the first picture.
    const qint64 span = m_firstArrival < 0 ? WindowMs : std::clamp<qint64>(nowMs - m_firstArrival, 1, WindowMs);
    qint64 bytes = 0;
    for (const Arrival& a : arrivals)
        bytes += a.bytes;
    // For example, 10 arrivals of 5000 bytes with 1000 ms since the first give 10 pictures/s. The
    // same arrivals give 400 kbit/s, because bytes * 8 / ms is bits per ms, which equals kbit/s.
    f.picturesPerSecond = double(arrivals.size()) * 1000.0 / double(span);
    f.kbitPerSecond = double(bytes) * 8.0 / double(span);
    const auto& painted = m_painted[size_t(tile - 1)];
    const auto shown =
        std::count_if(painted.begin(), painted.end(), [camera](const Painted& p) { return p.camera == camera; });
    // Arrivals of the camera minus its paints in this tile, never below zero. Paints of the same
    // camera into other tiles do not reduce it.
    f.dropped = int(std::max<qint64>(0, qint64(arrivals.size()) - qint64(shown)));
    f.resolution = m_resolution[size_t(tile - 1)];
    return f;
}

void TileStats::clearTile(int tile)
{
    if (tile < 1 || tile > Tiles)
        return;
    // Only the tile's paints and resolution are cleared. The camera's arrivals, shared by every
    // tile that shows that camera, stay.
    m_painted[size_t(tile - 1)].clear();
    m_resolution[size_t(tile - 1)] = QSize();
}

void TileStats::clear()
{
    *this = TileStats();
}
