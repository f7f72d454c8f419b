/*
 * Keeps a recorded position as an anchor pair plus a rate, so position() is computed from real
 * time rather than advanced by ticks; set and goTo move the anchor.
 */
#include "unit/RecordingClock.h"

int RecordingClock::SpeedFactor(qint32 speed)
{
    const qint64 magnitude = qAbs(qint64(speed));
    if (magnitude <= 5)
        return 1;
    // Speed 8 gives 1 << 3 = 8; speed 20 is capped at 1 << 6 = 64.
    return 1 << qMin<qint64>(magnitude - 5, 6);
}

void RecordingClock::anchor(qint64 nowMs)
{
    m_anchorPosition = position(nowMs);
    m_anchorReal = nowMs;
}

int RecordingClock::set(quint32 playMode, qint32 speed, qint64 nowMs, qint64 framePeriodMs)
{
    // Re-anchoring first keeps the position continuous across the change of rate.
    anchor(nowMs);
    m_mode = playMode;
    switch (playMode) {
    case Play:
        m_rate = SpeedFactor(speed);
        return 0;
    case Rewind:
        m_rate = -SpeedFactor(speed);
        return 0;
    case FastForward:
        m_rate = SpeedFactor(speed);
        return 0;
    default: {
        m_rate = 0;
        const int step = speed > 0 ? 1 : (speed < 0 ? -1 : 0);
        m_anchorPosition = qBound<qint64>(0, m_anchorPosition + step * framePeriodMs, nowMs);
        return step;
    }
    }
}

void RecordingClock::goTo(qint64 positionMs, qint64 nowMs)
{
    m_anchorPosition = qBound<qint64>(0, positionMs, nowMs);
    m_anchorReal = nowMs;
}

qint64 RecordingClock::position(qint64 nowMs) const
{
    const qint64 moved = m_anchorPosition + (nowMs - m_anchorReal) * m_rate;
    return qBound<qint64>(0, moved, nowMs);
}
