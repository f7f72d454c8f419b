/*
 * Decides whether a new session request goes to another running instance of the viewer instead of
 * starting here, and receives such hand-overs from other instances. offerHandOver lists the
 * registered instance titles, gets a port and a start choice from SessionHandOver, may ask the
 * operator, and sends the request to localhost as one UDP datagram. MyChangeSessionRequestHandler
 * checks the sender and parses the request. It then disconnects the current session, starts the
 * new one or reconnects, and brings the window to the front.
 */
#include "app/SessionHandOverController.h"

#include "app/MessageBox.h"
#include "app/SessionHandOver.h"
#include "app/StartModes.h"
#include "app/TfrmController.h"
#include "diagnostics/DebugLog.h"
#include "platform/InstanceRegistry.h"

#include <QHostAddress>

using namespace Diagnostics;

SessionHandOverController::SessionHandOverController(TfrmController& window, StartModes& startModes, QObject* parent)
    : QObject(parent), m_window(window), m_startModes(startModes)
{}

bool SessionHandOverController::offerHandOver(const SessionRequest& request)
{
    const QStringList instances =
        SessionHandOver::CreateInstanceList(m_window.instanceRegistry().titles(), TfrmController::programTitle());
    // No port means there is no instance to hand over to, and ChooseStart is told only whether a
    // port exists.
    const std::optional<quint16> port = SessionHandOver::HandOverPort(instances, m_window.instanceNumber());
    switch (SessionHandOver::ChooseStart(request, port.has_value())) {
    case SessionHandOver::StartChoice::StartHere:
        return false;
    // Any answer but Yes, including closing the box, keeps the session here.
    case SessionHandOver::StartChoice::AskFirst:
        if (MessageBox::show(&m_window, SessionHandOver::QuestionCaption(), SessionHandOver::QuestionText(),
                             QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Yes) != QMessageBox::Yes)
            return false;
        break;
    case SessionHandOver::StartChoice::HandOverWithoutAsking:
        break;
    }
    // A missing port and a failed send both fall back to starting here, so false tells the caller
    // the session was not handed over.
    if (!port || !SendChangeSessionRequest(*port, request)) {
        WriteDebugLine(General, QStringLiteral("Could not hand the session over - starting it here"));
        return false;
    }
    return true;
}

bool SessionHandOverController::SendChangeSessionRequest(quint16 port, const SessionRequest& request)
{
    const QByteArray message = SessionHandOver::BuildChangeSessionRequest(request);
    // Success needs writeDatagram to report the whole message as written; -1 on error and a short
    // write both count as failure.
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
    const std::optional<SessionRequest> received = SessionHandOver::ReadChangeSessionRequest(message);
    if (!received) {
        WriteDebugLine(BoundsCheck, prefix + QStringLiteral("ChangeSessionRequest unreadable - dropped"));
        return;
    }
    // The current session is disconnected before the received request is merged with this
    // instance's start request.
    m_window.mmcmdDisconnectClick();
    const SessionHandOver::ChangeSessionOutcome outcome =
        SessionHandOver::ApplyChangeSession(m_startModes.startRequest(), *received);
    if (outcome.actedOn) {
        m_startModes.start(outcome.request);
    } else {
        // A mode this viewer does not take over: the session is still renewed with the address it had.
        m_window.mmcmdInitialConnectionClick();
    }

    WriteDebugLine(BoundsCheck, prefix + QStringLiteral("Window state = %1").arg(int(m_window.windowState())));
    // A minimised window is restored first, so that the show, raise and activate that follow act
    // on a normal window.
    if (m_window.isMinimized()) {
        WriteDebugLine(BoundsCheck, prefix + QStringLiteral("Window minimised - show normal"));
        m_window.showNormal();
    }
    WriteDebugLine(BoundsCheck, QStringLiteral("MyChangeSessionRequestHandler : Bringing window to front"));
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}
