#include "export/TTCPFileClient.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ChannelTypes.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace {

const QString Prefix = QStringLiteral("TCPFileClient: ");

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
    if (socketState == TCPFILE_CONTROL::Connecting)
        return SocketErrorKind::Connect;
    if (socketState == TCPFILE_CONTROL::Connected)
        return SocketErrorKind::Receive;
    return SocketErrorKind::General;
}

} // namespace

TTCPFileClient::TTCPFileClient(QObject* parent) : QObject(parent)
{
    StreamReassembler::Config config;
    config.logPrefix = QStringLiteral("TCPFileClient");
    config.overrunLine = Line("Overrun");
    config.acceptedTypes = ChannelTypes::Data();
    config.dataLengthRule = true;
    config.converter = [](std::span<char> message) {
        Wire::ConvertDataMessageToHost(message);
    };
    config.handler = [this](quint32 type, const Wire::MessageView& message) {
        handleMessage(type, message);
    };
    m_reassembler = std::make_unique<StreamReassembler>(std::move(config));

    m_socket = new QTcpSocket(this);
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QAbstractSocket::stateChanged, this, &TTCPFileClient::onStateChanged);
    connect(m_socket, &QAbstractSocket::connected, this, &TTCPFileClient::onConnected);
    connect(m_socket, &QAbstractSocket::disconnected, this, &TTCPFileClient::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &TTCPFileClient::onErrorOccurred);
    connect(m_socket, &QIODevice::readyRead, this, &TTCPFileClient::onReadyRead);
}

TTCPFileClient::~TTCPFileClient()
{
    // The owners of the handlers are going away too: closing here must not call back into them.
    OnTCPFileConnectReject = nullptr;
    OnTCPFileConnectReply = nullptr;
    OnTCPFileDisconnect = nullptr;
    OnTCPFileDisconnecting = nullptr;
    OnTCPFileNudge = nullptr;
    OnTCPFileData = nullptr;
    OnTCPFileNoData = nullptr;
    OnTCPFileError = nullptr;
    OnTCPFileFeatureConnectReply = nullptr;
    if (m_socket)
        m_socket->disconnect(this);
    CloseSocket();
    delete m_socket;
}

void TTCPFileClient::writeLine(int level, const QString& text) const
{
    if (m_control.log)
        m_control.log->write(level, text);
}

void TTCPFileClient::notDefined(const char* event) const
{
    writeLine(Diagnostics::Messages, Prefix + QLatin1String(event) + QStringLiteral(" Handler not defined"));
}

QString TTCPFileClient::peer() const
{
    if (m_socket && !m_socket->peerAddress().isNull())
        return m_socket->peerAddress().toString();
    return m_control.address;
}

bool TTCPFileClient::OpenConnection()
{
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        CloseSocket();
    m_control.socketState = TCPFILE_CONTROL::Connecting;
    m_reassembler->clear();
    if (m_socket)
        m_socket->connectToHost(m_control.address, m_control.port);
    return true;
}

bool TTCPFileClient::CloseSocket()
{
    // A handler may close the channel from inside the reader's pass: the rest of the closed connection's
    // bytes are not handed on.
    m_reassembler->clear();
    const bool active = m_socket && m_socket->state() != QAbstractSocket::UnconnectedState;
    if (active)
        m_socket->abort();
    m_control.socketState = TCPFILE_CONTROL::Idle;
    return true;
}

void TTCPFileClient::send(const QByteArray& message)
{
    // A lost connection shows up as a disconnect or error notification.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(message);
}

void TTCPFileClient::sendConnect(quint32 channelId, const QByteArray& userName, const QByteArray& response)
{
    Messages::Connect body;
    body.udpPort = m_control.udpPort;
    body.mode = m_control.mode;
    body.userName = userName;
    body.response = response;
    send(Messages::BuildConnect(channelId, body));
}

void TTCPFileClient::NegotiateConnection()
{
    writeLine(Diagnostics::FunctionTrace, Line("NegotiateConnection()"));
    sendConnect(0, m_control.userName, {});
    writeLine(Diagnostics::Messages, Line("Send Connect Message"));
}

void TTCPFileClient::NegotiateFreshConnection()
{
    writeLine(Diagnostics::FunctionTrace, Line("NegotiateFreshConnection()"));
    sendConnect(Messages::FreshConnectChannelId, {}, {});
    writeLine(Diagnostics::Messages, Line("Send Fresh Connect Message"));
}

void TTCPFileClient::AccessConnection(const QByteArray& userName, const QByteArray& response)
{
    writeLine(Diagnostics::FunctionTrace, Line("AccessConnection()"));
    sendConnect(0, userName, response);
    writeLine(Diagnostics::Messages, Line("Send Connect Message"));
}

void TTCPFileClient::RequestData()
{
    writeLine(Diagnostics::FunctionTrace, Line("RequestData()"));
    writeLine(Diagnostics::Messages, Line("Send Data Request"));
    send(Messages::BuildDataRequest(
        m_control.channelId,
        Messages::DataRequest{m_control.requestStart, m_control.requestEnd, m_control.cameraMask}));
}

void TTCPFileClient::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::HostLookupState)
        writeLine(Diagnostics::General, Line("Socket Lookup"));
    else if (state == QAbstractSocket::ConnectingState)
        writeLine(Diagnostics::General, Line("Connecting to host"));
}

void TTCPFileClient::onConnected()
{
    m_control.socketState = TCPFILE_CONTROL::Connected;
    writeLine(Diagnostics::Messages, Line("Connected to host"));
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        writeLine(Diagnostics::General, Line("Error Socket Not Active"));
        return;
    }
    writeLine(Diagnostics::BoundsCheck, Line("SocketConnected : FreshConnection = ") +
                                            (FreshConnection == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    writeLine(Diagnostics::BoundsCheck,
              Line("SocketConnected : FreshConnection = ") + QString::number(FreshConnection));
    if (FreshConnection == 1)
        NegotiateFreshConnection();
    else
        NegotiateConnection();
}

void TTCPFileClient::onDisconnected()
{
    m_control.socketState = TCPFILE_CONTROL::Idle;
    if (OnTCPFileDisconnecting) {
        writeLine(Diagnostics::Messages, Line("Disconnecting"));
        OnTCPFileDisconnecting(*this, peer());
    } else {
        notDefined("OnTCPFileDisconnecting");
    }
}

void TTCPFileClient::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Qt shows nothing of its own for a socket error; the state stays as it is.
    if (OnTCPFileError) {
        writeLine(Diagnostics::Messages, Line("Error Message"));
        OnTCPFileError(*this, peer(), int(error), KindOf(error, m_control.socketState));
    } else {
        notDefined("OnTCPFileError");
    }
}

void TTCPFileClient::onReadyRead()
{
    // Everything available is taken now, one buffer's room per pass; a handler that closes the channel
    // ends the loop.
    while (m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() > 0) {
        const std::span<char> space = m_reassembler->writeSpace();
        const qint64 read = m_socket->read(space.data(), qint64(space.size()));
        if (read <= 0)
            return;
        m_reassembler->commit(qsizetype(read));
    }
}

void TTCPFileClient::handleMessage(quint32 type, const Wire::MessageView& message)
{
    switch (MessageType(type)) {
    case MessageType::ConnectReject:
        raiseChannelReply(OnTCPFileConnectReject, "OnTCPFileConnectReject", "Reject Message", message);
        break;
    case MessageType::ConnectReply:
        raiseChannelReply(OnTCPFileConnectReply, "OnTCPFileConnectReply", "Reply Message", message);
        break;
    case MessageType::FeatureConnectReply:
        raiseChannelReply(OnTCPFileFeatureConnectReply, "OnTCPFileFeatureConnectReply", "Feature Reply Message",
                          message);
        break;
    case MessageType::Disconnect:
        raiseMessage(OnTCPFileDisconnect, "OnTCPFileDisconnect", "Disconnect Message", message);
        break;
    case MessageType::Nudge:
        raiseMessage(OnTCPFileNudge, "OnTCPFileNudge", nullptr, message);
        break;
    case MessageType::Data:
        raiseMessage(OnTCPFileData, "OnTCPFileData", nullptr, message);
        break;
    case MessageType::NoData:
        raiseMessage(OnTCPFileNoData, "OnTCPFileNoData", nullptr, message);
        break;
    default:
        break;
    }
}

void TTCPFileClient::raiseChannelReply(const MessageEvent& slot, const char* event, const char* line,
                                       const Wire::MessageView& message)
{
    // Stored whether or not the slot is set: the DataRequest carries the latest connect answer's id.
    m_control.channelId = message.header().channelId;
    raiseMessage(slot, event, line, message);
}

void TTCPFileClient::raiseMessage(const MessageEvent& slot, const char* event, const char* line,
                                  const Wire::MessageView& message)
{
    if (!slot) {
        notDefined(event);
        return;
    }
    if (line)
        writeLine(Diagnostics::Messages, Line(line));
    slot(*this, peer(), message);
}
