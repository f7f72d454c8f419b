#include "video/TTCPClient.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ChannelTypes.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace {

constexpr qsizetype BodyOffset = Wire::HeaderSize;

const QString Prefix = QStringLiteral("TCPClient: ");

QString Line(const char* text)
{
    return Prefix + QLatin1String(text);
}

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
    if (socketState == TCP_CONTROL::Connecting)
        return SocketErrorKind::Connect;
    if (socketState == TCP_CONTROL::Connected)
        return SocketErrorKind::Receive;
    return SocketErrorKind::General;
}

} // namespace

TTCPClient::TTCPClient(QObject* parent, PictureStats& stats)
    : QObject(parent), m_stats(stats), m_displayThread(std::make_unique<TDisplayThread>(stats))
{
    m_displayThread->start();

    StreamReassembler::Config config;
    config.logPrefix = QStringLiteral("TCPClient");
    config.overrunLine = QStringLiteral("TCPClient: Overrun");
    config.acceptedTypes = ChannelTypes::Video();
    config.converter = [](std::span<char> message) {
        Wire::ConvertVideoMessageToHost(message);
    };
    config.handler = [this](quint32 type, const Wire::MessageView& message) {
        handleMessage(type, message);
    };
    config.passedOver = [this](quint32 type) {
        if (type == TypeNumber(MessageType::NoData))
            writeLine(Diagnostics::Messages, QStringLiteral("Data channel NO_DATA message received via video channel"));
    };
    m_reassembler = std::make_unique<StreamReassembler>(std::move(config));

    m_socket = new QTcpSocket(this);
    // Units are reached directly, as the original's raw sockets did; a system proxy setting must not
    // reroute the video channel (nor start proxy look-up threads for it).
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QAbstractSocket::stateChanged, this, &TTCPClient::onStateChanged);
    connect(m_socket, &QAbstractSocket::connected, this, &TTCPClient::onConnected);
    connect(m_socket, &QAbstractSocket::disconnected, this, &TTCPClient::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &TTCPClient::onErrorOccurred);
    connect(m_socket, &QIODevice::readyRead, this, &TTCPClient::onReadyRead);
}

TTCPClient::~TTCPClient()
{
    // The owners of the handlers are going away too: closing here must not call back into them.
    OnTCPConnectReject = nullptr;
    OnTCPConnectReply = nullptr;
    OnTCPDisconnect = nullptr;
    OnTCPDisconnecting = nullptr;
    OnTCPNudge = nullptr;
    OnTCPError = nullptr;
    OnTCPImageDisplayNudge = nullptr;
    OnTCPReportImageData = nullptr;
    OnTCPFeatureConnectReply = nullptr;
    if (m_socket)
        m_socket->disconnect(this);
    CloseSocket();
    delete m_socket;
    m_displayThread->stop();
}

void TTCPClient::writeLine(int level, const QString& text) const
{
    if (m_control.log)
        m_control.log->write(level, text);
}

void TTCPClient::notDefined(const char* event) const
{
    writeLine(Diagnostics::Messages, Prefix + QLatin1String(event) + QStringLiteral(" Handler not defined"));
}

QString TTCPClient::peer() const
{
    if (m_socket && !m_socket->peerAddress().isNull())
        return m_socket->peerAddress().toString();
    return m_control.address;
}

bool TTCPClient::OpenConnection()
{
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        CloseSocket();
    m_control.socketState = TCP_CONTROL::Connecting;
    m_reassembler->clear();
    pushDisplayOptions();
    if (m_socket)
        m_socket->connectToHost(m_control.address, m_control.port);
    return true;
}

bool TTCPClient::CloseSocket()
{
    // Whatever the closed connection left in the buffer is not handed on, not even by a pass that is
    // running now (a handler that ends the session closes the socket from inside that pass).
    m_reassembler->clear();
    const bool active = m_socket && m_socket->state() != QAbstractSocket::UnconnectedState;
    if ((m_control.socketState == TCP_CONTROL::Connecting || m_control.socketState == TCP_CONTROL::Connected) &&
        active) {
        m_socket->abort(); // raises the disconnect notification when the connection was up
        if (m_control.socketState == TCP_CONTROL::Connected)
            writeLine(Diagnostics::General,
                      QStringLiteral("TCPClient: CloseSocket Status : %1").arg(m_control.socketState));
        // A connection that never came up closes without a notification.
        if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
            m_control.socketState = TCP_CONTROL::Idle;
    } else {
        if (active)
            m_socket->abort();
        m_control.socketState = TCP_CONTROL::Idle;
    }
    return true;
}

void TTCPClient::send(const QByteArray& message)
{
    // The result is not checked: a lost connection shows up as a disconnect or error notification.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(message);
}

void TTCPClient::sendConnect(quint32 channelId, const QByteArray& userName, const QByteArray& response)
{
    Messages::Connect body;
    body.udpPort = m_control.udpPort;
    body.mode = m_control.mode;
    body.userName = userName;
    body.response = response;
    send(Messages::BuildConnect(channelId, body));
}

void TTCPClient::NegotiateConnection()
{
    writeLine(Diagnostics::FunctionTrace, Line("NegotiateConnection()"));
    writeLine(Diagnostics::Messages, Line("Send Connect Message"));
    sendConnect(0, m_control.userName, {});
    writeLine(Diagnostics::Messages,
              QStringLiteral("TCPClient: NegotiateConnection : udp_port = %1").arg(m_control.udpPort));
}

void TTCPClient::NegotiateFreshConnection()
{
    writeLine(Diagnostics::FunctionTrace, Line("NegotiateFreshConnection()"));
    writeLine(Diagnostics::Messages, Line("Send Fresh Connect Message"));
    sendConnect(Messages::FreshConnectChannelId, {}, {});
    writeLine(Diagnostics::Messages,
              QStringLiteral("TCPClient: NegotiateConnection : udp_port = %1").arg(m_control.udpPort));
}

void TTCPClient::AccessConnection(const QByteArray& userName, const QByteArray& response)
{
    writeLine(Diagnostics::FunctionTrace, Line("AccessConnection()"));
    writeLine(Diagnostics::Messages, Line("Send Connect Message"));
    sendConnect(0, userName, response);
}

void TTCPClient::ChangePassword(const QByteArray& encodedPassword)
{
    writeLine(Diagnostics::FunctionTrace, Line("ChangePassword()"));
    writeLine(Diagnostics::Messages, Line("Send Password Change"));
    send(Messages::BuildPasswordChange(0, Messages::PasswordChange{encodedPassword}));
}

void TTCPClient::RequestLive(quint32 cameraMask, quint32 resolution)
{
    writeLine(Diagnostics::FunctionTrace, Line("RequestLive()"));
    writeLine(Diagnostics::Messages, Line("Send Live Request"));
    send(Messages::BuildLiveRequest(m_control.channelId, Messages::LiveRequest{cameraMask, resolution}));
}

void TTCPClient::RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from,
                             UnitClock::UnitTime to)
{
    writeLine(Diagnostics::FunctionTrace, Line("RequestPlay()"));
    writeLine(Diagnostics::Messages, Line("Send Play Request"));
    send(Messages::BuildPlayRequest(m_control.channelId, Messages::PlayRequest{cameraMask, playMode, speed, from, to}));
}

void TTCPClient::setStopReading(bool stop)
{
    m_stopReading = stop;
    // What waited while reading was stopped raises no new notification of its own.
    if (!stop && m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void TTCPClient::setAudioEnabled(bool enabled)
{
    m_displayOptions.audioEnabled = enabled;
    pushDisplayOptions();
}

void TTCPClient::setPosTextAvailable(bool available)
{
    m_displayOptions.posTextAvailable = available;
    pushDisplayOptions();
}

void TTCPClient::setRecording(bool recording)
{
    m_control.recording = recording;
    pushDisplayOptions();
}

void TTCPClient::pushDisplayOptions()
{
    m_displayOptions.connectionMode = int(m_control.mode);
    m_displayOptions.recording = m_control.recording;
    m_displayThread->setOptions(m_displayOptions);
}

void TTCPClient::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::HostLookupState)
        writeLine(Diagnostics::Messages, Line("Socket Lookup"));
    else if (state == QAbstractSocket::ConnectingState)
        writeLine(Diagnostics::Messages, Line("Connecting to host"));
}

void TTCPClient::onConnected()
{
    m_control.socketState = TCP_CONTROL::Connected;
    writeLine(Diagnostics::Messages, Line("Connected to host"));
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        writeLine(Diagnostics::General, Line("Error Socket Not Active"));
        return;
    }
    writeLine(Diagnostics::Messages, QStringLiteral("TCPClient: SocketConnected : FreshConnection = ") +
                                         (FreshConnection == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    writeLine(Diagnostics::Messages,
              QStringLiteral("TCPClient: SocketConnected : FreshConnection = %1").arg(FreshConnection));
    if (FreshConnection == 1)
        NegotiateFreshConnection();
    else
        NegotiateConnection();
}

void TTCPClient::onDisconnected()
{
    m_control.socketState = TCP_CONTROL::Idle;
    if (OnTCPDisconnecting)
        OnTCPDisconnecting(*this, peer());
    else
        notDefined("OnTCPDisconnecting");
}

void TTCPClient::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Qt raises nothing of its own for a socket error, so there is no error code to clear afterwards.
    if (OnTCPError)
        OnTCPError(*this, peer(), int(error), KindOf(error, m_control.socketState));
    else
        notDefined("OnTCPError");
}

void TTCPClient::onReadyRead()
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

void TTCPClient::handleMessage(quint32 type, const Wire::MessageView& message)
{
    switch (MessageType(type)) {
    case MessageType::ConnectReject:
        raiseChannelReply(OnTCPConnectReject, "OnTCPConnectReject", "Reject Message", message);
        break;
    case MessageType::ConnectReply:
        raiseChannelReply(OnTCPConnectReply, "OnTCPConnectReply", "Reply Message", message);
        break;
    case MessageType::FeatureConnectReply:
        raiseChannelReply(OnTCPFeatureConnectReply, "OnTCPFeatureConnectReply", "FeatureReply Message", message);
        break;
    case MessageType::Disconnect:
        if (OnTCPDisconnect) {
            writeLine(Diagnostics::Messages, Line("Disconnect Message"));
            OnTCPDisconnect(*this, peer(), message);
        } else {
            notDefined("OnTCPDisconnect");
        }
        break;
    case MessageType::Nudge:
        if (OnTCPNudge)
            OnTCPNudge(*this, peer(), message);
        else
            notDefined("OnTCPNudge");
        break;
    case MessageType::Image:
        handleImage(message);
        break;
    default:
        break;
    }
}

void TTCPClient::raiseChannelReply(const MessageEvent& slot, const char* event, const char* line,
                                   const Wire::MessageView& message)
{
    if (!slot) {
        notDefined(event);
        return;
    }
    writeLine(Diagnostics::Messages, Line(line));
    // Stored before the handler runs: the handler's first request must carry it.
    m_control.channelId = message.header().channelId;
    slot(*this, peer(), message);
}

void TTCPClient::handleImage(const Wire::MessageView& message)
{
    const QByteArrayView body = message.bytes().sliced(std::min(BodyOffset, message.size()));
    m_stats.received.fetch_add(1, std::memory_order_relaxed);
    if (body.size() > 0)
        Q_EMIT pictureReceived(ImageRecordReader::ReadFixedFields(body).cameraByte, body.size());
    m_displayThread->servePendingCall();
    if (m_displayThread->handOver(body))
        m_stats.handedOver.fetch_add(1, std::memory_order_relaxed);
    else
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);

    if (OnTCPImageDisplayNudge)
        OnTCPImageDisplayNudge(*this, peer());
    else
        notDefined("OnTCPImageDisplayNudge");

    ImageRecordReader::ForEachInfoBlock(body, [this](const ImageRecordReader::InfoBlock& block) {
        if (OnTCPReportImageData)
            OnTCPReportImageData(*this, block.cameraByte, block.time.toU64());
        else
            notDefined("OnTCPReportImageData");
    });
}
