/*
 * Keeps three failure tables keyed by lower-cased user name, by address group and by exact
 * address. recordFailure and holdAnswer add to the first two, and delayMs turns the larger of
 * those two counts into a delay. The exact-address table is filled only when a lock-out limit is
 * set, and isLockedOut reads it. Entries age out ForgetAfterMs after their last failure, lazily
 * whenever they are read or written, and MaximumEntries bounds each table.
 */
#include "unit/LoginThrottle.h"

#include <algorithm>

LoginThrottle::LoginThrottle(int maxFailures, int lockoutSeconds)
    : m_maxFailures(maxFailures), m_lockoutMs(qint64(lockoutSeconds) * 1000)
{}

QString LoginThrottle::AddressGroup(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        if ((v4 >> 24) == 127)
            return QStringLiteral("loopback");
        return QHostAddress(v4).toString();
    }
    if (address.isLoopback())
        return QStringLiteral("loopback");
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        Q_IPV6ADDR bytes = address.toIPv6Address();
        // Zeroing bytes 8 to 15 keeps the /64 prefix: 2001:db8:1:2:a:b:c:d gives the key
        // 2001:db8:1:2::/64.
        std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
        return QHostAddress(bytes).toString() + QStringLiteral("/64");
    }
    return address.toString();
}

qint64 LoginThrottle::DelayForFailures(int failures)
{
    // With three free failures, 4 failures give 250 ms, 5 give 500 and 9 give 8000. From 10 on,
    // 250 << 6 = 16000 reaches the cap.
    if (failures <= FreeFailures)
        return 0;
    const int doublings = failures - FreeFailures - 1;
    // The cap is reached long before the shift could overflow.
    if (doublings >= 16)
        return MaximumDelayMs;
    return std::min(MaximumDelayMs, FirstDelayMs << doublings);
}

QString LoginThrottle::UserKey(QByteArrayView user)
{
    return QString::fromLatin1(user.toByteArray().toLower());
}

int LoginThrottle::failuresOf(QHash<QString, Failures>& table, const QString& key, qint64 nowMs) const
{
    const auto it = table.find(key);
    if (it == table.end())
        return 0;
    if (nowMs - it->lastMs >= ForgetAfterMs) {
        table.erase(it);
        return 0;
    }
    return it->count;
}

void LoginThrottle::addFailure(QHash<QString, Failures>& table, const QString& key, qint64 nowMs)
{
    // A key already present never evicts anything. A new key in a full table first sweeps out
    // every expired entry, and drops one live entry only if that freed nothing.
    if (!table.contains(key) && table.size() >= MaximumEntries) {
        for (auto it = table.begin(); it != table.end();)
            it = nowMs - it->lastMs >= ForgetAfterMs ? table.erase(it) : std::next(it);
        if (table.size() >= MaximumEntries) {
            // Entries still within the free failures go first, so that a flood of made-up names cannot push
            // out the count of a name that is being guessed.
            const auto stalest = std::min_element(table.begin(), table.end(), [](const Failures& a, const Failures& b) {
                // false sorts before true, so the oldest entry at or below the free failures is
                // chosen before any other.
                return std::pair(a.count > FreeFailures, a.lastMs) < std::pair(b.count > FreeFailures, b.lastMs);
            });
            table.erase(stalest);
        }
    }
    Failures& f = table[key];
    // A stale count that no sweep removed restarts at 1 instead of resuming.
    if (f.count > 0 && nowMs - f.lastMs >= ForgetAfterMs)
        f.count = 0;
    f.count = std::min(f.count + 1, 1000);
    f.lastMs = nowMs;
}

qint64 LoginThrottle::delayMs(QByteArrayView user, const QHostAddress& peer, qint64 nowMs)
{
    const int failures =
        std::max(failuresOf(m_byUser, UserKey(user), nowMs), failuresOf(m_byGroup, AddressGroup(peer), nowMs));
    return DelayForFailures(failures);
}

bool LoginThrottle::isLockedOut(const QHostAddress& peer, qint64 nowMs)
{
    if (m_maxFailures <= 0)
        return false;
    // Locked while the count has reached the limit and less than m_lockoutMs has passed since the
    // last failure. Each failure moves lastMs on, and expiry erases the entry so the count
    // restarts from zero.
    const auto it = m_lockout.find(peer.toString());
    if (it == m_lockout.end() || it->count < m_maxFailures)
        return false;
    if (nowMs - it->lastMs >= m_lockoutMs) {
        m_lockout.erase(it);
        return false;
    }
    return true;
}

bool LoginThrottle::recordFailure(QByteArrayView user, const QHostAddress& peer, qint64 nowMs)
{
    addFailure(m_byUser, UserKey(user), nowMs);
    addFailure(m_byGroup, AddressGroup(peer), nowMs);
    if (m_maxFailures <= 0)
        return false;
    const QString key = peer.toString();
    addFailure(m_lockout, key, nowMs);
    return m_lockout.value(key).count >= m_maxFailures;
}

void LoginThrottle::recordSuccess(QByteArrayView user, const QHostAddress& peer)
{
    m_byUser.remove(UserKey(user));
    m_byGroup.remove(AddressGroup(peer));
    m_lockout.remove(peer.toString());
}

void LoginThrottle::holdAnswer(QByteArrayView user, const QHostAddress& peer, qint64 nowMs)
{
    addFailure(m_byUser, UserKey(user), nowMs);
    addFailure(m_byGroup, AddressGroup(peer), nowMs);
}

void LoginThrottle::releaseAnswer(QByteArrayView user, const QHostAddress& peer)
{
    // removeFailure only decrements and leaves lastMs as holdAnswer set it, so a count of zero
    // keeps its entry until it ages out.
    removeFailure(m_byUser, UserKey(user));
    removeFailure(m_byGroup, AddressGroup(peer));
}

void LoginThrottle::removeFailure(QHash<QString, Failures>& table, const QString& key)
{
    const auto it = table.find(key);
    if (it != table.end() && it->count > 0)
        --it->count;
}
