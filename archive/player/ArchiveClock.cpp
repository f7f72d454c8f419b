/*
 * The position is derived, not stored: an anchor pair (position, real time) plus the rate gives
 * anchor + elapsed * rate, clamped to the span. goTo() and setRate() re-anchor at nowMs, so later
 * readings count from there.
 */
#include "archive/player/ArchiveClock.h"

#include <algorithm>

int ArchiveClock::SpeedFactor(qint32 speed)
{
    const qint64 magnitude = qAbs(qint64(speed));
    if (magnitude <= 5)
        return 1;
    // For example, speed 7 gives 1 << 2 = 4, and speed 20 is capped at 1 << 6 = 64; negative
    // speeds use their magnitude.
    return 1 << std::min<qint64>(magnitude - 5, 6);
}

void ArchiveClock::setSpan(qint64 firstMs, qint64 lastMs)
{
    m_first = firstMs;
    m_last = std::max(firstMs, lastMs);
    m_anchorPosition = bounded(m_anchorPosition);
}

qint64 ArchiveClock::bounded(qint64 positionMs) const
{
    return std::clamp(positionMs, m_first, m_last);
}

void ArchiveClock::goTo(qint64 positionMs, qint64 nowMs)
{
    m_anchorPosition = bounded(positionMs);
    m_anchorReal = nowMs;
}

void ArchiveClock::setRate(int rate, qint64 nowMs)
{
    // Re-anchors at the current position first, so the distance already played at the old rate is
    // kept.
    m_anchorPosition = position(nowMs);
    m_anchorReal = nowMs;
    m_rate = rate;
}

qint64 ArchiveClock::position(qint64 nowMs) const
{
    // A long pause at a high rate cannot overflow: the elapsed time is bounded by the span first.
    const qint64 span = m_last - m_first;
    // A reading earlier than the anchor counts as no time elapsed.
    const qint64 elapsed = std::clamp<qint64>(nowMs - m_anchorReal, 0, span + 1);
    return bounded(m_anchorPosition + elapsed * m_rate);
}

bool ArchiveClock::atBound(qint64 nowMs) const
{
    const qint64 p = position(nowMs);
    return (m_rate > 0 && p >= m_last) || (m_rate < 0 && p <= m_first);
}
