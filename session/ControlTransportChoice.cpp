/*
 * Decides whether control requests to the unit go as UDP datagrams or over the TCP control
 * channel, and runs that channel's connect and handshake. A connect reply calls TransportChosen:
 * forced TCP sets the kind at once, otherwise a UDP service check is sent. A reply that arrives by
 * UDP settles on UDP, while expiry falls back to TCP and opens the channel. Every ControlRequests
 * call passes through canSend first. While TCP is chosen but not yet accepted, requests go by
 * datagram through m_beforeAccept. SessionEnded, CloseForReopen, ReopenAfterLogin and
 * SessionLoggedIn keep the channel in step with the video session's end and its reopen.
 */
#include "session/ControlTransportChoice.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/RejectReasons.h"
#include "protocol/SessionMessages.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "protocol/Versions.h"
#include "session/ControlTransportSession.h"

using Diagnostics::BoundsCheck;
using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {} // namespace

ControlTransportChoice::ControlTransportChoice(ControlTransportSession& session, TUDPMessageServer& udp,
                                               TTCPControlClient& tcp, QObject* parent)
    : QObject(parent), m_session(session), m_udp(udp), m_tcp(tcp)
{}

// The kind can be Tcp before the channel is accepted, so callers check canSend before using the
// sender this returns.
ControlRequestSender& ControlTransportChoice::sender()
{
    if (m_kind == Kind::Tcp)
        return m_tcp;
    return m_udp;
}

void ControlTransportChoice::setUnit(const QString& address, quint16 port)
{
    // Control datagrams go to the unit's UDP port, which the server keeps; the TCP port is the session's.
    m_address = address;
    m_beforeAccept.setUnit(address, port);
}

// Example: after ServiceCheckExpired the kind is Tcp and m_tcpConnected is false until the connect
// reply arrives. For that whole time this returns false and requests go by datagram.
bool ControlTransportChoice::canSend(const char* name) const
{
    if (m_kind == Kind::Udp || m_tcpConnected)
        return true;
    // Bytes written before the channel is accepted would reach the unit ahead of the handshake, and the
    // unit refuses the channel for them. The session's own requests go as a datagram to the unit's
    // address and port meanwhile (a channel close must not be lost); the others are not sent.
    WriteDebugLine(Diagnostics::Messages,
                   QStringLiteral("TCP : %1 not on the control channel: not connected").arg(QLatin1String(name)));
    return false;
}

void ControlTransportChoice::sendChannelClose(quint32 channelId, bool reopening)
{
    if (!canSend("ChannelClose")) {
        m_beforeAccept.sendChannelClose(channelId, reopening);
        return;
    }
    // The video channel closes right behind this request, and the unit may see that before it reads the
    // control channel; the datagram makes sure the close is not lost. A second close is ignored.
    if (m_kind == Kind::Tcp)
        m_beforeAccept.sendChannelClose(channelId, reopening);
    // With UDP this is the only copy sent. With TCP it follows the datagram copy sent just above.
    sender().SendChannelClose(m_address, channelId, Messages::ChannelClose{quint8(reopening ? 1 : 0)});
}

void ControlTransportChoice::sendAbortData(quint32 dataChannelId)
{
    if (!canSend("AbortData")) {
        m_beforeAccept.sendAbortData(dataChannelId);
        return;
    }
    sender().SendAbortData(m_address, dataChannelId);
}

void ControlTransportChoice::sendSystemStatusRequest(quint32 channelId)
{
    if (!canSend("SystemStatusRequest")) {
        m_beforeAccept.sendSystemStatusRequest(channelId);
        return;
    }
    sender().SendSystemStatusRequest(m_address, channelId);
}

void ControlTransportChoice::sendImageControlRequest(quint32 channelId, const Messages::ImageControlRequest& request)
{
    if (!canSend("ImageControlRequest")) {
        m_beforeAccept.sendImageControlRequest(channelId, request);
        return;
    }
    sender().SendImageControlRequest(m_address, channelId, request);
}

// With TCP forced only the kind changes: no service check is sent and no channel is opened here.
void ControlTransportChoice::TransportChosen(bool tcp)
{
    if (tcp) {
        m_kind = Kind::Tcp;
        return;
    }
    m_kind = Kind::Udp;
    StartUDPServiceCheck();
}

// The timeout armed on the session leads to ServiceCheckExpired unless a reply by UDP disarms it
// first.
void ControlTransportChoice::StartUDPServiceCheck()
{
    WriteDebugLine(General, QStringLiteral("Starting UDPServiceCheck timeout"));
    Q_EMIT udpStatusChanged(QStringLiteral("Checking"));
    m_session.armServiceCheck();
    m_udp.SendServiceCheck(m_address, m_session.channelId());
}

// Any open TCP channel is closed before the retest, so requests are not left on TCP while UDP is
// being checked.
void ControlTransportChoice::cmdUDPCheckClick()
{
    WriteDebugLine(General, QStringLiteral("Sending UDPServiceCheck message"));
    m_kind = Kind::Udp;
    if (m_tcpConnected)
        ControlDisconnect();
    StartUDPServiceCheck();
}

// If OpenTCPControlChannel refuses, because the user is not logged in or the unit is too old, the
// kind stays Tcp but no channel opens. canSend then keeps sending requests by datagram.
void ControlTransportChoice::ServiceCheckExpired()
{
    m_kind = Kind::Tcp;
    Q_EMIT udpStatusChanged(QStringLiteral("Failed"));
    m_session.disarmServiceCheck();
    OpenTCPControlChannel();
}

void ControlTransportChoice::MyServiceCheckReplyHandler(int transport)
{
    // Only a reply that came by UDP proves that UDP gets through.
    if (transport != ::ControlTransport::Udp)
        return;
    // With this flag set, the reply is dropped and the armed check runs out, which drives the
    // fall-back to TCP.
    if (m_ignoreServiceCheckReply) {
        WriteDebugLine(General, QStringLiteral("######### IGNORING UDP SERVICE CHECK REPLY #########"));
        return;
    }
    WriteDebugLine(General, QStringLiteral("Stopping UDPServiceCheck timeout"));
    m_session.disarmServiceCheck();
    m_kind = Kind::Udp;
    Q_EMIT udpStatusChanged(QStringLiteral("Working"));
    WriteDebugLine(General, QStringLiteral("CONTROL CHANNEL USING UDP"));
}

void ControlTransportChoice::OpenTCPControlChannel()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("OpenTCPControlChannel()"));
    if (!m_session.isLoggedIn()) {
        WriteDebugLine(General,
                       QStringLiteral("OpenTCPControlChannel : NOT LOGGED IN - Not opening TCP control channel"));
        return;
    }
    // The comparison is inclusive: a unit at exactly the last UDP-only version is refused too.
    if (m_session.unitVersion() <= Versions::LastUdpOnlyControlVersion) {
        WriteDebugLine(
            General, QStringLiteral("OpenTCPControlChannel : Remote application does not support TCP control channel"));
        return;
    }
    m_kind = Kind::Tcp;
    WriteDebugLine(General, QStringLiteral("CONTROL CHANNEL USING TCP"));
    WriteDebugLine(General, QStringLiteral("OpenTCPControlChannel : Opening TCP control channel"));
    ControlConnect(m_address, m_session.userName());
}

void ControlTransportChoice::ControlConnect(const QString& address, const QByteArray& user)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("ControlConnect()"));
    TCPCONTROL_CONTROL& control = m_tcp.Control();
    // A channel still open from an earlier attempt is replaced, not left dangling beside the new one.
    if (control.state != TTCPControlClient::StateIdle)
        m_tcp.CloseSocket();
    // Cleared here so that canSend routes requests by datagram until the reply handler accepts the
    // new channel.
    m_tcpConnected = false;
    control.hostAddress = address;
    control.userName = user;
    // The TCP port comes from the session, not from the UDP port given to setUnit.
    control.port = m_session.unitTcpPort();
    WriteDebugLine(General, QStringLiteral("ControlConnect : Opening control socket"));
    m_tcp.Connect();
}

void ControlTransportChoice::ControlDisconnect()
{
    WriteDebugLine(General, QStringLiteral("ControlDisconnect : Closing Socket"));
    m_tcp.CloseSocket();
    m_tcpConnected = false;
}

// A reopen still pending from an earlier session must not open a channel at the next login.
void ControlTransportChoice::SessionEnded()
{
    m_reopenAfterLogin = false;
    // A socket that is still connecting (state not idle) is closed as well as an accepted one.
    if (m_tcpConnected || m_tcp.Control().state != TTCPControlClient::StateIdle)
        ControlDisconnect();
    m_kind = m_session.forceTcp() ? Kind::Tcp : Kind::Udp;
}

// The kind is left unchanged so that ReopenAfterLogin can still see whether TCP was in use.
void ControlTransportChoice::CloseForReopen()
{
    if (m_tcpConnected)
        ControlDisconnect();
}

void ControlTransportChoice::ReopenAfterLogin()
{
    // True only when TCP was reached without forcing it, that is through the service check or its
    // fall-back.
    m_reopenAfterLogin = m_kind == Kind::Tcp && !m_session.forceTcp();
}

void ControlTransportChoice::SessionLoggedIn()
{
    // One-shot: the flag is cleared before opening, so a later login does not open the channel
    // again.
    if (!m_reopenAfterLogin)
        return;
    m_reopenAfterLogin = false;
    OpenTCPControlChannel();
}

QString ControlTransportChoice::RejectLogLine(quint32 reason)
{
    return QStringLiteral("Control Connection Rejected : ") + RejectReasons::LogName(reason);
}

void ControlTransportChoice::MyTCPControlConnectRejectHandler(const Wire::MessageView& message)
{
    const quint32 reason = Messages::ReadControlConnectReject(message).reason;
    WriteDebugLine(Diagnostics::Messages, RejectLogLine(reason));
    if (reason == RejectReasons::AuthenticationRequired)
        WriteDebugLine(BoundsCheck, QStringLiteral("Control Connection Rejected : Logging on as ") +
                                        Diagnostics::Printable(m_tcp.Control().userName));
    else if (reason == RejectReasons::RealmNotFound)
        WriteDebugLine(BoundsCheck, QStringLiteral("Current user not in file export realm"));
    // The kind stays as it was, so canSend keeps returning false and requests keep going by
    // datagram.
    ControlDisconnect();
}

void ControlTransportChoice::MyTCPControlConnectReplyHandler(const Wire::MessageView& message)
{
    WriteDebugLine(General, QStringLiteral("Connected in Control mode"));
    m_tcpConnected = true;
    // The control channel's own id from the reply header, used for this first status request
    // instead of the video channel's id.
    m_tcpChannelId = message.header().channelId;
    WriteDebugLine(General, QStringLiteral("Sending system status request"));
    m_tcp.SendSystemStatusRequest(m_address, m_tcpChannelId);
    Q_EMIT tcpAccepted();
}

void ControlTransportChoice::MyTCPControlErrorHandler(const QString& errorText)
{
    // Only writes a log line; the error text is not used.
    Q_UNUSED(errorText);
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("MyTCPControlErrorHandler : Connection Closed by Host"));
}
