/*
 * Counts failed logins per peer address and keeps granted logins per peer and user. A peer is
 * locked out once its failures reach maxFailures, until lockoutSeconds have passed since its last
 * failure; a maxFailures of 0 or less turns the lockout off. A grant lets a user reopen channels
 * while one is open, or within the grace period after the last close or the login.
 */
#include "unit/LoginLedger.h"

LoginLedger::LoginLedger(int maxFailures, int lockoutSeconds, int reopenGraceSeconds)
    : m_maxFailures(maxFailures), m_lockoutMs(qint64(lockoutSeconds) * 1000),
      m_graceMs(qint64(reopenGraceSeconds) * 1000)
{}

bool LoginLedger::isLockedOut(const QHostAddress& peer)
{
    if (m_maxFailures <= 0)
        return false;
    auto it = m_failures.find(peer.toString());
    if (it == m_failures.end() || it->count < m_maxFailures)
        return false;
    // Example: with maxFailures 3 and a 60 s lockout, the peer stays locked until 60 s after its
    // third failure; then the entry is dropped and counting starts again from zero.
    if (it->since.hasExpired(m_lockoutMs)) {
        m_failures.erase(it);
        return false;
    }
    return true;
}

bool LoginLedger::recordFailure(const QHostAddress& peer)
{
    if (m_maxFailures <= 0)
        return false;
    Failures& f = m_failures[peer.toString()];
    ++f.count;
    f.since.start();
    return f.count >= m_maxFailures;
}

void LoginLedger::recordSuccess(const QHostAddress& peer, const QByteArray& user)
{
    m_failures.remove(peer.toString());
    Grant& g = m_grants[Key(peer, user)];
    g.sinceLastClose.start();
}

void LoginLedger::channelOpened(const QHostAddress& peer, const QByteArray& user)
{
    ++m_grants[Key(peer, user)].openChannels;
}

void LoginLedger::channelClosed(const QHostAddress& peer, const QByteArray& user)
{
    auto it = m_grants.find(Key(peer, user));
    if (it == m_grants.end())
        return;
    // Clamped, so an extra close never drives the count below zero.
    it->openChannels = qMax(0, it->openChannels - 1);
    it->sinceLastClose.start();
}

bool LoginLedger::mayReopen(const QHostAddress& peer, const QByteArray& user)
{
    auto it = m_grants.find(Key(peer, user));
    if (it == m_grants.end())
        return false;
    if (it->openChannels > 0)
        return true;
    if (it->sinceLastClose.isValid() && !it->sinceLastClose.hasExpired(m_graceMs))
        return true;
    // An expired grant is forgotten, so reopening then needs a new login.
    m_grants.erase(it);
    return false;
}

QString LoginLedger::Key(const QHostAddress& peer, const QByteArray& user)
{
    // The user part is lowercased, so names differing only in case share one grant.
    return peer.toString() + u'\n' + QString::fromLatin1(user.toLower());
}
