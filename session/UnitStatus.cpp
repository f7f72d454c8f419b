/*
 * Handles the status and small reply messages a unit sends on either control transport.
 * RegisterReplies binds each message type to a handler. The System Status handler clamps the
 * camera count, stores the status, passes it to the session and then reads the session's facts for
 * the channel and the relay offer. It emits the relay state, the selection change and the
 * camera-button hints in that order; the other handlers only log. ForgetRelay clears the relay for
 * a new connect.
 */
#include "session/UnitStatus.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "session/UnitStatusSession.h"

using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {

QString Hex8(quint32 value)
{
    // Eight digits, zero-padded and upper case: 0x1F becomes "0000001F".
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

UnitStatus::UnitStatus(UnitStatusSession& session, QObject* parent) : QObject(parent), m_session(session) {}

QString UnitStatus::Prefix(int transport)
{
    // Transport 1 is TCP; every other value is logged as UDP.
    return transport == 1 ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ");
}

void UnitStatus::MySystemStatusHandler(int transport, const Wire::MessageView& message, const QString& address)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MySystemStatusHandler()"));
    const Messages::SystemStatus status = Messages::ReadSystemStatus(message);
    // A count above sixteen is taken as sixteen: there are no more titles or buttons.
    m_cameraCount = int(std::min<quint32>(status.cameraCount, 16));
    WriteDebugLine(Diagnostics::Messages,
                   Prefix(transport) + QStringLiteral("System status msg received - Viewable camera mask changed"));
    m_status = status;
    m_session.takeSystemStatus(status);
    // The facts are read after takeSystemStatus, so the lines below see whatever that call
    // updated.
    const SessionState& facts = m_session.facts();

    WriteDebugLine(Diagnostics::Messages, QStringLiteral("System Status message received from ") + address);
    WriteDebugLine(General, QStringLiteral("Channel ID : ") + QString::number(facts.channelId));
    WriteDebugLine(General, QStringLiteral("Viewable Mask : ") + Hex8(status.viewableMask));
    WriteDebugLine(General, QStringLiteral("Telem Mask    : ") + Hex8(status.telemetryMask));
    WriteDebugLine(General, QStringLiteral("Fail Mask     : ") + Hex8(status.failMask));
    WriteDebugLine(General, QStringLiteral("Interval      : ") + Hex8(status.interval));
    WriteDebugLine(General, QStringLiteral("Unit TimeT    : ") + QString::number(quint32(status.unitTime.seconds)));
    // The alarm, activity and flag words are logged only when this status carries them.
    if (status.hasAlarmWords()) {
        WriteDebugLine(General, QStringLiteral("Alarm Mask    : ") + QString::number(status.alarmMask));
        WriteDebugLine(General, QStringLiteral("Activity Mask : ") + QString::number(status.activityMask));
        WriteDebugLine(General, QStringLiteral("Alarm Flags   : ") + QString::number(status.alarmFlags));
    }
    // The relay is reported only when the status carries relay data and the connect reply offered
    // relay control; otherwise the previous caption and state stay and no relayChanged is emitted.
    if (status.hasRelay() && facts.relayAvailable) {
        m_relayCaption = QString::fromLatin1(status.relayCaption);
        WriteDebugLine(General, QStringLiteral("Relay caption   : ") + Diagnostics::Printable(m_relayCaption));
        m_relayOn = status.relayOn();
        WriteDebugLine(General,
                       QStringLiteral("Relay : ") + (m_relayOn ? QStringLiteral("On") : QStringLiteral("Off")));
        // shown is false for a caption starting with '#': "#Relay" hides the button, "Gate" shows
        // it.
        Q_EMIT relayChanged(m_relayCaption, !m_relayCaption.startsWith(QLatin1Char('#')), m_relayOn);
    }
    // A status without the extension word keeps the value from an earlier status.
    if (status.hasExtensionWord())
        m_extensionWord = status.extensionWord;

    WriteDebugLine(General, QString::number(m_cameraCount) + QStringLiteral(" cameras"));
    CameraHints hints;
    // The loop uses the clamped count; a camera whose viewable bit is clear keeps an empty hint,
    // though its title is still logged.
    for (int camera = 1; camera <= m_cameraCount; ++camera) {
        // Camera 3 reads titles[2] and, through IsCameraInMask, bit 2 (0x4) of the viewable mask.
        const QString title = QString::fromLatin1(status.titles[size_t(camera - 1)]);
        WriteDebugLine(General, Diagnostics::Printable(title));
        if (IsCameraInMask(camera, status.viewableMask))
            hints[size_t(camera - 1)] = title;
    }
    // Both signals go out for every status, even one that changed nothing, with the selection
    // change first.
    Q_EMIT selectionChanged();
    Q_EMIT cameraHintsChanged(hints, m_cameraCount);
}

void UnitStatus::MyImageControlReplyHandler(int transport)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyImageControlReplyHandler()"));
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Image Control Reply message received"));
}

void UnitStatus::MyMCIReplyHandler(int transport, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyMCIReplyHandler()"));
    const Messages::MCIReply reply = Messages::ReadMCIReply(message);
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("MCIReply message received :") +
                                              Diagnostics::Printable(reply.line));
}

void UnitStatus::MyMsgFailHandler(int transport, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyMsgFailHandler()"));
    WriteDebugLine(Diagnostics::Messages,
                   Prefix(transport) + Messages::MsgFailLogText(Messages::ReadMsgFail(message).reason));
}

void UnitStatus::MyRelayReplyHandler(int transport)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyRelayReplyHandler()"));
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Received Relay Reply Data"));
}

void UnitStatus::ForgetRelay()
{
    m_relayCaption.clear();
    m_relayOn = false;
    // Listeners get an empty caption, hidden and off, whatever the last status reported.
    Q_EMIT relayChanged(m_relayCaption, false, false);
}

void UnitStatus::RegisterReplies(ReplyTable& replies)
{
    // Only System Status is registered with the SessionUnit sender restriction; the other replies
    // are registered without a sender argument.
    replies.add(
        MessageType::SystemStatus,
        [this](QObject*, int transport, const Wire::MessageView& message, const QString& address) {
            MySystemStatusHandler(transport, message, address);
        },
        ReplyTable::Senders::SessionUnit);
    replies.add(MessageType::ImageControlReply, [this](QObject*, int transport, const Wire::MessageView&,
                                                       const QString&) { MyImageControlReplyHandler(transport); });
    replies.add(MessageType::MCIReply, [this](QObject*, int transport, const Wire::MessageView& message,
                                              const QString&) { MyMCIReplyHandler(transport, message); });
    replies.add(MessageType::MsgFail, [this](QObject*, int transport, const Wire::MessageView& message,
                                             const QString&) { MyMsgFailHandler(transport, message); });
    replies.add(MessageType::RelayReply, [this](QObject*, int transport, const Wire::MessageView&, const QString&) {
        MyRelayReplyHandler(transport);
    });
    // A notice the unit sends without being asked; nothing to do with it.
    replies.add(MessageType::IgnoredNotice, [](QObject*, int, const Wire::MessageView&, const QString&) {});
}
