/*
 * Sends a started session to an already running viewer as a loopback datagram, and takes such
 * requests from other viewers. offerHandOver decides whether to hand over and asks if needed. It
 * then sends the request and polls the target port's queue every few milliseconds. Once the
 * datagram has been read or the timeout passes, it waits a little longer and emits handedOver. The
 * receiving side checks that the sender is local, reads and merges the request, restarts the
 * session through the lifecycle and start modes, and raises the window.
 */
#include "session/SessionHandOverController.h"

#include "diagnostics/DebugLog.h"
#include "platform/InstanceRegistry.h"
#include "protocol/UdpSocketTable.h"
#include "session/ConnectionLifecycle.h"
#include "session/SessionHandOver.h"
#include "session/SessionView.h"
#include "session/StartModes.h"
#include "session/UnitIdentity.h"

#include <QHostAddress>

using namespace Diagnostics;

namespace {

// How often and how long the sender looks for its request to be read, and how long it keeps its socket
// after that: the reader checks the sender's socket right after reading, within the same call.
constexpr int DeliveryPollMs = 20;
constexpr qint64 DeliveryTimeoutMs = 5000;
constexpr int LingerMs = 500;

} // namespace

SessionHandOverController::SessionHandOverController(SessionView& view, InstanceRegistry& registry,
                                                     StartModes& startModes, ConnectionLifecycle& lifecycle,
                                                     QObject* parent)
    : QObject(parent), m_view(view), m_registry(registry), m_startModes(startModes), m_lifecycle(lifecycle)
{
    // Only the interval is set here; polling starts once a request has been sent.
    m_deliveryPoll.setInterval(DeliveryPollMs);
    connect(&m_deliveryPoll, &QTimer::timeout, this, &SessionHandOverController::checkDelivery);
}

bool SessionHandOverController::offerHandOver(const SessionRequest& request)
{
    if (request.connectionFileStart)
        WriteDebugLine(General, QStringLiteral("Overide existing session is enabled in this build"));
    const QStringList instances =
        SessionHandOver::CreateInstanceList(m_registry.titles(), UnitIdentity::ProgramTitle());
    // There is no port when no other numbered instance runs; ChooseStart then returns StartHere.
    const std::optional<quint16> port = SessionHandOver::HandOverPort(instances, m_registry.instanceNumber());
    switch (SessionHandOver::ChooseStart(request, port.has_value())) {
    case SessionHandOver::StartChoice::StartHere:
        return false;
    case SessionHandOver::StartChoice::AskFirst:
        if (!m_view.ask(SessionHandOver::QuestionCaption(), SessionHandOver::QuestionText()))
            return false;
        WriteDebugLine(General, QStringLiteral("User chose to overide existing session"));
        break;
    case SessionHandOver::StartChoice::HandOverWithoutAsking:
        break;
    }
    // A failed send falls back to starting here, even after the user agreed to hand over.
    if (!port || !SendChangeSessionRequest(*port, request)) {
        WriteDebugLine(General, QStringLiteral("Could not hand the session over - starting it here"));
        return false;
    }
    // The port and clock are kept for checkDelivery, which reads them on every poll.
    m_deliveryPort = *port;
    m_deliveryClock.start();
    m_deliveryPoll.start();
    return true;
}

void SessionHandOverController::checkDelivery()
{
    // Bytes still queued at the target port mean the running viewer has not yet read the datagram.
    const qint64 waiting = UdpSocketTable::WaitingAt(UdpSocketTable::Read(), m_deliveryPort);
    // Example: if the datagram is read after 60 ms, polling stops at the next tick. If it is never
    // read, polling stops once 5000 ms have passed.
    if (waiting > 0 && m_deliveryClock.elapsed() < DeliveryTimeoutMs)
        return;
    m_deliveryPoll.stop();
    if (waiting > 0)
        WriteDebugLine(General, QStringLiteral("The running viewer on port %1 has not read the hand-over within %2 ms")
                                    .arg(m_deliveryPort)
                                    .arg(DeliveryTimeoutMs));
    // The sending socket stays open for LingerMs more before handedOver is emitted, since the
    // receiver checks this sender's socket after reading.
    QTimer::singleShot(LingerMs, this, &SessionHandOverController::handedOver);
}

bool SessionHandOverController::SendChangeSessionRequest(quint16 port, const SessionRequest& request)
{
    const QByteArray message = SessionHandOver::BuildChangeSessionRequest(request);
    // Only a whole datagram counts as sent; a failed write returns -1, which never equals the
    // size.
    return m_udpInternal.writeDatagram(message, QHostAddress(QHostAddress::LocalHost), port) == message.size();
}

void SessionHandOverController::MyChangeSessionRequestHandler(const QString& senderAddress,
                                                              const Wire::MessageView& message, bool viaTcp)
{
    const QString prefix = viaTcp ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ");
    WriteDebugLine(FunctionTrace, QStringLiteral("MyChangeSessionRequestHandler()"));
    WriteDebugLine(Diagnostics::Messages, prefix + QStringLiteral("Received ChangeSessionRequest"));
    // Another machine must not be able to steer this viewer to a unit and credentials of its choosing.
    if (!SessionHandOver::IsAcceptedSender(senderAddress)) {
        WriteDebugLine(BoundsCheck, prefix + QStringLiteral("ChangeSessionRequest from ") + senderAddress +
                                        QStringLiteral(" dropped: not from this machine"));
        return;
    }
    // The sender is checked before the body is parsed, so a request from another machine is never
    // read.
    const std::optional<SessionRequest> received = SessionHandOver::ReadChangeSessionRequest(message);
    if (!received) {
        WriteDebugLine(BoundsCheck, prefix + QStringLiteral("ChangeSessionRequest unreadable - dropped"));
        return;
    }
    // The current session is disconnected before the start request is replaced, in both outcomes.
    m_lifecycle.mmcmdDisconnectClick();
    const SessionHandOver::ChangeSessionOutcome outcome =
        SessionHandOver::ApplyChangeSession(m_startModes.startRequest(), *received);
    if (outcome.actedOn) {
        m_startModes.start(outcome.request);
    } else {
        // A mode this viewer does not take over: the session is still renewed with the address it had.
        m_lifecycle.mmcmdInitialConnectionClick();
    }

    WriteDebugLine(BoundsCheck, prefix + QStringLiteral("Window state = %1").arg(m_view.windowState()));
    // A minimised window is restored first, then raised.
    if (m_view.isMinimised()) {
        WriteDebugLine(BoundsCheck, prefix + QStringLiteral("Window minimised - show normal"));
        m_view.showNormal();
    }
    WriteDebugLine(BoundsCheck, QStringLiteral("MyChangeSessionRequestHandler : Bringing window to front"));
    m_view.bringToFront();
}
