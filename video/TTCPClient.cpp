/*
 * Runs the video channel on top of the shared channel client. Incoming messages are converted to
 * host order, dispatched by type to the event slots, and image messages are parsed once, counted
 * in the shared statistics, handed to a display thread this client owns and starts at
 * construction, then have their info blocks reported one by one. Requests for login, password,
 * live and playback pictures go out through the base class's send. Display options are rebuilt
 * from the control record and pushed to the thread whenever a setter runs and before each
 * connection.
 */
#include "video/TTCPClient.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ChannelTypes.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"

namespace {

// Image records start right after the fixed wire header, so handleImage skips this many bytes of
// every Image message.
constexpr qsizetype BodyOffset = Wire::HeaderSize;

// Builds the base client's setup: only video channel types are accepted, state and
// fresh-connection lines log at message level, and the UDP port and close status lines are
// switched on.
ChannelClient::Config VideoChannelConfig()
{
    ChannelClient::Config config;
    config.name = QStringLiteral("TCPClient");
    config.acceptedTypes = ChannelTypes::Video();
    config.stateLineLevel = Diagnostics::Messages;
    config.freshLineLevel = Diagnostics::Messages;
    config.udpPortLine = true;
    config.closeStatusLine = true;
    return config;
}

} // namespace

TTCPClient::TTCPClient(QObject* parent, PictureStats& stats)
    : ChannelClient(VideoChannelConfig(), m_control, parent), m_stats(stats),
      m_displayThread(std::make_unique<TDisplayThread>(stats))
{
    // The worker runs from construction on, so pictures can be handed over from the first Image
    // message; the destructor stops it.
    m_displayThread->start();
}

Wire::ByteOrder TTCPClient::convertMessage(std::span<char> message)
{
    // Converts the bytes in place; returning Host tells the base class the message is now in host
    // order, which is the order every handler receives.
    Wire::ConvertVideoMessageToHost(message);
    return Wire::ByteOrder::Host;
}

TTCPClient::~TTCPClient()
{
    // handleImage hands pictures to the display thread, so the channel is shut down before that
    // thread is stopped.
    shutDown();
    m_displayThread->stop();
}

// Receives types the channel passed over; only NO_DATA gets a log line, every other type is
// ignored.
void TTCPClient::passedOver(quint32 type)
{
    if (type == TypeNumber(MessageType::NoData))
        writeLine(Diagnostics::Messages, QStringLiteral("Data channel NO_DATA message received via video channel"));
}

void TTCPClient::ChangePassword(const QByteArray& encodedPassword)
{
    writeLine(Diagnostics::FunctionTrace, line("ChangePassword()"));
    writeLine(Diagnostics::Messages, line("Send Password Change"));
    // Unlike the live and play requests, this message goes out with channel id 0 rather than the
    // id stored from a connect reply.
    send(Messages::BuildPasswordChange(0, Messages::PasswordChange{encodedPassword}));
}

void TTCPClient::RequestLive(quint32 cameraMask, quint32 resolution)
{
    writeLine(Diagnostics::FunctionTrace, line("RequestLive()"));
    writeLine(Diagnostics::Messages, line("Send Live Request"));
    // The channel id is the one stored by raiseChannelReply from the last reject, reply or feature
    // reply that had a handler.
    send(Messages::BuildLiveRequest(m_control.channelId, Messages::LiveRequest{cameraMask, resolution}));
}

void TTCPClient::RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from,
                             UnitClock::UnitTime to)
{
    writeLine(Diagnostics::FunctionTrace, line("RequestPlay()"));
    writeLine(Diagnostics::Messages, line("Send Play Request"));
    send(Messages::BuildPlayRequest(m_control.channelId, Messages::PlayRequest{cameraMask, playMode, speed, from, to}));
}

void TTCPClient::setAudioEnabled(bool enabled)
{
    // Each setter changes one field and then resends the whole option set, with mode and recording
    // read fresh from the control record.
    m_displayOptions.audioEnabled = enabled;
    pushDisplayOptions();
}

void TTCPClient::setPosTextAvailable(bool available)
{
    m_displayOptions.posTextAvailable = available;
    pushDisplayOptions();
}

void TTCPClient::setRecording(bool recording)
{
    // Recording lives in the control record, not in m_displayOptions; pushDisplayOptions copies it
    // across.
    m_control.recording = recording;
    pushDisplayOptions();
}

void TTCPClient::pushDisplayOptions()
{
    // Mode and recording are re-read from m_control on every push, so a mode set directly in the
    // control record reaches the thread at the next push, which aboutToConnect makes before every
    // connection.
    m_displayOptions.connectionMode = int(m_control.mode);
    m_displayOptions.recording = m_control.recording;
    m_displayThread->setOptions(m_displayOptions);
}

void TTCPClient::disconnected()
{
    // A missing slot is logged through notDefined instead of being called, the same pattern every
    // event here follows.
    if (OnTCPDisconnecting)
        OnTCPDisconnecting(*this, peer());
    else
        notDefined("OnTCPDisconnecting");
}

void TTCPClient::socketError(int errorCode, SocketErrorKind errorKind)
{
    if (OnTCPError)
        OnTCPError(*this, peer(), errorCode, errorKind);
    else
        notDefined("OnTCPError");
}

void TTCPClient::handleMessage(quint32 type, const Wire::MessageView& message)
{
    // Types outside the listed cases are dropped without a log line.
    switch (MessageType(type)) {
    case MessageType::ConnectReject:
        raiseChannelReply(OnTCPConnectReject, "OnTCPConnectReject", "Reject Message", message);
        break;
    case MessageType::ConnectReply:
        raiseChannelReply(OnTCPConnectReply, "OnTCPConnectReply", "Reply Message", message);
        break;
    case MessageType::FeatureConnectReply:
        raiseChannelReply(OnTCPFeatureConnectReply, "OnTCPFeatureConnectReply", "FeatureReply Message", message);
        break;
    case MessageType::Disconnect:
        if (OnTCPDisconnect) {
            writeLine(Diagnostics::Messages, line("Disconnect Message"));
            OnTCPDisconnect(*this, peer(), message);
        } else {
            notDefined("OnTCPDisconnect");
        }
        break;
    case MessageType::Nudge:
        if (OnTCPNudge)
            OnTCPNudge(*this, peer(), message);
        else
            notDefined("OnTCPNudge");
        break;
    case MessageType::Image:
        handleImage(message);
        break;
    default:
        break;
    }
}

void TTCPClient::raiseChannelReply(const MessageEvent& slot, const char* event, const char* text,
                                   const Wire::MessageView& message)
{
    // With no handler the channel id is not stored either; the reply only leaves a log line.
    if (!slot) {
        notDefined(event);
        return;
    }
    writeLine(Diagnostics::Messages, line(text));
    // Stored before the handler runs: the handler's first request must carry it.
    m_control.channelId = message.header().channelId;
    slot(*this, peer(), message);
}

void TTCPClient::handleImage(const Wire::MessageView& message)
{
    // Skips the header; the min turns a message shorter than the header into an empty body instead
    // of slicing out of range.
    const QByteArrayView body = message.bytes().sliced(std::min(BodyOffset, message.size()));
    // Read once here; the display thread gets where the blocks are along with the bytes.
    const ImageRecordReader::ParsedRecord parsed = ImageRecordReader::Parse(body);
    // Every Image message counts as received, even one whose body is empty.
    m_stats.received.fetch_add(1, std::memory_order_relaxed);
    // The statistics signal fires only for a non-empty body.
    if (body.size() > 0)
        Q_EMIT pictureReceived(parsed.fixed.cameraByte, body.size());
    m_displayThread->servePendingCall();
    // handOver reports whether the thread took the picture; a refused picture is counted as
    // dropped and not offered again.
    if (m_displayThread->handOver(body, parsed))
        m_stats.handedOver.fetch_add(1, std::memory_order_relaxed);
    else
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);

    // The display nudge is raised for every Image message, whether its picture was handed over or
    // dropped.
    if (OnTCPImageDisplayNudge)
        OnTCPImageDisplayNudge(*this, peer());
    else
        notDefined("OnTCPImageDisplayNudge");

    // One report per info block the parse found; each block is read again from the body at its
    // stored position, and a missing handler is logged once per block.
    for (const qsizetype position : parsed.infoPositions) {
        const ImageRecordReader::InfoBlock block = ImageRecordReader::InfoBlockAt(body, position);
        if (OnTCPReportImageData)
            OnTCPReportImageData(*this, block.cameraByte, block.time.toU64());
        else
            notDefined("OnTCPReportImageData");
    }
}
