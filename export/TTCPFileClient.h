#pragma once

#include "protocol/ChannelClient.h"
#include "protocol/ConnectModes.h"
#include "protocol/SocketErrorKind.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

// The data channel's control record. The channel id is sent in the DataRequest.
struct TCPFILE_CONTROL : ChannelControl
{
    TCPFILE_CONTROL() { mode = ConnectModes::Data; }

    UnitClock::UnitTime requestStart;
    UnitClock::UnitTime requestEnd;
    quint32 cameraMask = 0;
    quint32 requestOptions = 0; // the DataRequest's pace ask (DataChannelPace)
    QByteArray password;        // kept for the export workflow; never sent by the client
};

// The data channel client: the shared channel client configured for the second TCP connection to the
// unit, over which recorded footage is downloaded. It sends one DataRequest and reports every message and
// socket event through its event slots; it decides nothing about the export. Runs on the GUI thread (or
// the one thread of vidora-export).
class TTCPFileClient : public ChannelClient
{
    Q_OBJECT

public:
    using MessageEvent =
        std::function<void(TTCPFileClient& sender, const QString& peer, const Wire::MessageView& message)>;
    using PeerEvent = std::function<void(TTCPFileClient& sender, const QString& peer)>;
    using ErrorEvent =
        std::function<void(TTCPFileClient& sender, const QString& peer, int errorCode, SocketErrorKind errorKind)>;

    explicit TTCPFileClient(QObject* parent = nullptr);
    ~TTCPFileClient() override;

    // Event slots, in the order of the original. The message is in host order and valid only during the call.
    MessageEvent OnTCPFileConnectReject;
    MessageEvent OnTCPFileConnectReply;
    MessageEvent OnTCPFileDisconnect;
    PeerEvent OnTCPFileDisconnecting;
    MessageEvent OnTCPFileNudge;
    MessageEvent OnTCPFileData;
    MessageEvent OnTCPFileNoData;
    ErrorEvent OnTCPFileError;
    MessageEvent OnTCPFileFeatureConnectReply;

    TCPFILE_CONTROL& control() { return m_control; }
    const TCPFILE_CONTROL& control() const { return m_control; }

    void RequestData();

    // 1 while the next connection would be a fresh one; the export workflow clears it before every connect.
    quint32 FreshConnection = 1;

protected:
    quint32 freshConnection() const override { return FreshConnection; }
    Wire::ByteOrder convertMessage(std::span<char> message) override;
    void handleMessage(quint32 type, const Wire::MessageView& message) override;
    void disconnected() override;
    void socketError(int errorCode, SocketErrorKind errorKind) override;

private:
    void raiseChannelReply(const MessageEvent& slot, const char* event, const char* text,
                           const Wire::MessageView& message);
    void raiseMessage(const MessageEvent& slot, const char* event, const char* text, const Wire::MessageView& message);

    TCPFILE_CONTROL m_control;
};
