/*
 * Counts silence in five-second steps: with limit 10, the ticks at 0, 5 and 10 return false, and
 * the fourth, at 15, returns true.
 */
#include "protocol/SilenceWatchdog.h"

#include "diagnostics/DebugLog.h"

bool SilenceWatchdog::tick(quint32 limit)
{
    const QString progress = m_linePrefix + QString::number(m_seconds) + QLatin1Char('/') + QString::number(limit);
    if (limit < m_seconds) {
        WriteDebugLine(Diagnostics::Messages, progress);
        return true;
    }
    WriteDebugLine(m_seconds < TickSeconds ? Diagnostics::Timer : Diagnostics::BoundsCheck, progress);
    m_seconds += TickSeconds;
    return false;
}
