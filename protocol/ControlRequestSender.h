#pragma once

#include "protocol/AdminMessages.h"
#include "protocol/SearchMessages.h"
#include "protocol/StatusMessages.h"

#include <QByteArray>
#include <QString>

// The control requests that may travel by either control transport, written once: each operation builds
// its message with the catalogue and hands it to the transport's send primitive. The session controller
// can hold whichever transport is current through this interface.
class ControlRequestSender
{
public:
    virtual ~ControlRequestSender() = default;

    void SendImageControlRequest(const QString& address, quint32 channelId, const Messages::ImageControlRequest& body);
    // The live form: the cameras of the layout at a resolution (0 low, 1 medium, 2 high).
    void SendLiveImageControlRequest(const QString& address, quint32 channelId, quint32 cameraMask, quint32 resolution);
    // The recorded form: play mode, speed and start time; the period always has an open end.
    void SendRecordedImageControlRequest(const QString& address, quint32 channelId, quint32 cameraMask,
                                         quint32 playMode, qint32 speed, UnitClock::UnitTime from);
    void SendSystemStatusRequest(const QString& address, quint32 channelId);
    void SendTelemetryCommand(const QString& address, quint32 channelId, const Messages::TelemetryCommand& body);
    void SendTelemetryStatusRequest(const QString& address, quint32 channelId);
    // Sends nothing while there is no channel id: there is no channel to close.
    void SendChannelClose(const QString& address, quint32 channelId, const Messages::ChannelClose& body);
    void SendMCICommand(const QString& address, quint32 channelId, const Messages::MCICommand& body);
    void SendEventFilterRequest(const QString& address, quint32 channelId, const Messages::EventFilterRequest& body);
    void SendEventsRequest(const QString& address, quint32 channelId, const Messages::EventsRequest& body);
    void SendAdminRequest(const QString& address, quint32 channelId);
    void SendUserInfoRequest(const QString& address, quint32 channelId, const Messages::UserInfoRequest& body);
    void SendAddUserRequest(const QString& address, quint32 channelId, const Messages::AddUserRequest& body);
    void SendDeleteUserRequest(const QString& address, quint32 channelId, const Messages::DeleteUserRequest& body);
    void SendChangePasswordRequest(const QString& address, quint32 channelId,
                                   const Messages::ChangePasswordRequest& body);
    void SendUpdateAccessRightsRequest(const QString& address, quint32 channelId,
                                       const Messages::UpdateAccessRightsRequest& body);
    void SendChangeOwnPasswordRequest(const QString& address, quint32 channelId,
                                      const Messages::ChangeOwnPasswordRequest& body);
    void SendEmailRequest(const QString& address, quint32 channelId);
    void SendChangeEmailRequest(const QString& address, quint32 channelId, const Messages::ChangeEmailRequest& body);
    // Carries the data channel's channel id, not the session's.
    void SendAbortData(const QString& address, quint32 dataChannelId);
    void SendEventDataRequest(const QString& address, quint32 channelId, const Messages::EventDataRequest& body);
    void SendRelayRequest(const QString& address, quint32 channelId, const Messages::RelayRequest& body = {});
    void SendPosFilterRequest(const QString& address, quint32 channelId, const Messages::PosFilterRequest& body);
    void SendPosLinesRequest(const QString& address, quint32 channelId, const Messages::PosLinesRequest& body);
    void SendPosDataRequest(const QString& address, quint32 channelId, const Messages::PosDataRequest& body);

protected:
    // Sends one message that is already in wire order.
    virtual void SendControlMessage(const QString& address, const QByteArray& message) = 0;
    // The transport's trace line in front of every event filter request.
    virtual void TraceEventFilterRequest() = 0;
};
