/*
 * Runs the TCP control channel to a unit: Connect opens the socket, SocketConnected sends the
 * control connect request, and every readyRead pours bytes straight into a StreamReassembler that
 * cuts them into messages. Each complete message is converted to host order in place, checked for
 * malformation and then either records the channel id (connect reply or reject) or goes to the
 * handler registered for its slot. m_control.state ties the pieces together: reading discards
 * everything while it is idle, and both CloseSocket and the socket's own disconnect set it back to
 * idle.
 */
#include "protocol/TTCPControlClient.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ChannelTypes.h"
#include "protocol/ControlMessageChecks.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"
#include "protocol/SystemDebugOutput.h"

#include <QTcpSocket>
#include <new>

namespace {

// Sends each line of this file to the shared debug sink at the given level.
void Log(int level, const QString& text)
{
    WriteDebugLine(level, text);
}

} // namespace

// Allocating the reassembler's 100 KiB buffer can throw bad_alloc. The client then keeps no
// socket, so Connect, SendUDPMessageViaTCPControl and ReadAndProcessMessage all return at their
// null socket check.
TTCPControlClient::TTCPControlClient(QObject* owner, ControlTransport::MessageBoxHook messageBox)
    : QObject(owner), m_messageBox(std::move(messageBox))
{
    m_control.debugLog = &Diagnostics::DebugLog::instance();
    m_control.owner = owner;

    StreamReassembler::Config config;
    config.logPrefix = QStringLiteral("TTCPControlClient");
    config.overrunLine = QStringLiteral("TCPControlClient: Overrun");
    // Types missing from this list are never handed to handleMessage; the reassembler passes over
    // them a byte at a time.
    config.acceptedTypes = ChannelTypes::Control();
    try {
        // The reassembler keeps a reference to this client as its receiver, and it lives no longer
        // than the client because the client owns it.
        m_reassembler = std::make_unique<StreamReassembler>(std::move(config), static_cast<StreamReceiver&>(*this));
    } catch (const std::bad_alloc&) {
        const QString text = QStringLiteral("Could not allocate space for Image Buffer");
        if (m_messageBox)
            m_messageBox(text);
        else
            Log(Diagnostics::General, text);
        m_control.statusText = QStringLiteral("CheckBuffersAndAllocateSpace Fail");
        return;
    }

    // The socket is parented to the client, so Qt deletes it along with the client.
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::stateChanged, this, &TTCPControlClient::SocketStateChanged);
    connect(m_socket, &QTcpSocket::connected, this, &TTCPControlClient::SocketConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TTCPControlClient::SocketDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TTCPControlClient::ReadAndProcessMessage);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TTCPControlClient::SocketBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TTCPControlClient::SocketError);
}

TTCPControlClient::~TTCPControlClient()
{
    if (m_socket) {
        // No notification may reach a half-destroyed client.
        m_socket->disconnect(this);
        // abort drops any unsent bytes at once, unlike the graceful disconnect in CloseSocket.
        m_socket->abort();
    }
}

// Linear search of SlotTypes that returns -1 when nothing matches. Type 0 is rejected first, so a
// zero entry in SlotTypes never matches.
int TTCPControlClient::SlotForType(quint32 type)
{
    if (type == 0)
        return -1;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (SlotTypes[std::size_t(slot)] == type)
            return slot;
    }
    return -1;
}

void TTCPControlClient::Connect()
{
    if (!m_socket)
        return;
    // Any earlier connection is cut without a graceful close.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_control.state = StateConnecting;
    // Clearing before the new connection starts keeps bytes from the old connection from being
    // joined to the new one's messages.
    m_reassembler->clear();
    m_socket->connectToHost(m_control.hostAddress, quint16(m_control.port));
}

void TTCPControlClient::CloseSocket()
{
    // Only a connecting or connected client whose socket is not already unconnected gets a
    // disconnectFromHost. The state goes idle in every case, so later arrivals are thrown away by
    // ReadAndProcessMessage.
    if (m_socket && (m_control.state == StateConnecting || m_control.state == StateConnected) &&
        m_socket->state() != QAbstractSocket::UnconnectedState) {
        // Whatever was handed to the socket before the close (a channel close, say) still goes out.
        m_socket->disconnectFromHost();
    }
    m_control.state = StateIdle;
    if (m_reassembler)
        m_reassembler->clear();
}

void TTCPControlClient::NegotiateConnection()
{
    Log(Diagnostics::FunctionTrace, QStringLiteral("TCPControlClient: NegotiateConnection()"));
    // The request goes out with channel id 0; the id carried in the reply header is stored by
    // handleMessage.
    SendUDPMessageViaTCPControl(m_control.hostAddress, Messages::BuildControlConnectRequest(
                                                           0, Messages::ControlConnectRequest{m_control.userName}));
    Log(Diagnostics::Messages, QStringLiteral("TCPControlClient: Send Connect Message"));
}

void TTCPControlClient::SendUDPMessageViaTCPControl(const QString& address, const QByteArray& message)
{
    // Everything is written to the connected host whatever address is given.
    Q_UNUSED(address);
    const QString line = QStringLiteral("TCPControlClient: SendUDPMessageViaTCPControl()");
    Log(Diagnostics::FunctionTrace, line);
    Log(Diagnostics::General, line);
    if (!m_socket)
        return;
    // The length word at offset 4 plus the 4-byte magic is the message's total size; for example,
    // length 24 gives 28 bytes. Capping it at message.size() keeps a larger announced length from
    // writing past the array.
    const qint64 announced = qint64(Wire::ReadBE32(message, 4)) + 4;
    const qint64 size = std::min<qint64>(announced, message.size());
    m_socket->write(message.constData(), size);
}

void TTCPControlClient::SendControlMessage(const QString& address, const QByteArray& message)
{
    SendUDPMessageViaTCPControl(address, message);
}

void TTCPControlClient::TraceEventFilterRequest()
{
    WriteSystemDebugLine(QStringLiteral("TTCPControlClient::SendUDPViaTCPEventFilterRequest : Sending Filter "
                                        "Request#########################################"));
}

// Reads straight into the reassembler's write space, with no copy, and commits each chunk. The
// commit processes whole messages and frees room before the next read.
void TTCPControlClient::ReadAndProcessMessage()
{
    m_control.statusText = QStringLiteral("Read from host");
    Log(Diagnostics::BoundsCheck, QStringLiteral("Read from Socket"));
    if (!m_socket)
        return;
    while (m_socket->bytesAvailable() > 0) {
        // Checked on every pass, so a handler that closes the channel in the middle of a read
        // makes the rest of the read be discarded.
        if (m_control.state == StateIdle) {
            // The channel was closed: what the unit still sends belongs to no one.
            m_socket->readAll();
            return;
        }
        const std::span<char> space = m_reassembler->writeSpace();
        const qint64 read = m_socket->read(space.data(), qint64(space.size()));
        // A result of 0 or below ends the read without a commit; any data still waiting is picked
        // up by the next readyRead.
        if (read <= 0) {
            Log(Diagnostics::General, QStringLiteral("TTCPControlClient : ReadAndProcessMessage : CharsRead = ") +
                                          QString::number(read) + QStringLiteral(" returning"));
            return;
        }
        Log(Diagnostics::Messages, QStringLiteral("TTCPControlClient : ReadAndProcessMessage : ") +
                                       QString::number(read) + QStringLiteral("Bytes read"));
        m_reassembler->commit(qsizetype(read));
    }
}

Wire::ByteOrder TTCPControlClient::convertMessage(std::span<char> message)
{
    // The message is converted to Intel byte order in place, so returning Host makes the view read
    // its fields in host order.
    Wire::ConvertMessageToIntelByteFormat(message, Wire::Transport::Tcp);
    return Wire::ByteOrder::Host;
}

void TTCPControlClient::handleMessage(quint32 type, const Wire::MessageView& message)
{
    const QString problem = ControlMessageChecks::FindMalformation(message);
    if (!problem.isEmpty()) {
        WriteSystemDebugLine(
            QStringLiteral("TTCPControlClient : ReadAndProcessMessage : %1, Type = %2 dropped").arg(problem).arg(type));
        return;
    }
    // This check comes after the malformation check, so a malformed service check reply is still
    // logged as dropped.
    if (type == TypeNumber(MessageType::ServiceCheckReply))
        return; // the UDP check is answered by UDP only; on this channel it means nothing
    if (type == TypeNumber(MessageType::ControlConnectReject) || type == TypeNumber(MessageType::ControlConnectReply)) {
        // The channel id is stored before the handler runs, so the handler already sees it in
        // m_control.
        m_control.channelId = message.header().channelId;
        const bool reject = type == TypeNumber(MessageType::ControlConnectReject);
        Log(Diagnostics::Messages, reject ? QStringLiteral("TCPControlClient: Reject Message")
                                          : QStringLiteral("TCPControlClient: Reply Message"));
        const ControlTransport::MessageHandler& handler = reject ? OnTCPControlConnectReject : OnTCPControlConnectReply;
        if (handler) {
            handler(this, ControlTransport::Tcp, message, m_control.hostAddress);
        } else {
            Log(Diagnostics::Messages,
                reject ? QStringLiteral("TCPControlClient: OnTCPControlConnectReject Handler not defined")
                       : QStringLiteral("TCPControlClient: OnTCPControlConnectReply Handler not defined"));
        }
        return;
    }
    // An unknown type (-1) or a slot below FirstMessageSlot is dropped without a log line.
    const int slot = SlotForType(type);
    if (slot >= FirstMessageSlot)
        RaiseMessageSlot(slot, message);
}

void TTCPControlClient::RaiseMessageSlot(int slot, const Wire::MessageView& message)
{
    // An empty handler is only logged, so a message for an unregistered slot is lost.
    const ControlTransport::MessageHandler& handler = Handlers[std::size_t(slot)];
    if (!handler) {
        WriteSystemDebugLine(QStringLiteral("Handler not defined"));
        return;
    }
    handler(this, ControlTransport::Tcp, message, m_control.hostAddress);
}

void TTCPControlClient::SocketStateChanged(QAbstractSocket::SocketState state)
{
    // Only lookup and connecting update the status text; the connected state is handled in
    // SocketConnected.
    switch (state) {
    case QAbstractSocket::HostLookupState:
        m_control.statusText = QStringLiteral("Socket Lookup");
        Log(Diagnostics::General, QStringLiteral("TCPControlClient: Socket Lookup"));
        break;
    case QAbstractSocket::ConnectingState:
        m_control.statusText = QStringLiteral("Connecting to host");
        Log(Diagnostics::General, QStringLiteral("TCPControlClient: Connecting to host"));
        break;
    case QAbstractSocket::UnconnectedState:
        // A connection that never came up ends here too, without a disconnect notification.
        m_control.state = StateIdle;
        break;
    default:
        break;
    }
}

void TTCPControlClient::SocketConnected()
{
    m_control.statusText = QStringLiteral("Connected to host");
    m_control.state = StateConnected;
    Log(Diagnostics::Messages, QStringLiteral("TCPControlClient: Connected to host"));
    // The connect request is sent only if the socket still reports ConnectedState when this slot
    // runs.
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        Log(Diagnostics::BoundsCheck, QStringLiteral("TCPControlClient: SocketConnected"));
        NegotiateConnection();
    } else {
        Log(Diagnostics::General, QStringLiteral("TCPControlClient: Error Socket Not Active"));
    }
}

void TTCPControlClient::SocketDisconnected()
{
    m_control.state = StateIdle;
}

void TTCPControlClient::SocketBytesWritten()
{
    m_control.statusText = QStringLiteral("Write to host");
}

void TTCPControlClient::SocketError(QAbstractSocket::SocketError error)
{
    // The error code is not used; the handler gets the socket's errorString instead.
    Q_UNUSED(error);
    Log(Diagnostics::Messages, QStringLiteral("TCPControlClient: Error Message"));
    if (OnTCPControlError)
        OnTCPControlError(*this, m_socket->errorString());
    else
        Log(Diagnostics::Messages, QStringLiteral("TCPControlClient: OnTCPControlError Handler not defined"));
}
