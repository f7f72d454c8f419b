#include "diagnostics/LineRateLimit.h"

#include <algorithm>

LineRateLimit::LineRateLimit(int linesPerSecond) : m_perSecond(std::max(1, linesPerSecond)) {}

void LineRateLimit::setLinesPerSecond(int linesPerSecond)
{
    m_perSecond = std::max(1, linesPerSecond);
}

QString LineRateLimit::Summary(qint64 count)
{
    return QStringLiteral("... %1 debug lines dropped (rate limit)").arg(count);
}

bool LineRateLimit::admit(qint64 nowMs, qint64* droppedBefore)
{
    *droppedBefore = 0;
    // A clock that went backwards (it should not) starts a new second rather than stopping every line.
    if (!m_started || nowMs - m_windowStart >= WindowMs || nowMs < m_windowStart) {
        *droppedBefore = m_dropped;
        m_dropped = 0;
        m_started = true;
        m_windowStart = nowMs;
        m_written = 0;
    }
    if (m_written >= m_perSecond) {
        ++m_dropped;
        return false;
    }
    ++m_written;
    return true;
}

qint64 LineRateLimit::takeDropped(qint64 nowMs)
{
    if (m_dropped == 0 || msUntilSummary(nowMs) > 0)
        return 0;
    const qint64 dropped = m_dropped;
    m_dropped = 0;
    // The summary is written in the next second; it counts as its first line.
    m_windowStart = nowMs;
    m_written = 1;
    return dropped;
}

qint64 LineRateLimit::msUntilSummary(qint64 nowMs) const
{
    if (nowMs < m_windowStart)
        return 0;
    return std::max<qint64>(0, WindowMs - (nowMs - m_windowStart));
}
