/*
 * Wraps one accepted TCP connection. The channel owns its TcpLink and answers the link's messages
 * through handle, which lets only the connect handshake through until the channel is accepted and
 * passes everything after that to the ControlService. enforceIdleLimits is called from outside; it
 * closes a channel that was never accepted within the login time-out, or an accepted one whose
 * user has no session left. sessionFor, serves and delivers tie the channel to sessions in the
 * SessionRegistry by peer address and user name. A silent unit sends nothing through send.
 */
#include "unit/ControlChannel.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/MessageType.h"
#include "protocol/RejectReasons.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "unit/ControlService.h"
#include "unit/SessionRegistry.h"
#include "unit/TcpLink.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/VideoSession.h"

#include <algorithm>

ControlChannel::ControlChannel(TcpLink* link, UnitContext& unit, SessionRegistry& sessions, ControlService& service,
                               QObject* parent)
    : QObject(parent), m_link(link), m_unit(unit), m_sessions(sessions), m_service(service)
{
    // Reparenting makes the channel own the link, so the link is deleted with it.
    m_link->setParent(this);
    m_link->setChannelName(QStringLiteral("control-tcp"));
    connect(m_link, &TcpLink::messageReceived, this, &ControlChannel::handle);
    connect(m_link, &TcpLink::passedOver, this, [this] {
        // Not a message of this protocol: the type is not accepted.
        if (m_accepted && !m_unit.silent())
            m_link->send(Messages::BuildMsgFail(m_channelId, {ControlService::InvalidType}));
    });
    // m_finished makes sure finished is raised once, even after shutdown has already run.
    connect(m_link, &TcpLink::closed, this, [this] {
        if (m_finished)
            return;
        m_finished = true;
        Q_EMIT finished();
    });
    // The login time-out is counted from when the link opened.
    m_openedMs = m_link->openedMs();
}

QHostAddress ControlChannel::peerAddress() const
{
    return m_link->peerAddress();
}

quint16 ControlChannel::peerPort() const
{
    return m_link->peerPort();
}

void ControlChannel::send(const QByteArray& message)
{
    if (!m_unit.silent())
        m_link->send(message);
}

void ControlChannel::shutdown()
{
    // Setting m_closing first makes isOpen false straight away and makes handle ignore anything
    // still arriving.
    m_closing = true;
    m_link->closeAfterWriting();
}

void ControlChannel::turnAway(int openChannels)
{
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: control connection from %2 turned away: %3 control channels are "
                                  "open already (Server Busy)")
                       .arg(m_unit.addressText, m_link->peerText())
                       .arg(openChannels));
    // Channel id 0, since no id has been given yet.
    m_link->send(Messages::BuildControlConnectReject(0, {RejectReasons::ServerBusy}));
    shutdown();
}

bool ControlChannel::enforceIdleLimits()
{
    if (m_accepted)
        return enforceSessionGone();
    const int timeout = m_unit.options->loginTimeoutSeconds;
    // A time-out of zero or less turns the limit off. With 10 s, the first check at or after 10000
    // ms since opening closes the channel.
    if (m_accepted || m_closing || m_finished || timeout <= 0 ||
        m_unit.state->clock().elapsedMs() - m_openedMs < qint64(timeout) * 1000)
        return false;
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: control connection from %2 was not accepted within %3 s; closed")
                       .arg(m_unit.addressText, m_link->peerText())
                       .arg(timeout));
    shutdown();
    return true;
}

bool ControlChannel::enforceSessionGone()
{
    // Without logins, an accepted channel is never closed for lacking a session.
    if (m_closing || m_finished || m_unit.options->noLogin)
        return false;
    const qint64 now = m_unit.state->clock().elapsedMs();
    const QList<VideoSession*> sessions = m_sessions.sessions();
    // Each check that finds a served session moves m_lastServedMs forward. If the last session was
    // seen at 100000 ms, the first check at 130000 ms or later closes the channel.
    if (std::any_of(sessions.begin(), sessions.end(), [this](const VideoSession* s) { return serves(s); })) {
        m_lastServedMs = now;
        return false;
    }
    if (now - m_lastServedMs < SessionGraceMs)
        return false;
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: control channel %2 from %3 closed: \"%4\" has had no session from "
                                  "that address for %5 s")
                       .arg(m_unit.addressText)
                       .arg(m_channelId, 8, 16, QChar(u'0'))
                       .arg(m_link->peerText(), Diagnostics::Printable(m_userName))
                       .arg(SessionGraceMs / 1000));
    shutdown();
    return true;
}

void ControlChannel::handle(quint32 type, const Wire::MessageView& message)
{
    if (m_unit.silent() || m_closing)
        return;
    // The connect is handled even before acceptance; handleConnect answers a second one with
    // MsgFail.
    if (type == TypeNumber(MessageType::ControlConnectRequest)) {
        handleConnect(message);
        return;
    }
    if (!m_accepted) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("vidora-unit %1: control request type %2 before the control connect from %3")
                           .arg(m_unit.addressText)
                           .arg(type)
                           .arg(m_link->peerText()));
        // The connection stays open, so the peer can still send a connect.
        m_link->send(Messages::BuildControlConnectReject(0, {RejectReasons::AuthenticationRequired}));
        return;
    }
    m_service.handleTcp(type, message, this);
}

void ControlChannel::handleConnect(const Wire::MessageView& message)
{
    if (m_accepted) {
        m_link->send(Messages::BuildMsgFail(m_channelId, {ControlService::Unknown}));
        return;
    }
    // The length is checked before the user name is read.
    if (message.header().length < MessageCatalogue::MinimumLength(MessageType::ControlConnectRequest)) {
        m_link->send(Messages::BuildControlConnectReject(0, {RejectReasons::ReasonUnknown}));
        return;
    }
    const QByteArray user = Messages::ReadControlConnectRequest(message).userName;
    // With logins on, the user needs a logged-in session from the same address, with the name
    // compared case-insensitively.
    bool known = m_unit.options->noLogin;
    for (VideoSession* session : m_sessions.sessions()) {
        if (session->loggedIn() && session->peerAddress().isEqual(peerAddress()) &&
            session->userName().compare(user, Qt::CaseInsensitive) == 0)
            known = true;
    }
    if (!known) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("vidora-unit %1: control connect for \"%2\" from %3 without a login")
                           .arg(m_unit.addressText, QString::fromLatin1(user), m_link->peerText()));
        m_link->send(Messages::BuildControlConnectReject(0, {RejectReasons::AuthenticationRequired}));
        return;
    }
    m_accepted = true;
    // The session grace is counted from acceptance.
    m_lastServedMs = m_unit.state->clock().elapsedMs();
    m_userName = user;
    m_channelId = m_sessions.newChannelId();
    m_link->send(Messages::BuildControlConnectReply(m_channelId, {}));
}

VideoSession* ControlChannel::sessionFor(quint32 channelId)
{
    if (!m_accepted)
        return nullptr;
    if (channelId != m_channelId) {
        // An id from another session only counts when that session belongs to this channel's
        // address and user.
        VideoSession* session = m_sessions.sessionByChannel(channelId, peerAddress());
        if (!session || !serves(session))
            return nullptr;
        // A viewer's session gets a new id at every reopening; the ids of sessions gone are of no use.
        if (m_provenSessionIds.size() >= MaximumProvenSessions)
            m_provenSessionIds.clear();
        m_provenSessionIds.insert(channelId);
        return session;
    }
    // The channel's own id: the newest logged-in session of this viewer.
    VideoSession* found = nullptr;
    // The last matching session in the registry's order wins. The own id never marks anything as
    // proven.
    for (VideoSession* session : m_sessions.sessions()) {
        if (serves(session))
            found = session;
    }
    return found;
}

bool ControlChannel::delivers(const VideoSession* session) const
{
    return serves(session) && m_provenSessionIds.contains(session->channelId());
}

bool ControlChannel::serves(const VideoSession* session) const
{
    // Without logins the user name is not compared, but the session must still be logged in and
    // come from the same address.
    return m_accepted && session && session->loggedIn() && session->peerAddress().isEqual(peerAddress()) &&
           (m_unit.options->noLogin || session->userName().compare(m_userName, Qt::CaseInsensitive) == 0);
}
