#pragma once

#include "protocol/ConnectModes.h"
#include "protocol/SocketErrorKind.h"
#include "protocol/StreamReassembler.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace Diagnostics {
class DebugLog;
}

// The data channel's control record.
struct TCPFILE_CONTROL
{
    enum SocketState : int
    {
        Idle = 0,
        Connecting = 1,
        Connected = 2,
    };

    Diagnostics::DebugLog* log = nullptr; // debug lines are dropped while there is none
    QObject* owner = nullptr;
    int socketState = Idle;
    QString address = QStringLiteral("0.0.0.0");
    quint16 port = 0;
    quint32 udpPort = 0;
    quint32 channelId = 0; // of the last reject, reply or feature reply; sent in the DataRequest
    quint32 mode = ConnectModes::Data;
    UnitClock::UnitTime requestStart;
    UnitClock::UnitTime requestEnd;
    quint32 cameraMask = 0;
    QByteArray userName;
    QByteArray password; // kept for the export workflow; never sent by the client
};

// The data channel client: a second TCP connection to the unit over which recorded footage is downloaded.
// It logs in like the video channel, sends one DataRequest, and reports every message and socket event
// through its event slots; it decides nothing about the export. Runs on the GUI thread (or the one thread
// of vidora-export).
class TTCPFileClient : public QObject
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

    bool OpenConnection();
    bool CloseSocket();
    void NegotiateConnection();
    void NegotiateFreshConnection();
    void AccessConnection(const QByteArray& userName, const QByteArray& response);
    void RequestData();

    // 1 while the next connection would be a fresh one; the export workflow clears it before every connect.
    quint32 FreshConnection = 1;

    QTcpSocket* socket() const { return m_socket; }

private:
    void writeLine(int level, const QString& text) const;
    void notDefined(const char* event) const;
    QString peer() const;
    void send(const QByteArray& message);
    void sendConnect(quint32 channelId, const QByteArray& userName, const QByteArray& response);

    void onStateChanged(QAbstractSocket::SocketState state);
    void onConnected();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onReadyRead();

    void handleMessage(quint32 type, const Wire::MessageView& message);
    void raiseChannelReply(const MessageEvent& slot, const char* event, const char* line,
                           const Wire::MessageView& message);
    void raiseMessage(const MessageEvent& slot, const char* event, const char* line, const Wire::MessageView& message);

    TCPFILE_CONTROL m_control;
    std::unique_ptr<StreamReassembler> m_reassembler;
    QPointer<QTcpSocket> m_socket;
};
