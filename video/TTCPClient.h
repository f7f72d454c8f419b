#pragma once

#include "protocol/SocketErrorKind.h"
#include "protocol/StreamReassembler.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"
#include "video/PictureStats.h"
#include "video/TDisplayThread.h"
#include "video/VideoChannel.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <memory>

// The video channel client: opens the TCP connection to a unit, introduces itself, asks for pictures,
// cuts the stream into messages with the shared reassembler and hands pictures to its display thread.
// Everything runs on the GUI thread except the display thread's decoding.
class TTCPClient : public QObject, public VideoChannel
{
    Q_OBJECT

Q_SIGNALS:
    // An Image message came off the channel: its record's camera byte and length (statistics).
    void pictureReceived(int camera, qsizetype bytes);

public:
    using MessageEvent = std::function<void(TTCPClient& sender, const QString& peer, const Wire::MessageView& message)>;
    using PeerEvent = std::function<void(TTCPClient& sender, const QString& peer)>;
    using ErrorEvent =
        std::function<void(TTCPClient& sender, const QString& peer, int errorCode, SocketErrorKind errorKind)>;
    using ImageDataEvent = std::function<void(TTCPClient& sender, quint8 flagByte, quint64 pictureTime)>;

    explicit TTCPClient(QObject* parent = nullptr, PictureStats& stats = PictureStats::instance());
    ~TTCPClient() override;

    // Event slots, in the order of the original. The message given to a handler is already in host
    // order and valid only during the call.
    MessageEvent OnTCPConnectReject;
    MessageEvent OnTCPConnectReply;
    MessageEvent OnTCPDisconnect;
    PeerEvent OnTCPDisconnecting;
    MessageEvent OnTCPNudge;
    ErrorEvent OnTCPError;
    PeerEvent OnTCPImageDisplayNudge;
    ImageDataEvent OnTCPReportImageData;
    MessageEvent OnTCPFeatureConnectReply;

    TCP_CONTROL& control() override { return m_control; }
    const TCP_CONTROL& control() const { return m_control; }
    TDisplayThread& displayThread() { return *m_displayThread; }

    bool OpenConnection() override;
    bool CloseSocket() override;
    void NegotiateConnection();
    void NegotiateFreshConnection();
    void AccessConnection(const QByteArray& userName, const QByteArray& response) override;
    void ChangePassword(const QByteArray& encodedPassword) override;
    void RequestLive(quint32 cameraMask, quint32 resolution) override;
    void RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from,
                     UnitClock::UnitTime to) override;

    // The test panel's "Stop Reading from Socket": while on, received data waits in the socket.
    void setStopReading(bool stop);
    bool stopReading() const { return m_stopReading; }

    // What the display thread needs besides the layout; the connection mode follows control().mode at
    // every OpenConnection.
    void setAudioEnabled(bool enabled);
    void setPosTextAvailable(bool available) override;
    void setRecording(bool recording);

    QTcpSocket* socket() const { return m_socket; }

private:
    void writeLine(int level, const QString& text) const;
    void notDefined(const char* event) const;
    QString peer() const;
    void send(const QByteArray& message);
    void sendConnect(quint32 channelId, const QByteArray& userName, const QByteArray& response);
    void pushDisplayOptions();

    void onStateChanged(QAbstractSocket::SocketState state);
    void onConnected();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onReadyRead();

    void handleMessage(quint32 type, const Wire::MessageView& message);
    void handleImage(const Wire::MessageView& message);
    void raiseChannelReply(const MessageEvent& slot, const char* event, const char* line,
                           const Wire::MessageView& message);

    PictureStats& m_stats;
    TCP_CONTROL m_control;
    std::unique_ptr<TDisplayThread> m_displayThread;
    TDisplayThread::Options m_displayOptions;
    std::unique_ptr<StreamReassembler> m_reassembler;
    QPointer<QTcpSocket> m_socket;
    bool m_stopReading = false;
};
