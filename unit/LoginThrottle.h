#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>

// Slows down password guessing without locking the real user out. Failed logins are counted per user
// name (without regard to case) and per address group; the first few are free, after that every answer
// to a digest is held back, the delay doubling with each further failure up to a cap. A count is
// forgotten after a quiet spell without failures, and a successful login clears its user's and its
// address group's counts. Beside it, the optional lock-out (--max-failed-logins) rejects an address
// outright for a while once it has failed that often.
//
// Times are milliseconds on a monotonic clock handed in by the caller, so the class is tested without
// waiting.
class LoginThrottle
{
public:
    static constexpr int FreeFailures = 3;
    static constexpr qint64 FirstDelayMs = 250;
    static constexpr qint64 MaximumDelayMs = 16000;
    static constexpr qint64 ForgetAfterMs = 15 * 60 * 1000;
    // Entries kept at most per table; beyond it the stalest are forgotten first, so that a flood of
    // made-up names cannot grow the unit's memory.
    static constexpr qsizetype MaximumEntries = 4096;

    // maxFailures 0: no lock-out.
    LoginThrottle(int maxFailures, int lockoutSeconds);

    // How long the answer to a digest from this user and address is held back now.
    qint64 delayMs(QByteArrayView user, const QHostAddress& peer, qint64 nowMs);
    bool isLockedOut(const QHostAddress& peer, qint64 nowMs);
    // Returns true when this failure reached the lock-out limit.
    bool recordFailure(QByteArrayView user, const QHostAddress& peer, qint64 nowMs);
    void recordSuccess(QByteArrayView user, const QHostAddress& peer);
    // An answer held back counts as a failure until it is checked (releaseAnswer, just before the check),
    // so that answers sent side by side on several connections each wait longer instead of sharing one
    // delay. One whose connection goes before the check stays counted.
    void holdAnswer(QByteArrayView user, const QHostAddress& peer, qint64 nowMs);
    void releaseAnswer(QByteArrayView user, const QHostAddress& peer);

    // Loopback (all of 127.0.0.0/8 and ::1) is one host; IPv6 addresses count by their /64 network; other
    // IPv4 addresses by themselves. Guessers cannot win fresh guesses by moving within their own host or
    // network.
    static QString AddressGroup(const QHostAddress& address);
    // The delay after that many failures.
    static qint64 DelayForFailures(int failures);

private:
    struct Failures
    {
        int count = 0;
        qint64 lastMs = 0;
    };
    int failuresOf(QHash<QString, Failures>& table, const QString& key, qint64 nowMs) const;
    void addFailure(QHash<QString, Failures>& table, const QString& key, qint64 nowMs);
    static void removeFailure(QHash<QString, Failures>& table, const QString& key);
    static QString UserKey(QByteArrayView user);

    int m_maxFailures = 0;
    qint64 m_lockoutMs = 0;
    QHash<QString, Failures> m_byUser;
    QHash<QString, Failures> m_byGroup;
    // The lock-out counts per exact address, as it always has.
    QHash<QString, Failures> m_lockout;
};
