/*
 * Sets up the shared channel client for the data channel and hands its messages and socket events
 * to the event slots. Connect answers first store their channel id in the control record, and
 * RequestData later sends that id along with the stored range, camera mask and pace options. A
 * slot left unset is reported by name and the event is dropped. Unknown message types are ignored.
 */
#include "export/TTCPFileClient.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ChannelTypes.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"

namespace {

// Only the data channel's message types are accepted, under the data length rule. State lines are
// logged at the general level and fresh-connection lines at the bounds-check level.
ChannelClient::Config DataChannelConfig()
{
    ChannelClient::Config config;
    config.name = QStringLiteral("TCPFileClient");
    config.acceptedTypes = ChannelTypes::Data();
    config.dataLengthRule = true;
    config.stateLineLevel = Diagnostics::General;
    config.freshLineLevel = Diagnostics::BoundsCheck;
    return config;
}

} // namespace

TTCPFileClient::TTCPFileClient(QObject* parent) : ChannelClient(DataChannelConfig(), m_control, parent) {}

TTCPFileClient::~TTCPFileClient()
{
    // Called in this destructor, so any override invoked during shutDown still resolves to this
    // class.
    shutDown();
}

// Converts the data message to host order in place and reports it as host order, so the handlers
// read its fields directly.
Wire::ByteOrder TTCPFileClient::convertMessage(std::span<char> message)
{
    Wire::ConvertDataMessageToHost(message);
    return Wire::ByteOrder::Host;
}

// Sends the one DataRequest built from the control record. channelId must already hold the latest
// connect answer's id, which raiseChannelReply stores.
void TTCPFileClient::RequestData()
{
    writeLine(Diagnostics::FunctionTrace, line("RequestData()"));
    writeLine(Diagnostics::Messages, line("Send Data Request"));
    send(Messages::BuildDataRequest(m_control.channelId,
                                    Messages::DataRequest{m_control.requestStart, m_control.requestEnd,
                                                          m_control.cameraMask, m_control.requestOptions}));
}

void TTCPFileClient::disconnected()
{
    if (OnTCPFileDisconnecting) {
        writeLine(Diagnostics::Messages, line("Disconnecting"));
        OnTCPFileDisconnecting(*this, peer());
    } else {
        notDefined("OnTCPFileDisconnecting");
    }
}

void TTCPFileClient::socketError(int errorCode, SocketErrorKind errorKind)
{
    // The state stays as it is.
    if (OnTCPFileError) {
        writeLine(Diagnostics::Messages, line("Error Message"));
        OnTCPFileError(*this, peer(), errorCode, errorKind);
    } else {
        notDefined("OnTCPFileError");
    }
}

void TTCPFileClient::handleMessage(quint32 type, const Wire::MessageView& message)
{
    // Rejects, replies and feature replies go through raiseChannelReply to record the channel id;
    // the other types go straight to their slots. Nudge, Data and NoData pass no text, so they
    // write no message log line.
    switch (MessageType(type)) {
    case MessageType::ConnectReject:
        raiseChannelReply(OnTCPFileConnectReject, "OnTCPFileConnectReject", "Reject Message", message);
        break;
    case MessageType::ConnectReply:
        raiseChannelReply(OnTCPFileConnectReply, "OnTCPFileConnectReply", "Reply Message", message);
        break;
    case MessageType::FeatureConnectReply:
        raiseChannelReply(OnTCPFileFeatureConnectReply, "OnTCPFileFeatureConnectReply", "Feature Reply Message",
                          message);
        break;
    case MessageType::Disconnect:
        raiseMessage(OnTCPFileDisconnect, "OnTCPFileDisconnect", "Disconnect Message", message);
        break;
    case MessageType::Nudge:
        raiseMessage(OnTCPFileNudge, "OnTCPFileNudge", nullptr, message);
        break;
    case MessageType::Data:
        raiseMessage(OnTCPFileData, "OnTCPFileData", nullptr, message);
        break;
    case MessageType::NoData:
        raiseMessage(OnTCPFileNoData, "OnTCPFileNoData", nullptr, message);
        break;
    default:
        break;
    }
}

void TTCPFileClient::raiseChannelReply(const MessageEvent& slot, const char* event, const char* text,
                                       const Wire::MessageView& message)
{
    // Stored whether or not the slot is set: the DataRequest carries the latest connect answer's id.
    m_control.channelId = message.header().channelId;
    raiseMessage(slot, event, text, message);
}

void TTCPFileClient::raiseMessage(const MessageEvent& slot, const char* event, const char* text,
                                  const Wire::MessageView& message)
{
    if (!slot) {
        notDefined(event);
        return;
    }
    if (text)
        writeLine(Diagnostics::Messages, line(text));
    slot(*this, peer(), message);
}
