/*
 * Turns each control request of the viewer into one outgoing message: every Send method builds the
 * message with the matching Messages builder, putting the caller's channel id in it, and passes
 * the bytes with the unit's address to SendControlMessage, so how the message travels is decided
 * there and not here. The live and recorded image requests are wrappers that fill an
 * ImageControlRequest body and go through SendImageControlRequest. Requests without fields of
 * their own build from a default body. Only the channel close can return without sending anything.
 */
#include "protocol/ControlRequestSender.h"

void ControlRequestSender::SendImageControlRequest(const QString& address, quint32 channelId,
                                                   const Messages::ImageControlRequest& body)
{
    // The shared path of both image wrappers below; a caller with a fully filled body may also use
    // it directly.
    SendControlMessage(address, Messages::BuildImageControlRequest(channelId, body));
}

// The resolution goes into the field that recorded requests use for the play mode; speed and the
// time range stay as the body's defaults.
void ControlRequestSender::SendLiveImageControlRequest(const QString& address, quint32 channelId, quint32 cameraMask,
                                                       quint32 resolution)
{
    Messages::ImageControlRequest body;
    body.mode = Messages::LiveImages;
    body.cameraMask = cameraMask;
    body.resolutionOrPlayMode = resolution;
    SendImageControlRequest(address, channelId, body);
}

// Recorded playback fills every field: mode, cameras, play mode in the shared field, speed and
// start time; the end is always UnitClock::OpenEnd, so a caller picks only where playback starts.
void ControlRequestSender::SendRecordedImageControlRequest(const QString& address, quint32 channelId,
                                                           quint32 cameraMask, quint32 playMode, qint32 speed,
                                                           UnitClock::UnitTime from)
{
    Messages::ImageControlRequest body;
    body.mode = Messages::RecordedImages;
    body.cameraMask = cameraMask;
    body.resolutionOrPlayMode = playMode;
    body.speed = speed;
    body.from = from;
    body.to = UnitClock::UnitTime::fromU64(UnitClock::OpenEnd);
    SendImageControlRequest(address, channelId, body);
}

// The empty braces give a default-built request body: this request carries nothing beyond the
// channel id.
void ControlRequestSender::SendSystemStatusRequest(const QString& address, quint32 channelId)
{
    SendControlMessage(address, Messages::BuildSystemStatusRequest(channelId, {}));
}

// Telemetry commands carry a caller-filled body, while SendTelemetryStatusRequest sends a default
// one.
void ControlRequestSender::SendTelemetryCommand(const QString& address, quint32 channelId,
                                                const Messages::TelemetryCommand& body)
{
    SendControlMessage(address, Messages::BuildTelemetryCommand(channelId, body));
}

void ControlRequestSender::SendTelemetryStatusRequest(const QString& address, quint32 channelId)
{
    SendControlMessage(address, Messages::BuildTelemetryStatusRequest(channelId, {}));
}

void ControlRequestSender::SendChannelClose(const QString& address, quint32 channelId,
                                            const Messages::ChannelClose& body)
{
    // A channel id of 0 sends nothing: SendChannelClose(address, 0, body) returns before any
    // message is built.
    if (channelId == 0)
        return;
    SendControlMessage(address, Messages::BuildChannelClose(channelId, body));
}

void ControlRequestSender::SendMCICommand(const QString& address, quint32 channelId, const Messages::MCICommand& body)
{
    SendControlMessage(address, Messages::BuildMCICommand(channelId, body));
}

void ControlRequestSender::SendEventFilterRequest(const QString& address, quint32 channelId,
                                                  const Messages::EventFilterRequest& body)
{
    // The trace hook runs before the message is built and sent, so whatever it records comes ahead
    // of the send.
    TraceEventFilterRequest();
    SendControlMessage(address, Messages::BuildEventFilterRequest(channelId, body));
}

void ControlRequestSender::SendEventsRequest(const QString& address, quint32 channelId,
                                             const Messages::EventsRequest& body)
{
    SendControlMessage(address, Messages::BuildEventsRequest(channelId, body));
}

// Like the status request, the administration request sends a default body.
void ControlRequestSender::SendAdminRequest(const QString& address, quint32 channelId)
{
    SendControlMessage(address, Messages::BuildAdminRequest(channelId, {}));
}

void ControlRequestSender::SendUserInfoRequest(const QString& address, quint32 channelId,
                                               const Messages::UserInfoRequest& body)
{
    SendControlMessage(address, Messages::BuildUserInfoRequest(channelId, body));
}

void ControlRequestSender::SendAddUserRequest(const QString& address, quint32 channelId,
                                              const Messages::AddUserRequest& body)
{
    SendControlMessage(address, Messages::BuildAddUserRequest(channelId, body));
}

void ControlRequestSender::SendDeleteUserRequest(const QString& address, quint32 channelId,
                                                 const Messages::DeleteUserRequest& body)
{
    SendControlMessage(address, Messages::BuildDeleteUserRequest(channelId, body));
}

void ControlRequestSender::SendChangePasswordRequest(const QString& address, quint32 channelId,
                                                     const Messages::ChangePasswordRequest& body)
{
    SendControlMessage(address, Messages::BuildChangePasswordRequest(channelId, body));
}

void ControlRequestSender::SendUpdateAccessRightsRequest(const QString& address, quint32 channelId,
                                                         const Messages::UpdateAccessRightsRequest& body)
{
    SendControlMessage(address, Messages::BuildUpdateAccessRightsRequest(channelId, body));
}

void ControlRequestSender::SendChangeOwnPasswordRequest(const QString& address, quint32 channelId,
                                                        const Messages::ChangeOwnPasswordRequest& body)
{
    SendControlMessage(address, Messages::BuildChangeOwnPasswordRequest(channelId, body));
}

// The e-mail settings are asked for with a default body; changing them goes through
// SendChangeEmailRequest with a filled one.
void ControlRequestSender::SendEmailRequest(const QString& address, quint32 channelId)
{
    SendControlMessage(address, Messages::BuildEmailRequest(channelId, {}));
}

void ControlRequestSender::SendChangeEmailRequest(const QString& address, quint32 channelId,
                                                  const Messages::ChangeEmailRequest& body)
{
    SendControlMessage(address, Messages::BuildChangeEmailRequest(channelId, body));
}

// The id passed here is the data channel's, as the parameter name says; the body is default-built.
void ControlRequestSender::SendAbortData(const QString& address, quint32 dataChannelId)
{
    SendControlMessage(address, Messages::BuildAbortData(dataChannelId, {}));
}

void ControlRequestSender::SendEventDataRequest(const QString& address, quint32 channelId,
                                                const Messages::EventDataRequest& body)
{
    SendControlMessage(address, Messages::BuildEventDataRequest(channelId, body));
}

void ControlRequestSender::SendRelayRequest(const QString& address, quint32 channelId,
                                            const Messages::RelayRequest& body)
{
    SendControlMessage(address, Messages::BuildRelayRequest(channelId, body));
}

// The POS requests below follow the same pattern: a caller-filled body built into one message for
// the given channel id.
void ControlRequestSender::SendPosFilterRequest(const QString& address, quint32 channelId,
                                                const Messages::PosFilterRequest& body)
{
    SendControlMessage(address, Messages::BuildPosFilterRequest(channelId, body));
}

void ControlRequestSender::SendPosLinesRequest(const QString& address, quint32 channelId,
                                               const Messages::PosLinesRequest& body)
{
    SendControlMessage(address, Messages::BuildPosLinesRequest(channelId, body));
}

void ControlRequestSender::SendPosDataRequest(const QString& address, quint32 channelId,
                                              const Messages::PosDataRequest& body)
{
    SendControlMessage(address, Messages::BuildPosDataRequest(channelId, body));
}
