/*
 * Owns the UDP message server, the TCP control client, the video client, the reply table, the
 * timers and the transport choice, and serves as the control transport's session and as the
 * session-unit check. The constructor builds the transports and wires the control side; attach()
 * later adds the connection lifecycle, start modes and hand-over, then wires the video channel and
 * the lifecycle signals to the transport choice. Before attach() the query methods return
 * defaults, but facts() and every Send method dereference the lifecycle, so they need attach()
 * first. Most requests check the transport's canSend() and go to the unit address with the
 * session's channel id.
 */
#include "session/Session.h"

#include "diagnostics/DebugLog.h"
#include "protocol/MessageType.h"
#include "protocol/Ports.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/ReplyTable.h"
#include "session/SessionHandOverController.h"
#include "session/SessionTimers.h"
#include "session/SessionView.h"
#include "session/StartModes.h"
#include "video/TTCPClient.h"

using Diagnostics::FunctionTrace;

Session::Session(QObject* parent)
    : QObject(parent), m_udp(std::make_unique<TUDPMessageServer>(this)), m_videoClient(std::make_unique<TTCPClient>())
{
    m_videoClient->control().log = &Diagnostics::DebugLog::instance();
    // Message boxes of the transports go to the window once it is attached; until then they are logged.
    const ControlTransport::MessageBoxHook messageBox = [this](const QString& text) {
        if (m_view)
            m_view->showInformation(text);
        else
            WriteDebugLine(Diagnostics::General, text);
    };
    m_udp->OnMessageBox = messageBox;
    m_tcpControl = std::make_unique<TTCPControlClient>(this, messageBox);
    m_tcpControl->Control().debugLog = &Diagnostics::DebugLog::instance();
    // The session itself answers whether an address is the session's unit; that is false until
    // attach(), so before then every SessionUnit-only UDP reply is dropped.
    const SessionUnitCheck& unit = *this;
    m_replies = std::make_unique<ReplyTable>(*m_udp, *m_tcpControl, unit);
    // The timers must exist before wireTransport(), which connects their service check expiry to
    // the transport choice.
    m_timers = std::make_unique<SessionTimers>();
    ControlTransportSession& asked = *this;
    m_transport = std::make_unique<ControlTransportChoice>(asked, *m_udp, *m_tcpControl);
    wireTransport();
}

Session::~Session() = default;

bool Session::listen(quint16 udpBasePort)
{
    // The port is stored even when the bind fails; the lifecycle's connecting signal later makes
    // it the local broadcast port.
    m_settings.udpBasePort = udpBasePort;
    if (m_udp->Initialise(0, udpBasePort)) {
        // A port the server reports as shared still counts as success but is announced.
        if (m_udp->BasePortShared())
            Q_EMIT udpPortShared(udpBasePort);
        return true;
    }
    Q_EMIT udpPortUnavailable(udpBasePort);
    return false;
}

const SessionState& Session::facts() const
{
    return m_lifecycle->session();
}

void Session::takeSystemStatus(const Messages::SystemStatus& status)
{
    if (m_lifecycle)
        m_lifecycle->TakeSystemStatus(status);
}

bool Session::isLoggedIn() const
{
    return m_lifecycle && m_lifecycle->isLoggedIn();
}

bool Session::controlReady() const
{
    // UDP needs no channel, while TCP is ready only once its control channel is connected.
    return m_transport->kind() == ControlTransportChoice::Kind::Udp || m_transport->tcpConnected();
}

ControlRequestSender* Session::requestSender(const char* name)
{
    // Null when canSend() refuses the named request.
    return m_transport->canSend(name) ? &m_transport->sender() : nullptr;
}

QString Session::unitAddress() const
{
    return m_transport->unitAddress();
}

void Session::setOwnRight(SessionState::Right right, bool granted)
{
    if (m_lifecycle)
        m_lifecycle->setOwnRight(right, granted);
}

RequestCountdowns& Session::countdowns() const
{
    return m_timers->countdowns();
}

void Session::attach(SessionView& view, SessionCameras& cameras, InstanceRegistry& registry)
{
    m_view = &view;
    // Each object takes the one made before it, so this order cannot change.
    m_lifecycle =
        std::make_unique<ConnectionLifecycle>(*m_videoClient, *m_transport, view, cameras, m_settings, nullptr);
    m_startModes = std::make_unique<StartModes>(view, cameras, *m_lifecycle);
    m_handOver = std::make_unique<SessionHandOverController>(view, registry, *m_startModes, *m_lifecycle);
    // Registered with the default Senders::Any, so a change-session request is taken from any UDP
    // sender.
    m_replies->add(MessageType::ChangeSessionRequest,
                   [this](QObject*, int, const Wire::MessageView& message, const QString& from) {
                       m_handOver->MyChangeSessionRequestHandler(from, message);
                   });
    wireVideoChannel();
    wireLifecycle();
}

void Session::wireVideoChannel()
{
    TTCPClient& client = *m_videoClient;
    ConnectionLifecycle* life = m_lifecycle.get();
    // The handlers hold a raw pointer to the lifecycle, valid while m_lifecycle keeps it; the
    // client reference and the socket error kind are not used.
    client.OnTCPConnectReject = [life](TTCPClient&, const QString& peer, const Wire::MessageView& m) {
        life->MyTCPConnectRejectHandler(peer, m);
    };
    client.OnTCPConnectReply = [life](TTCPClient&, const QString& peer, const Wire::MessageView& m) {
        life->MyTCPConnectReplyHandler(peer, m);
    };
    client.OnTCPFeatureConnectReply = [life](TTCPClient&, const QString& peer, const Wire::MessageView& m) {
        life->MyTCPFeatureConnectReplyHandler(peer, m);
    };
    client.OnTCPDisconnect = [life](TTCPClient&, const QString& peer, const Wire::MessageView& m) {
        life->MyTCPDisconnectHandler(peer, m);
    };
    client.OnTCPDisconnecting = [life](TTCPClient&, const QString& peer) {
        life->MyTCPDisconnectingHandler(peer);
    };
    client.OnTCPError = [life](TTCPClient&, const QString& peer, int code, SocketErrorKind) {
        life->MyTCPErrorHandler(peer, code);
    };
    client.OnTCPNudge = [life](TTCPClient&, const QString& peer, const Wire::MessageView& m) {
        life->MyTCPNudgeHandler(peer, m);
    };
    client.OnTCPImageDisplayNudge = [life](TTCPClient&, const QString& peer) {
        life->MyTCPImageDisplayNudgeHandler(peer);
    };
    client.OnTCPReportImageData = [life](TTCPClient&, quint8 flag, quint64 time) {
        life->MyTCPReportImageDataHandler(flag, time);
    };
}

quint32 Session::unitVersion() const
{
    return m_lifecycle ? m_lifecycle->session().unitVersion : 0;
}

QByteArray Session::userName() const
{
    return m_lifecycle ? m_lifecycle->session().userName : QByteArray();
}

quint16 Session::unitTcpPort() const
{
    // Before attach() the default unit port is reported.
    return m_lifecycle ? m_lifecycle->session().unitPort : Ports::DefaultUnitPort;
}

quint32 Session::channelId() const
{
    return m_lifecycle ? m_lifecycle->session().channelId : 0;
}

bool Session::forceTcp() const
{
    return m_settings.forceTcp;
}

void Session::armServiceCheck()
{
    m_timers->armServiceCheck();
}

void Session::disarmServiceCheck()
{
    m_timers->disarmServiceCheck();
}

bool Session::isSessionUnit(const QString& address) const
{
    return m_lifecycle && m_lifecycle->isSessionUnit(address);
}

void Session::wireTransport()
{
    ControlTransportChoice& t = *m_transport;
    connect(&t, &ControlTransportChoice::udpStatusChanged, this, &Session::udpStatusChanged);
    connect(&t, &ControlTransportChoice::tcpAccepted, this, &Session::controlChannelAccepted);
    connect(m_timers.get(), &SessionTimers::serviceCheckExpired, &t, &ControlTransportChoice::ServiceCheckExpired);

    m_replies->add(
        MessageType::ServiceCheckReply,
        [&t](QObject*, int transport, const Wire::MessageView&, const QString&) {
            t.MyServiceCheckReplyHandler(transport);
        },
        ReplyTable::Senders::SessionUnit);
    // Connect replies and errors of the TCP control channel go straight to the transport choice,
    // not through the reply table.
    m_tcpControl->OnTCPControlConnectReject = [&t](QObject*, int, const Wire::MessageView& m, const QString&) {
        t.MyTCPControlConnectRejectHandler(m);
    };
    m_tcpControl->OnTCPControlConnectReply = [&t](QObject*, int, const Wire::MessageView& m, const QString&) {
        t.MyTCPControlConnectReplyHandler(m);
    };
    m_tcpControl->OnTCPControlError = [&t](TTCPControlClient&, const QString& text) {
        t.MyTCPControlErrorHandler(text);
    };
    m_tcpControl->OnTCPControlMessageReceived = [](TTCPControlClient&) {
        WriteDebugLine(FunctionTrace, QStringLiteral("MyTCPControlMessageReceivedHandler()"));
    };
    m_tcpControl->OnClassDebug = [](int level, const QString& text) {
        WriteDebugLine(level, text);
    };
}

void Session::wireLifecycle()
{
    ConnectionLifecycle& life = *m_lifecycle;
    ControlTransportChoice& t = *m_transport;
    connect(&life, &ConnectionLifecycle::loginStateChanged, this, &Session::loginStateChanged);
    connect(&life, &ConnectionLifecycle::relayOffered, this, &Session::relayOffered);
    // A second connection to the same signal: besides the re-emission above, LoggedIn tells the
    // transport choice that the session is logged in.
    connect(&life, &ConnectionLifecycle::loginStateChanged, this, [&t](int state) {
        if (state == SessionState::LoggedIn)
            t.SessionLoggedIn();
    });
    connect(&life, &ConnectionLifecycle::connecting, this,
            [this] { m_udp->SetLocalBroadcastPort(m_settings.udpBasePort); });
    connect(&life, &ConnectionLifecycle::controlTransportChosen, this, [&t](bool tcp) { t.TransportChosen(tcp); });
    connect(&life, &ConnectionLifecycle::tcpControlChannelWanted, this, [&t] { t.OpenTCPControlChannel(); });
    connect(&life, &ConnectionLifecycle::sessionEnded, this, [this, &t] {
        // All timers are disarmed before the transport choice is told the session ended.
        m_timers->disarmAll();
        t.SessionEnded();
    });
}

void Session::SendSystemStatusRequest()
{
    // Unlike the other requests it has no canSend() check here; it goes through the transport
    // choice's own send method.
    m_transport->sendSystemStatusRequest(facts().channelId);
}

void Session::SendMCICommand(const QString& text)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("SendMCICommand()"));
    if (!m_transport->canSend("MCICommand"))
        return;
    // toLatin1() turns any character outside Latin-1 into '?'.
    m_transport->sender().SendMCICommand(m_transport->unitAddress(), facts().channelId,
                                         Messages::MCICommand{text.toLatin1()});
}

void Session::SendRelayRequest(quint32 relay, quint32 action)
{
    if (!m_transport->canSend("RelayRequest"))
        return;
    m_transport->sender().SendRelayRequest(m_transport->unitAddress(), facts().channelId,
                                           Messages::RelayRequest{relay, action});
}

void Session::SendEventFilterRequest(const Messages::EventFilterRequest& body)
{
    if (!m_transport->canSend("EventFilterRequest"))
        return;
    m_transport->sender().SendEventFilterRequest(m_transport->unitAddress(), facts().channelId, body);
}

void Session::SendEventsRequest(const Messages::EventsRequest& body)
{
    if (!m_transport->canSend("EventsRequest"))
        return;
    m_transport->sender().SendEventsRequest(m_transport->unitAddress(), facts().channelId, body);
}

void Session::SendEventDataRequest(const Messages::EventDataRequest& body)
{
    if (!m_transport->canSend("EventDataRequest"))
        return;
    m_transport->sender().SendEventDataRequest(m_transport->unitAddress(), facts().channelId, body);
}

void Session::SendPosFilterRequest(const Messages::PosFilterRequest& body)
{
    if (!m_transport->canSend("PosFilterRequest"))
        return;
    m_transport->sender().SendPosFilterRequest(m_transport->unitAddress(), facts().channelId, body);
}

void Session::SendPosLinesRequest(const Messages::PosLinesRequest& body)
{
    if (!m_transport->canSend("PosLinesRequest"))
        return;
    m_transport->sender().SendPosLinesRequest(m_transport->unitAddress(), facts().channelId, body);
}

void Session::SendPosDataRequest(const Messages::PosDataRequest& body)
{
    if (!m_transport->canSend("PosDataRequest"))
        return;
    m_transport->sender().SendPosDataRequest(m_transport->unitAddress(), facts().channelId, body);
}

void Session::SendTelemetryCommand(const Messages::TelemetryCommand& command)
{
    // Telemetry also needs a login; the login check comes first, so canSend() is not asked while
    // logged out.
    if (!isLoggedIn() || !m_transport->canSend("TelemetryCommand"))
        return;
    m_transport->sender().SendTelemetryCommand(m_transport->unitAddress(), facts().channelId, command);
}

void Session::SendTelemetryStatusRequest()
{
    if (!isLoggedIn() || !m_transport->canSend("TelemetryStatusRequest"))
        return;
    m_transport->sender().SendTelemetryStatusRequest(m_transport->unitAddress(), facts().channelId);
}
