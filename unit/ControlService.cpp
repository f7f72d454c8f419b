/*
 * Receives control messages from UDP datagrams and TCP control channels and passes each through
 * dispatch. Dispatch checks it against the rule registered for its type, fills in the session its
 * channel id names, and hands it to that type's handler or answers with MsgFail. The unit's own
 * basic request types are registered through m_basics in the constructor; other services add
 * theirs with registerHandler. Replies go back on the request's TCP channel, or as datagrams to
 * the session's UDP port or the sender's port. Status reaches every logged-in viewer from a
 * periodic timer and from a 50 ms timer that each state change restarts.
 */
#include "unit/ControlService.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/MessageType.h"
#include "protocol/Ports.h"
#include "protocol/StatusMessages.h"
#include "unit/ControlChannel.h"
#include "unit/MciCommands.h"
#include "unit/SessionRegistry.h"
#include "unit/TraceWriter.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/VideoSession.h"

#include <QUdpSocket>

namespace {

// The access right a session must hold for MCICommand, given as the rule's right field.
constexpr int MciRight = 8;
// What a control datagram may be at most; larger ones are not read.
constexpr qsizetype MaxDatagram = 2500;

// Used only in fail's log line.
QString TransportText(Wire::Transport transport)
{
    return transport == Wire::Transport::Tcp ? QStringLiteral("TCP") : QStringLiteral("UDP");
}

} // namespace

ControlService::ControlService(UnitContext& unit, SessionRegistry& sessions, QUdpSocket* udp, QObject* parent)
    : QObject(parent), m_unit(unit), m_sessions(sessions), m_udp(udp)
{
    // m_basics.add calls registerHandler, which inserts into m_handlers; m_handlers is declared
    // before m_basics, so it already exists here.
    registerBasics();
    // A statusSeconds of zero or less leaves the periodic timer unstarted. For example, 5 gives a
    // broadcast every 5000 ms.
    if (m_unit.options->statusSeconds > 0) {
        m_statusTimer.setInterval(m_unit.options->statusSeconds * 1000);
        connect(&m_statusTimer, &QTimer::timeout, this, &ControlService::broadcastStatus);
        m_statusTimer.start();
    }
    // Several changes in a row (a batch of title commands) give one status message.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(50);
    connect(&m_changeTimer, &QTimer::timeout, this, &ControlService::broadcastStatus);
    // Each change restarts the single-shot timer with its 50 ms interval, so a run of changes less
    // than 50 ms apart gives one broadcast, 50 ms after the last one.
    connect(m_unit.state, &UnitState::changed, &m_changeTimer, qOverload<>(&QTimer::start));
}

void ControlService::registerHandler(quint32 type, Rule rule, ControlHandler* handler)
{
    // QHash::insert replaces an existing entry, so a later registration for the same type takes it
    // over from an earlier one.
    m_handlers.insert(type, {rule, handler});
}

// The rule fields are maximumVersion, needsSession, udpOnly and right, in that order. HelloRequest
// and ServiceCheck need no session and come only by UDP. AbortData needs no session because its id
// names a data channel, which its handler looks up itself.
void ControlService::registerBasics()
{
    using T = MessageType;
    m_basics.add(TypeNumber(T::ImageControlRequest), {1, true, false, -1}, &ControlService::handleImageControl);
    m_basics.add(TypeNumber(T::SystemStatusRequest), {4, true, false, -1}, &ControlService::handleStatusRequest);
    m_basics.add(TypeNumber(T::ChannelClose), {2, true, false, -1}, &ControlService::handleChannelClose);
    m_basics.add(TypeNumber(T::HelloRequest), {1, false, true, -1}, &ControlService::handleHello);
    m_basics.add(TypeNumber(T::MCICommand), {1, true, false, MciRight}, &ControlService::handleMci);
    m_basics.add(TypeNumber(T::AbortData), {1, false, false, -1}, &ControlService::handleAbortData);
    m_basics.add(TypeNumber(T::ServiceCheck), {1, false, true, -1}, &ControlService::handleServiceCheck);
    m_basics.add(TypeNumber(T::RelayRequest), {1, true, false, -1}, &ControlService::handleRelay);
}

void ControlService::handleDatagram(QByteArrayView datagram, const QHostAddress& from, quint16 port,
                                    const QString& channelName)
{
    // Under noUdp or while silent, a datagram is not even traced.
    if (m_unit.options->noUdp || m_unit.silent())
        return;
    const QString peer = QStringLiteral("%1:%2").arg(from.toString()).arg(port);
    if (m_unit.trace)
        m_unit.trace->record(TraceWriter::Direction::In, channelName, m_unit.addressText, peer, datagram);
    // Only logs. The early drops below send nothing back, since there is no checked header to
    // answer.
    const auto drop = [&](const QString& why) {
        WriteDebugLine(
            Diagnostics::Messages,
            QStringLiteral("vidora-unit %1: datagram from %2 dropped: %3").arg(m_unit.addressText, peer, why));
    };
    // A datagram of 2500 bytes or more is dropped.
    if (datagram.size() >= MaxDatagram)
        return drop(QStringLiteral("%1 bytes is too large").arg(datagram.size()));
    if (datagram.size() < Wire::HeaderSize)
        return drop(QStringLiteral("%1 bytes is shorter than a header").arg(datagram.size()));
    const Wire::MessageView view(datagram, Wire::ByteOrder::Wire);
    const Wire::MessageHeader header = view.header();
    if (header.magic != Wire::MessageMagic)
        return drop(QStringLiteral("magic number incorrect"));

    ControlRequest request;
    request.type = header.type;
    request.message = view;
    request.transport = Wire::Transport::Udp;
    request.peer = from;
    request.peerPort = port;
    // From this point the header is known to be readable, so a length mismatch is answered with
    // MsgFail InvalidLength. fail reads the channel id from request.message, so the request is
    // filled in first.
    if (header.totalSize() != datagram.size()) {
        drop(QStringLiteral("length word %1 does not match its %2 bytes").arg(header.length).arg(datagram.size()));
        fail(request, InvalidLength);
        return;
    }
    dispatch(request);
}

// No noUdp check here; the peer address and port come from the channel itself.
void ControlService::handleTcp(quint32 type, const Wire::MessageView& message, ControlChannel* channel)
{
    if (m_unit.silent())
        return;
    ControlRequest request;
    request.type = type;
    request.message = message;
    request.transport = Wire::Transport::Tcp;
    request.peer = channel->peerAddress();
    request.peerPort = channel->peerPort();
    // Setting the channel makes dispatch resolve the session through the channel and makes reply
    // send on it.
    request.channel = channel;
    dispatch(request);
}

// The order of the checks decides which code a bad request gets: unregistered type, UDP-only type,
// length, version, control channel id, session, refuseControl, then right. For example, a
// HelloRequest over TCP gets InvalidType, and a SystemStatusRequest of version 5 gets
// IncorrectVersion.
void ControlService::dispatch(ControlRequest& request)
{
    const Wire::MessageHeader header = request.message.header();
    const auto it = m_handlers.constFind(request.type);
    // A type must both be known to Wire and have a registered handler.
    if (!Wire::IsKnownType(request.type) || it == m_handlers.constEnd()) {
        fail(request, InvalidType);
        return;
    }
    const Rule& rule = it->rule;
    if (rule.udpOnly && request.transport != Wire::Transport::Udp) {
        fail(request, InvalidType);
        return;
    }
    // The least length word of each served type is the message catalogue's.
    if (header.length < MessageCatalogue::Find(request.type)->minimumLength) {
        fail(request, InvalidLength);
        return;
    }
    // Version 0 always fails. For SystemStatusRequest, whose maximum is 4, versions 1 to 4 pass.
    if (header.version < 1 || header.version > rule.maximumVersion) {
        fail(request, IncorrectVersion);
        return;
    }
    // The control channel's own id only reads the unit's status: it was handed out for a user name alone,
    // so anything that acts must name a logged-in session of that user, from that address, by its id.
    if (request.channel && header.channelId == request.channel->channelId() &&
        request.type != TypeNumber(MessageType::SystemStatusRequest)) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("vidora-unit %1: request type %2 from %3 names the control channel, not a "
                                      "session; refused")
                           .arg(m_unit.addressText)
                           .arg(request.type)
                           .arg(request.peer.toString()));
        fail(request, InvalidChannel);
        return;
    }
    // Over TCP the channel maps the id to its session. Over UDP the registry matches the id and
    // the peer address, so the same id sent from another address finds nothing. Types that need no
    // session still get one here when it is found.
    request.session = request.channel ? request.channel->sessionFor(header.channelId)
                                      : m_sessions.sessionByChannel(header.channelId, request.peer);
    if (rule.needsSession && !request.session) {
        fail(request, InvalidChannel);
        return;
    }
    // Checked after the session so that a HelloRequest is still answered. Every other type gets
    // the configured code when the option is set.
    if (m_unit.options->refuseControl && request.type != TypeNumber(MessageType::HelloRequest)) {
        fail(request, *m_unit.options->refuseControl);
        return;
    }
    // The right is checked only when a session was found. A user lacking it gets MsgFail Unknown.
    if (rule.right >= 0 && request.session && !request.session->hasRight(rule.right)) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("vidora-unit %1: user \"%2\" lacks the right for request type %3")
                           .arg(m_unit.addressText, Diagnostics::Printable(request.session->userName()))
                           .arg(request.type));
        fail(request, Unknown);
        return;
    }
    // The handler receives the request with its session filled in.
    it->handler->handleControl(request);
}

void ControlService::fail(const ControlRequest& request, quint32 code)
{
    WriteDebugLine(Diagnostics::Messages,
                   QStringLiteral("vidora-unit %1: %2 request type %3 from %4 refused with MsgFail %5")
                       .arg(m_unit.addressText, TransportText(request.transport))
                       .arg(request.type)
                       .arg(request.peer.toString())
                       .arg(code));
    // The MsgFail carries the channel id the refused request named.
    reply(request, Messages::BuildMsgFail(request.message.header().channelId, {code}));
}

void ControlService::reply(const ControlRequest& request, const QByteArray& message)
{
    if (m_unit.silent())
        return;
    // A TCP request whose channel is null falls through to the datagram path below.
    if (request.transport == Wire::Transport::Tcp && request.channel) {
        request.channel->send(message);
        return;
    }
    // Datagrams go to the address and port the viewer gave in its connect, else back to the sender.
    const quint16 port = request.session && request.session->udpPort() ? request.session->udpPort() : request.peerPort;
    sendDatagram(message, request.peer, port, QStringLiteral("udp"));
}

void ControlService::sendDatagram(const QByteArray& message, const QHostAddress& to, quint16 port,
                                  const QString& channelName)
{
    // Port 0 means there is nowhere to send, for example a session with no UDP port answering a
    // request whose peer port is 0.
    if (m_unit.options->noUdp || m_unit.silent() || !m_udp || port == 0)
        return;
    if (m_unit.trace)
        m_unit.trace->record(TraceWriter::Direction::Out, channelName, m_unit.addressText,
                             QStringLiteral("%1:%2").arg(to.toString()).arg(port), message);
    m_udp->writeDatagram(message, to, port);
}

QByteArray ControlService::buildStatus(quint32 channelId) const
{
    const UnitState& state = *m_unit.state;
    Messages::SystemStatus status;
    // Fixed at 4, the highest SystemStatusRequest version dispatch accepts.
    status.version = 4;
    status.cameraCount = quint32(state.cameraCount());
    status.viewableMask = state.viewableMask();
    status.telemetryMask = state.telemetryMask();
    status.failMask = state.failedMask();
    status.interval = state.interval();
    status.unitTime = state.now();
    const auto titles = state.titles();
    // Only the first cameraCount titles are copied; the rest of the array keeps its default.
    for (int i = 0; i < state.cameraCount(); ++i)
        status.titles[size_t(i)] = titles[size_t(i)];
    status.relayState = state.relayOn() ? 1 : 0;
    status.relayCaption = state.relayCaption();
    return Messages::BuildSystemStatus(channelId, status);
}

void ControlService::broadcastStatus()
{
    // Built per session, because each message carries that viewer's own channel id.
    sendToViewers([this](quint32 channelId) { return buildStatus(channelId); });
}

void ControlService::sendToViewers(const std::function<QByteArray(quint32 channelId)>& build, int right)
{
    if (m_unit.silent())
        return;
    for (VideoSession* session : m_sessions.sessions()) {
        // Sessions that have not logged in, or lack `right` when one is given, get nothing.
        if (!session->loggedIn() || (right >= 0 && !session->hasRight(right)))
            continue;
        const QByteArray message = build(session->channelId());
        // The control channel is preferred. Without one the message goes as a datagram to the
        // session's address and UDP port, which sendDatagram drops when the port is 0.
        if (ControlChannel* channel = m_sessions.controlChannelFor(session))
            channel->send(message);
        else
            sendDatagram(message, session->peerAddress(), session->udpPort(), QStringLiteral("udp"));
    }
}

void ControlService::handleImageControl(const ControlRequest& request)
{
    const Messages::ImageControlRequest r = Messages::ReadImageControlRequest(request.message);
    // The session is non-null because the rule requires one. The reply reports status 0.
    request.session->imageControl(r.mode, r.cameraMask, r.resolutionOrPlayMode, r.speed, r.from.toU64());
    reply(request, Messages::BuildImageControlReply(request.message.header().channelId, {0}));
}

void ControlService::handleStatusRequest(const ControlRequest& request)
{
    reply(request, buildStatus(request.message.header().channelId));
}

void ControlService::handleChannelClose(const ControlRequest& request)
{
    // No reply is sent. The viewer's reopening flag is passed on as true only when it equals 1.
    request.session->closeByViewer(Messages::ReadChannelClose(request.message).reopening == 1);
}

// The data channel's id, not the session's; from the address the data channel came from.
void ControlService::handleAbortData(const ControlRequest& request)
{
    // Any id that does not resolve, from this address, to a data channel is only logged, as 8 hex
    // digits. No MsgFail is sent.
    if (VideoSession* data = m_sessions.sessionByChannel(request.message.header().channelId, request.peer);
        data && data->isDataChannel())
        data->abortData();
    else
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: AbortData for unknown channel %2")
                                                  .arg(m_unit.addressText)
                                                  .arg(request.message.header().channelId, 8, 16, QChar(u'0')));
}

void ControlService::handleServiceCheck(const ControlRequest& request)
{
    // With this option the request goes unanswered, so the viewer sees no reply.
    if (m_unit.options->ignoreServiceCheck) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("vidora-unit %1: ServiceCheck ignored").arg(m_unit.addressText));
        return;
    }
    reply(request, Messages::BuildServiceCheckReply(request.message.header().channelId, {}));
}

void ControlService::handleMci(const ControlRequest& request)
{
    // The right was already checked in dispatch. The answer MciCommands gives is sent back as the
    // MCI reply.
    const QByteArray line = Messages::ReadMCICommand(request.message).commandLine;
    const QByteArray answer = MciCommands::Execute(*m_unit.state, line);
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: MCI \"%2\" -> \"%3\"")
                       .arg(m_unit.addressText, Diagnostics::Printable(line), Diagnostics::Printable(answer)));
    reply(request, Messages::BuildMCIReply(request.message.header().channelId, {answer}));
}

void ControlService::handleRelay(const ControlRequest& request)
{
    UnitState& state = *m_unit.state;
    if (!state.relayAvailable()) {
        // A unit without a relay answers as if the type were unknown.
        fail(request, InvalidType);
        return;
    }
    const Messages::RelayRequest r = Messages::ReadRelayRequest(request.message);
    // Action 0 switches off, 1 on, 2 (the viewer's relay button) toggles.
    if (r.action > 2) {
        fail(request, Unknown);
        return;
    }
    // For example, action 2 with the relay on switches it off, and action 0 switches it off
    // whatever its state.
    state.setRelayOn(r.action == 2 ? !state.relayOn() : r.action == 1);
    reply(request, Messages::BuildRelayReply(request.message.header().channelId, {0}));
}

void ControlService::handleHello(const ControlRequest& request)
{
    const Messages::HelloRequest hello = Messages::ReadHelloRequest(request.message);
    // A broadcast port outside 1..65535 falls back to the sender's port.
    const quint16 port =
        hello.broadcastPort > 0 && hello.broadcastPort <= 65535 ? quint16(hello.broadcastPort) : request.peerPort;
    Messages::Hello answer;
    answer.address = m_unit.addressText.toLatin1();
    // The address carries ":port" only when the unit does not run on Ports::DefaultUnitPort.
    if (m_unit.options->port != Ports::DefaultUnitPort)
        answer.address += ':' + QByteArray::number(m_unit.options->port);
    answer.name = m_unit.state->name();
    // Sent directly rather than through reply: channel id 0, no session port, traced under
    // "discovery".
    sendDatagram(Messages::BuildHello(0, answer), request.peer, port, QStringLiteral("discovery"));
}
