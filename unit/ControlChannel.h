#pragma once

#include "protocol/Wire.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>

class ControlService;
class TcpLink;
class SessionRegistry;
class VideoSession;
struct UnitContext;

// A TCP control channel accepted by a unit: the ControlConnectRequest handshake (accepted for a user who
// is logged in on a video channel from the same address), then control requests handed to the control
// service, whose replies and unsolicited status come back on this connection. The connect carries no
// password, so the channel lives only as long as its user has a session from its address (with a grace
// that lets a video channel be reopened).
class ControlChannel : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Raised once when the connection is gone; the server then deletes the channel later.
    void finished();

public:
    ControlChannel(TcpLink* link, UnitContext& unit, SessionRegistry& sessions, ControlService& service,
                   QObject* parent = nullptr);

    void handle(quint32 type, const Wire::MessageView& message);
    void send(const QByteArray& message);
    void shutdown();
    // Over the unit's limit of control channels: rejected with Server Busy and closed.
    void turnAway(int openChannels);
    // How long an accepted channel outlives the last session of its user from its address.
    static constexpr qint64 SessionGraceMs = 30000;
    // Session ids a channel remembers as named by its viewer (reopenings add one each).
    static constexpr qsizetype MaximumProvenSessions = 16;

    // Closes the channel when it has not been accepted within the unit's login time-out, or, accepted,
    // when its user has had no session from its address for SessionGraceMs; true when it did.
    bool enforceIdleLimits();
    // Neither closed nor closing: what the limit of control channels counts.
    bool isOpen() const { return !m_finished && !m_closing; }

    bool accepted() const { return m_accepted; }
    quint32 channelId() const { return m_channelId; }
    QByteArray userName() const { return m_userName; }
    QHostAddress peerAddress() const;
    quint16 peerPort() const;
    // The session a request's channel id names: this channel's own id stands for the viewer's session. A
    // session named by its own id is remembered as proven (see delivers).
    VideoSession* sessionFor(quint32 channelId);
    // Whether this channel serves the viewer of that session.
    bool serves(const VideoSession* session) const;
    // Whether the unit's own messages for that session (which carry its channel id) may go on this channel:
    // only once a request on it has named the session's id. A control connect names just a user, which any
    // program at the viewer's address can do; the id is known only to the session's viewer.
    bool delivers(const VideoSession* session) const;

private:
    void handleConnect(const Wire::MessageView& message);
    bool enforceSessionGone();

    TcpLink* m_link = nullptr;
    UnitContext& m_unit;
    SessionRegistry& m_sessions;
    ControlService& m_service;
    bool m_accepted = false;
    quint32 m_channelId = 0;
    QByteArray m_userName;
    qint64 m_openedMs = 0;     // on the unit's monotonic clock
    qint64 m_lastServedMs = 0; // likewise: when a session of the channel's user was last seen
    bool m_closing = false;
    bool m_finished = false;
    QSet<quint32> m_provenSessionIds; // session channel ids named in requests on this channel
};
