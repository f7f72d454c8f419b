#pragma once

#include "protocol/Wire.h"
#include "session/ControlRequests.h"

#include <QObject>
#include <QString>

class ControlRequestSender;
class ControlTransportSession;
class TTCPControlClient;
class TUDPMessageServer;

// Which way control requests travel to the unit (UDP datagrams or the TCP control channel), and the
// TCP control channel's own session: the UDP service check that decides, the fall-back to TCP, forcing
// TCP, opening the channel once logged in and its handshake answers.
class ControlTransportChoice : public QObject, public ControlRequests
{
    Q_OBJECT

Q_SIGNALS:
    // The UDP status label's text: "Checking", "Working", "Failed".
    void udpStatusChanged(const QString& text);
    // The unit accepted the TCP control channel.
    void tcpAccepted();

public:
    enum class Kind
    {
        Udp,
        Tcp
    };

    ControlTransportChoice(ControlTransportSession& session, TUDPMessageServer& udp, TTCPControlClient& tcp,
                           QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool ignoreServiceCheckReply() const { return m_ignoreServiceCheckReply; }
    void setIgnoreServiceCheckReply(bool on) { m_ignoreServiceCheckReply = on; }
    bool tcpConnected() const { return m_tcpConnected; }
    quint32 tcpChannelId() const { return m_tcpChannelId; }
    QString unitAddress() const { return m_address; }

    // The sender of the current transport.
    ControlRequestSender& sender();
    // False (with a log line) while the transport is TCP and the channel has not been accepted yet.
    bool canSend(const char* name) const;

    // ControlRequests.
    void setUnit(const QString& address, quint16 port) override;
    void sendChannelClose(quint32 channelId, bool reopening) override;
    // AbortData for the export on the data channel with that id.
    void sendAbortData(quint32 dataChannelId);
    void sendSystemStatusRequest(quint32 channelId) override;
    void sendImageControlRequest(quint32 channelId, const Messages::ImageControlRequest& request) override;

    // A fresh connect reply of a unit that offers the TCP control channel.
    void TransportChosen(bool tcp);
    void StartUDPServiceCheck();
    // The test panel's "UDP Check" button.
    void cmdUDPCheckClick();
    void ServiceCheckExpired();
    void MyServiceCheckReplyHandler(int transport);
    // Login completed with TCP forced.
    void OpenTCPControlChannel();
    void ControlConnect(const QString& address, const QByteArray& user);
    void ControlDisconnect();
    // Disconnect: the channel closes and the transport returns to UDP unless TCP is forced.
    void SessionEnded();
    // A switch between live and recorded pictures closes the video channel and the TCP control channel
    // with it. A channel chosen by the service check opens again once the reopened video session is logged
    // in (it cannot open before); with TCP forced the connect reply opens it anyway.
    void CloseForReopen();
    void ReopenAfterLogin();
    void SessionLoggedIn();

    void MyTCPControlConnectRejectHandler(const Wire::MessageView& message);
    void MyTCPControlConnectReplyHandler(const Wire::MessageView& message);
    void MyTCPControlErrorHandler(const QString& errorText);

    static QString RejectLogLine(quint32 reason);

private:
    ControlTransportSession& m_session;
    TUDPMessageServer& m_udp;
    TTCPControlClient& m_tcp;
    Kind m_kind = Kind::Udp;
    bool m_ignoreServiceCheckReply = false;
    bool m_tcpConnected = false;
    bool m_reopenAfterLogin = false;
    quint32 m_tcpChannelId = 0;
    QString m_address;
    // Until the TCP channel is accepted.
    UdpControlRequests m_beforeAccept;
};
