#pragma once

#include <QtGlobal>

// Where playback of an archive stands and how fast it moves, as a recorder's playback does: play at speed 5
// is real time, 6 to 11 are 2x to 64x, rewind runs backwards at its speed and pause stands still. Positions
// are unit milliseconds, kept within the archive's span; `nowMs` is a monotonic real-time reading.
class ArchiveClock
{
public:
    // The factor of a wire speed (its magnitude): 5 and below real time, 6..11 2^(speed-5), capped at 64.
    static int SpeedFactor(qint32 speed);

    void setSpan(qint64 firstMs, qint64 lastMs);
    qint64 firstMs() const { return m_first; }
    qint64 lastMs() const { return m_last; }

    void goTo(qint64 positionMs, qint64 nowMs);
    // Recorded milliseconds per real millisecond: negative while rewinding, 0 while paused.
    void setRate(int rate, qint64 nowMs);
    int rate() const { return m_rate; }
    qint64 position(qint64 nowMs) const;
    // The position has run into the end of the span in the direction of play.
    bool atBound(qint64 nowMs) const;

private:
    qint64 bounded(qint64 positionMs) const;

    qint64 m_first = 0;
    qint64 m_last = 0;
    qint64 m_anchorPosition = 0;
    qint64 m_anchorReal = 0;
    int m_rate = 0;
};
