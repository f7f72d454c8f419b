#include "protocol/ChannelClient.h"

#include "diagnostics/DebugLog.h"
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"

#include <QNetworkProxy>

namespace {

SocketErrorKind KindOf(QAbstractSocket::SocketError error, int socketState)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return SocketErrorKind::Lookup;
    case QAbstractSocket::RemoteHostClosedError:
        return SocketErrorKind::Disconnect;
    default:
        break;
    }
    if (socketState == ChannelControl::Connecting)
        return SocketErrorKind::Connect;
    if (socketState == ChannelControl::Connected)
        return SocketErrorKind::Receive;
    return SocketErrorKind::General;
}

} // namespace

ChannelClient::ChannelClient(Config config, ChannelControl& control, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_prefix(m_config.name + QStringLiteral(": ")), m_channel(control)
{
    StreamReassembler::Config reassembly;
    reassembly.logPrefix = m_config.name;
    reassembly.overrunLine = line("Overrun");
    reassembly.acceptedTypes = m_config.acceptedTypes;
    reassembly.dataLengthRule = m_config.dataLengthRule;
    m_reassembler = std::make_unique<StreamReassembler>(std::move(reassembly), static_cast<StreamReceiver&>(*this));

    m_socket = new QTcpSocket(this);
    // Units are reached directly, as the original's raw sockets did; a system proxy setting must not
    // reroute a channel (nor start proxy look-up threads for it).
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QAbstractSocket::stateChanged, this, &ChannelClient::onStateChanged);
    connect(m_socket, &QAbstractSocket::connected, this, &ChannelClient::onConnected);
    connect(m_socket, &QAbstractSocket::disconnected, this, &ChannelClient::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &ChannelClient::onErrorOccurred);
    connect(m_socket, &QIODevice::readyRead, this, &ChannelClient::onReadyRead);
}

ChannelClient::~ChannelClient() = default;

void ChannelClient::shutDown()
{
    // Without the socket's notifications, closing calls back into nobody.
    if (m_socket)
        m_socket->disconnect(this);
    CloseSocket();
    delete m_socket;
}

void ChannelClient::passedOver(quint32) {}

void ChannelClient::aboutToConnect() {}

void ChannelClient::writeLine(int level, const QString& text) const
{
    if (m_channel.log)
        m_channel.log->write(level, text);
}

QString ChannelClient::line(const char* text) const
{
    return m_prefix + QLatin1String(text);
}

void ChannelClient::notDefined(const char* event) const
{
    writeLine(Diagnostics::Messages, m_prefix + QLatin1String(event) + QStringLiteral(" Handler not defined"));
}

QString ChannelClient::peer() const
{
    if (m_socket && !m_socket->peerAddress().isNull())
        return m_socket->peerAddress().toString();
    return m_channel.address;
}

bool ChannelClient::OpenConnection()
{
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        CloseSocket();
    m_channel.socketState = ChannelControl::Connecting;
    m_reassembler->clear();
    aboutToConnect();
    if (m_socket)
        m_socket->connectToHost(m_channel.address, m_channel.port);
    return true;
}

bool ChannelClient::CloseSocket()
{
    // Whatever the closed connection left in the buffer is not handed on, not even by a pass that is
    // running now (a handler that ends the session closes the socket from inside that pass).
    m_reassembler->clear();
    const bool active = m_socket && m_socket->state() != QAbstractSocket::UnconnectedState;
    const bool wasOpen = active && (m_channel.socketState == ChannelControl::Connecting ||
                                    m_channel.socketState == ChannelControl::Connected);
    if (active)
        m_socket->abort(); // raises the disconnect notification when the connection was up
    if (!wasOpen) {
        m_channel.socketState = ChannelControl::Idle;
        return true;
    }
    if (m_config.closeStatusLine && m_channel.socketState == ChannelControl::Connected)
        writeLine(Diagnostics::General,
                  m_prefix + QStringLiteral("CloseSocket Status : %1").arg(m_channel.socketState));
    // A connection that never came up closes without a notification.
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_channel.socketState = ChannelControl::Idle;
    return true;
}

void ChannelClient::send(const QByteArray& message)
{
    // The result is not checked: a lost connection shows up as a disconnect or error notification.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(message);
}

void ChannelClient::sendConnect(quint32 channelId, const QByteArray& userName, const QByteArray& response)
{
    Messages::Connect body;
    body.udpPort = m_channel.udpPort;
    body.mode = m_channel.mode;
    body.userName = userName;
    body.response = response;
    send(Messages::BuildConnect(channelId, body));
}

void ChannelClient::logUdpPort()
{
    if (m_config.udpPortLine)
        writeLine(Diagnostics::Messages,
                  m_prefix + QStringLiteral("NegotiateConnection : udp_port = %1").arg(m_channel.udpPort));
}

void ChannelClient::NegotiateConnection()
{
    writeLine(Diagnostics::FunctionTrace, line("NegotiateConnection()"));
    writeLine(Diagnostics::Messages, line("Send Connect Message"));
    sendConnect(0, m_channel.userName, {});
    logUdpPort();
}

void ChannelClient::NegotiateFreshConnection()
{
    writeLine(Diagnostics::FunctionTrace, line("NegotiateFreshConnection()"));
    writeLine(Diagnostics::Messages, line("Send Fresh Connect Message"));
    sendConnect(Messages::FreshConnectChannelId, {}, {});
    logUdpPort();
}

void ChannelClient::AccessConnection(const QByteArray& userName, const QByteArray& response)
{
    writeLine(Diagnostics::FunctionTrace, line("AccessConnection()"));
    writeLine(Diagnostics::Messages, line("Send Connect Message"));
    sendConnect(0, userName, response);
}

void ChannelClient::AnswerChallenge(const QByteArray& userName, const QByteArray& password,
                                    const QByteArray& encodedPassword, quint32 digestParameter,
                                    const QByteArray& challenge, quint32 unitVersion)
{
    AccessConnection(userName,
                     ChallengeResponse(userName, password, encodedPassword, digestParameter, challenge, unitVersion));
}

QByteArray ChannelClient::ChallengeResponse(const QByteArray& userName, const QByteArray& password,
                                            const QByteArray& encodedPassword, quint32 digestParameter,
                                            const QByteArray& challenge, quint32 unitVersion)
{
    return password.isEmpty() && !encodedPassword.isEmpty()
               ? LoginDigest::MakeDigestResponseFromEncoded(encodedPassword, digestParameter, challenge)
               : LoginDigest::MakeDigestResponse(userName, password, digestParameter, challenge, unitVersion);
}

void ChannelClient::setStopReading(bool stop)
{
    m_stopReading = stop;
    // What waited while reading was stopped raises no new notification of its own.
    if (!stop && m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void ChannelClient::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::HostLookupState)
        writeLine(m_config.stateLineLevel, line("Socket Lookup"));
    else if (state == QAbstractSocket::ConnectingState)
        writeLine(m_config.stateLineLevel, line("Connecting to host"));
}

void ChannelClient::onConnected()
{
    m_channel.socketState = ChannelControl::Connected;
    writeLine(Diagnostics::Messages, line("Connected to host"));
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        writeLine(Diagnostics::General, line("Error Socket Not Active"));
        return;
    }
    const quint32 fresh = freshConnection();
    writeLine(m_config.freshLineLevel, line("SocketConnected : FreshConnection = ") +
                                           (fresh == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    writeLine(m_config.freshLineLevel, line("SocketConnected : FreshConnection = ") + QString::number(fresh));
    if (fresh == 1)
        NegotiateFreshConnection();
    else
        NegotiateConnection();
}

void ChannelClient::onDisconnected()
{
    m_channel.socketState = ChannelControl::Idle;
    disconnected();
}

void ChannelClient::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Qt raises nothing of its own for a socket error, so there is no error code to clear afterwards.
    socketError(int(error), KindOf(error, m_channel.socketState));
}

void ChannelClient::onReadyRead()
{
    // Qt notifies once per arrival, so everything available is taken now, as far as the buffer holds it
    // per pass. A handler may close the socket or stop reading; the loop then ends.
    while (!m_stopReading && m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->bytesAvailable() > 0) {
        const std::span<char> space = m_reassembler->writeSpace();
        const qint64 read = m_socket->read(space.data(), qint64(space.size()));
        if (read <= 0)
            return;
        m_reassembler->commit(qsizetype(read));
    }
}
