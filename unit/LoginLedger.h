#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>

// Failed logins per viewer address (for the reject "login attempts exceeded") and the reopen grants that
// let a viewer reopen its video channel within a session without a new challenge: a normal connect that
// names a user is accepted only from the address where that user logged in, for a limited time after
// the last channel of that login closed.
class LoginLedger
{
public:
    LoginLedger(int maxFailures, int lockoutSeconds, int reopenGraceSeconds);

    bool isLockedOut(const QHostAddress& peer);
    // Returns true when this failure reached the limit.
    bool recordFailure(const QHostAddress& peer);
    void recordSuccess(const QHostAddress& peer, const QByteArray& user);

    void channelOpened(const QHostAddress& peer, const QByteArray& user);
    void channelClosed(const QHostAddress& peer, const QByteArray& user);
    bool mayReopen(const QHostAddress& peer, const QByteArray& user);

private:
    struct Failures
    {
        int count = 0;
        QElapsedTimer since;
    };
    struct Grant
    {
        int openChannels = 0;
        QElapsedTimer sinceLastClose;
    };
    static QString Key(const QHostAddress& peer, const QByteArray& user);

    int m_maxFailures = 0;
    qint64 m_lockoutMs = 0;
    qint64 m_graceMs = 0;
    QHash<QString, Failures> m_failures;
    QHash<QString, Grant> m_grants;
};
