/*
 * A vector of per-kind countdowns whose index is the KindId handed out by add(); kinds are never
 * removed, so ids stay valid, and find() turns any unknown id into a no-op or a zero.
 */
#include "session/RequestCountdowns.h"

#include "diagnostics/DebugLog.h"

RequestCountdowns::KindId RequestCountdowns::add(Kind kind)
{
    m_entries.push_back(Entry{std::move(kind), 0, 0});
    return KindId(m_entries.size() - 1);
}

RequestCountdowns::Entry* RequestCountdowns::find(KindId id)
{
    return id >= 0 && size_t(id) < m_entries.size() ? &m_entries[size_t(id)] : nullptr;
}

const RequestCountdowns::Entry* RequestCountdowns::find(KindId id) const
{
    return id >= 0 && size_t(id) < m_entries.size() ? &m_entries[size_t(id)] : nullptr;
}

void RequestCountdowns::arm(KindId id)
{
    // A kind whose start is 0 stays disarmed after arm().
    if (Entry* entry = find(id))
        entry->counter = entry->kind.start;
}

void RequestCountdowns::disarm(KindId id)
{
    if (Entry* entry = find(id))
        entry->counter = 0;
}

void RequestCountdowns::disarmAll()
{
    // Retry counts are left alone; resetRetries() clears them.
    for (Entry& entry : m_entries)
        entry.counter = 0;
}

int RequestCountdowns::value(KindId id) const
{
    const Entry* entry = find(id);
    return entry ? entry->counter : 0;
}

int RequestCountdowns::retryCount(KindId id) const
{
    const Entry* entry = find(id);
    return entry ? entry->retries : 0;
}

void RequestCountdowns::addRetry(KindId id)
{
    if (Entry* entry = find(id))
        ++entry->retries;
}

void RequestCountdowns::resetRetries(KindId id)
{
    if (Entry* entry = find(id))
        entry->retries = 0;
}

void RequestCountdowns::tick()
{
    // Expiry actions may arm or disarm other kinds (a retry re-sends a request of another kind), so the
    // entries are addressed by index and never cached across an action.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.counter > 1) {
            WriteDebugLine(Diagnostics::Timer, entry.kind.progressPrefix + QString::number(entry.counter) +
                                                   QLatin1Char('/') + QString::number(entry.kind.start));
            --entry.counter;
        } else if (entry.counter == 1) {
            if (!entry.kind.expiredLine.isEmpty())
                WriteDebugLine(Diagnostics::BoundsCheck, entry.kind.expiredLine);
            // The action owns the counter: if it neither re-arms nor disarms, the count stays 1
            // and the kind expires again on the next tick.
            if (entry.kind.onExpiry)
                entry.kind.onExpiry();
            else
                entry.counter = 0;
        }
    }
}
