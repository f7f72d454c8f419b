#pragma once

#include "protocol/ChannelClient.h"
#include "protocol/SocketErrorKind.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"
#include "video/PictureStats.h"
#include "video/TDisplayThread.h"
#include "video/VideoChannel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The video channel client: the shared channel client configured for the video channel. It asks for
// pictures and hands them to its display thread. Everything runs on the GUI thread except the decoding,
// which runs on the display workers.
class TTCPClient : public ChannelClient, public VideoChannel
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

    bool OpenConnection() override { return ChannelClient::OpenConnection(); }
    bool CloseSocket() override { return ChannelClient::CloseSocket(); }
    void AnswerChallenge(const QByteArray& userName, const QByteArray& password, const QByteArray& encodedPassword,
                         quint32 digestParameter, const QByteArray& challenge, quint32 unitVersion) override
    {
        ChannelClient::AnswerChallenge(userName, password, encodedPassword, digestParameter, challenge, unitVersion);
    }
    void ChangePassword(const QByteArray& encodedPassword) override;
    void RequestLive(quint32 cameraMask, quint32 resolution) override;
    void RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from,
                     UnitClock::UnitTime to) override;

    // What the display thread needs besides the layout; the connection mode follows control().mode at
    // every OpenConnection.
    void setAudioEnabled(bool enabled);
    void setPosTextAvailable(bool available) override;
    void setRecording(bool recording);

protected:
    quint32 freshConnection() const override { return FreshConnection; }
    Wire::ByteOrder convertMessage(std::span<char> message) override;
    void handleMessage(quint32 type, const Wire::MessageView& message) override;
    void passedOver(quint32 type) override;
    void aboutToConnect() override { pushDisplayOptions(); }
    void disconnected() override;
    void socketError(int errorCode, SocketErrorKind errorKind) override;

private:
    void pushDisplayOptions();
    void handleImage(const Wire::MessageView& message);
    void raiseChannelReply(const MessageEvent& slot, const char* event, const char* text,
                           const Wire::MessageView& message);

    PictureStats& m_stats;
    TCP_CONTROL m_control;
    std::unique_ptr<TDisplayThread> m_displayThread;
    TDisplayThread::Options m_displayOptions;
};
