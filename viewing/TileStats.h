#pragma once

#include <QSize>
#include <QtGlobal>
#include <array>
#include <deque>

// Per-tile statistics over a sliding window: pictures a second and kbit/s of the tile's camera as they
// arrive from the unit, the resolution of the last picture painted, and the pictures of that camera that
// arrived in the window but were never painted into the tile (dropped). Times are milliseconds of any
// steady clock; the caller gives them, so tests drive the window themselves.
class TileStats
{
public:
    static constexpr int Tiles = 16;
    static constexpr int Cameras = 16;
    static constexpr qint64 WindowMs = 2000;

    struct Figures
    {
        double picturesPerSecond = 0.0;
        double kbitPerSecond = 0.0;
        QSize resolution;
        int dropped = 0;
    };

    // A picture of a camera (1..16) came off the video channel; others are ignored.
    void pictureReceived(int camera, qint64 bytes, qint64 nowMs);
    // A picture of `camera` was painted into a tile (1..16) at its own (undecimated) size.
    void picturePainted(int tile, int camera, QSize resolution, qint64 nowMs);
    // The figures of a tile that shows `camera`.
    Figures figures(int tile, int camera, qint64 nowMs);
    // A tile now shows something else: its figures start afresh.
    void clearTile(int tile);
    void clear();

private:
    struct Arrival
    {
        qint64 at = 0;
        qint64 bytes = 0;
    };
    struct Painted
    {
        qint64 at = 0;
        int camera = 0;
    };
    void expire(qint64 nowMs);

    std::array<std::deque<Arrival>, Cameras> m_arrivals;
    std::array<std::deque<Painted>, Tiles> m_painted;
    std::array<QSize, Tiles> m_resolution{};
    qint64 m_firstArrival = -1; // the window is shorter until it has filled once
};
