#pragma once

#include "protocol/ChannelControl.h"
#include "protocol/SocketErrorKind.h"
#include "protocol/StreamReassembler.h"
#include "protocol/Wire.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <memory>
#include <vector>

// One TCP channel to a unit: the socket, the stream reassembler, the connect handshake and the digest
// login. The video and data channel clients configure it (accepted types, conversion, log levels) and
// turn its messages and socket events into their own event slots. Runs on the thread that owns it.
class ChannelClient : public QObject, private StreamReceiver
{
    Q_OBJECT

public:
    struct Config
    {
        QString name; // the log lines' prefix, e.g. "TCPClient"
        std::vector<quint32> acceptedTypes;
        bool dataLengthRule = false;  // see StreamReassembler::Config
        int stateLineLevel = 0;       // "Socket Lookup", "Connecting to host"
        int freshLineLevel = 0;       // "SocketConnected : FreshConnection = ..."
        bool udpPortLine = false;     // the connect is followed by "NegotiateConnection : udp_port = ..."
        bool closeStatusLine = false; // closing an open connection logs "CloseSocket Status : ..."
    };

    bool OpenConnection();
    bool CloseSocket();
    void NegotiateConnection();
    void NegotiateFreshConnection();
    void AccessConnection(const QByteArray& userName, const QByteArray& response);
    // Answers the unit's login challenge with the digest of the password, or of the encoded password kept
    // from an earlier login when no password is given.
    void AnswerChallenge(const QByteArray& userName, const QByteArray& password, const QByteArray& encodedPassword,
                         quint32 digestParameter, const QByteArray& challenge, quint32 unitVersion);
    // The digest AnswerChallenge sends.
    static QByteArray ChallengeResponse(const QByteArray& userName, const QByteArray& password,
                                        const QByteArray& encodedPassword, quint32 digestParameter,
                                        const QByteArray& challenge, quint32 unitVersion);

    // The test panel's "Stop Reading from Socket": while on, received data waits in the socket.
    void setStopReading(bool stop);
    bool stopReading() const { return m_stopReading; }

    QTcpSocket* socket() const { return m_socket; }

protected:
    // `control` is the subclass's control record; it is not touched before the subclass is built, nor
    // after shutDown().
    ChannelClient(Config config, ChannelControl& control, QObject* parent);
    ~ChannelClient() override;

    // Closes the connection without raising any event; the subclass's destructor calls it first.
    void shutDown();

    // 1 while the next connect is the first of a new session.
    virtual quint32 freshConnection() const = 0;
    // Each channel converts its messages to host order before they are handed on.
    Wire::ByteOrder convertMessage(std::span<char> message) override = 0;
    void handleMessage(quint32 type, const Wire::MessageView& message) override = 0;
    // A message of a type the channel does not take.
    void passedOver(quint32 type) override;
    // The last moment before a connection is opened.
    virtual void aboutToConnect();
    virtual void disconnected() = 0;
    virtual void socketError(int errorCode, SocketErrorKind errorKind) = 0;

    void writeLine(int level, const QString& text) const;
    QString line(const char* text) const;
    void notDefined(const char* event) const;
    QString peer() const;
    void send(const QByteArray& message);

private:
    void sendConnect(quint32 channelId, const QByteArray& userName, const QByteArray& response);
    void logUdpPort();

    void onStateChanged(QAbstractSocket::SocketState state);
    void onConnected();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onReadyRead();

    Config m_config;
    QString m_prefix; // name and ": "
    ChannelControl& m_channel;
    std::unique_ptr<StreamReassembler> m_reassembler;
    QPointer<QTcpSocket> m_socket;
    bool m_stopReading = false;
};
