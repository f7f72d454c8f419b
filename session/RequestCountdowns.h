#pragma once

#include <QString>
#include <functional>
#include <vector>

// One countdown per pending request kind, in whole seconds, counted down by the session's one-second tick.
// Each request kind registers itself once (start value, progress prefix, expiry line and action); a sender
// arms its kind, the matching reply disarms it, and an unanswered request expires on the N-th tick after
// being armed with N. Kinds are visited in the order they were registered.
class RequestCountdowns
{
public:
    using KindId = int;

    struct Kind
    {
        int start = 0;
        QString progressPrefix; // e.g. "Event Filter Timeout = "
        QString expiredLine;    // logged at level 4 on expiry; empty when the action logs its own line
        // Runs on expiry. Without an action the countdown is simply disarmed; an action that retries
        // re-arms (or disarms) the kind itself.
        std::function<void()> onExpiry;
    };

    KindId add(Kind kind);

    void arm(KindId id);
    void disarm(KindId id);
    void disarmAll();
    bool isArmed(KindId id) const { return value(id) != 0; }
    int value(KindId id) const;

    // Re-send bookkeeping: a request may be re-sent while its count is 2 or less (four sends at most).
    int retryCount(KindId id) const;
    void addRetry(KindId id);
    void resetRetries(KindId id);
    bool mayRetry(KindId id) const { return retryCount(id) <= MaxRetryCount; }

    // One second has passed.
    void tick();

    static constexpr int MaxRetryCount = 2;

private:
    struct Entry
    {
        Kind kind;
        int counter = 0;
        int retries = 0;
    };
    Entry* find(KindId id);
    const Entry* find(KindId id) const;

    std::vector<Entry> m_entries;
};
