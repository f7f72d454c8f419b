#pragma once

#include "protocol/StatusMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QUdpSocket;

// The control messages the connection lifecycle sends to the unit. The session controller talks to the
// unit through this interface so that the transport behind it (UDP datagrams, or the TCP control channel)
// can change without the lifecycle knowing.
class ControlRequests
{
public:
    virtual ~ControlRequests() = default;

    // Where the unit listens for control messages; set by Connect.
    virtual void setUnit(const QString& address, quint16 port) = 0;
    // ChannelClose (type 17): the unit stops the video channel with that id; `reopening` when the viewer
    // opens it again at once in the other mode.
    virtual void sendChannelClose(quint32 channelId, bool reopening) = 0;
    // SystemStatusRequest (type 11).
    virtual void sendSystemStatusRequest(quint32 channelId) = 0;
    // ImageControlRequest: another set of cameras, resolution or play state for the running video channel.
    virtual void sendImageControlRequest(quint32 channelId, const Messages::ImageControlRequest& request) = 0;
};

// The plain form: each message as one datagram to the unit's address and port, from an unbound socket.
class UdpControlRequests : public ControlRequests
{
public:
    UdpControlRequests();
    ~UdpControlRequests() override;

    void setUnit(const QString& address, quint16 port) override;
    void sendChannelClose(quint32 channelId, bool reopening) override;
    void sendSystemStatusRequest(quint32 channelId) override;
    void sendImageControlRequest(quint32 channelId, const Messages::ImageControlRequest& request) override;
    // AbortData (type 50) with the data channel's id: the unit stops the running export.
    void sendAbortData(quint32 dataChannelId);

private:
    void send(const QByteArray& message, const char* name);

    std::unique_ptr<QUdpSocket> m_socket;
    QString m_address;
    quint16 m_port = 0;
};
