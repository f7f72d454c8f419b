/*
 * Wraps one accepted socket: readAvailable feeds raw bytes into the reassembler, which calls
 * Reception for each whole message, and Reception traces it and emits messageReceived. m_closed
 * gates the signals once the peer has gone or the link is being destroyed, so no message or
 * bytesWritten signal follows closed(). Sending goes straight to the socket, and closeAfterWriting
 * ends a connection with a grace timer.
 */
#include "unit/TcpLink.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ChannelTypes.h"
#include "unit/ChannelKind.h"
#include "unit/TraceWriter.h"

#include <QTimer>
#include <vector>

namespace {

// How long a closing connection may take to hand its last bytes to a peer before it is cut off.
constexpr int CloseGraceMs = 10000;

} // namespace

TcpLink::TcpLink(QTcpSocket* socket, TraceWriter* trace, const QString& unitAddress, QObject* parent)
    : QObject(parent), m_socket(socket), m_trace(trace), m_unitAddress(unitAddress)
{
    // The link owns the socket from here on, so deleting the link deletes the socket.
    m_socket->setParent(this);
    // Address and port are kept here because peerText is still used after the socket has
    // disconnected.
    m_peer = m_socket->peerAddress();
    m_peerPort = m_socket->peerPort();
    // Low delay turns off Nagle batching, so small messages go out at once.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    StreamReassembler::Config config;
    config.logPrefix = QStringLiteral("vidora-unit %1").arg(unitAddress);
    config.overrunLine = QStringLiteral("vidora-unit %1: Overrun from %2").arg(unitAddress, peerText());
    config.acceptedTypes = ChannelTypes::Unit();
    // m_reception is declared before m_reassembler, so it already exists when it is handed over
    // here.
    m_reassembler = std::make_unique<StreamReassembler>(std::move(config), m_reception);

    connect(m_socket, &QTcpSocket::readyRead, this, &TcpLink::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpLink::handleDisconnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (!m_closed)
            Q_EMIT bytesWritten();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer's normal close is left to handleDisconnected; other errors are logged.
        if (error != QAbstractSocket::RemoteHostClosedError)
            WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: connection from %2: %3")
                                                      .arg(m_unitAddress, peerText(), m_socket->errorString()));
    });
}

void TcpLink::Reception::handleMessage(quint32 type, const Wire::MessageView& message)
{
    if (m_link.m_closed)
        return;
    // The name is set once, on the first message, and later messages keep it.
    if (m_link.m_channelName.isEmpty())
        m_link.m_channelName = m_link.m_namedByFirstMessage ? ChannelKind::NameOf(type) : QStringLiteral("tcp");
    // The message is traced before it is emitted, so the trace holds it even if a handler closes
    // the link.
    if (m_link.m_trace)
        m_link.m_trace->record(TraceWriter::Direction::In, m_link.m_channelName, m_link.m_unitAddress,
                               m_link.peerText(), message.bytes());
    Q_EMIT m_link.messageReceived(type, message);
}

void TcpLink::Reception::passedOver(quint32 type)
{
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: %2 sent a message of unknown type %3")
                                              .arg(m_link.m_unitAddress, m_link.peerText())
                                              .arg(type));
    if (!m_link.m_closed)
        Q_EMIT m_link.passedOver(type);
}

TcpLink::~TcpLink()
{
    // Setting m_closed and cutting the socket's connections keeps the child socket, which is
    // deleted after this body, from calling back into a half-destroyed link.
    m_closed = true;
    if (m_socket)
        m_socket->disconnect(this);
}

QString TcpLink::peerText() const
{
    return QStringLiteral("%1:%2").arg(m_peer.toString()).arg(m_peerPort);
}

void TcpLink::readAvailable()
{
    // Reads straight into the reassembler's buffer, and stops as soon as a handler has closed the
    // link, leaving the remaining bytes unread.
    while (!m_closed && m_socket->bytesAvailable() > 0) {
        const std::span<char> space = m_reassembler->writeSpace();
        const qint64 read = m_socket->read(space.data(), qint64(space.size()));
        if (read <= 0)
            break;
        m_reassembler->commit(read);
    }
}

void TcpLink::handleDisconnected()
{
    if (m_closed)
        return;
    m_closed = true;
    // Bytes of an unfinished message are reported before they are discarded.
    if (m_reassembler->heldBytes() > 0)
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: %2 went away in the middle of a message "
                                                             "(%3 bytes dropped)")
                                                  .arg(m_unitAddress, peerText())
                                                  .arg(m_reassembler->heldBytes()));
    m_reassembler->clear();
    Q_EMIT closed();
}

void TcpLink::send(const QByteArray& message)
{
    // A message sent after closing, or while not connected, is dropped without notice.
    if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_trace)
        m_trace->record(TraceWriter::Direction::Out, m_channelName, m_unitAddress, peerText(), message);
    m_socket->write(message);
}

void TcpLink::traceNote(const QString& name, const QJsonObject& fields)
{
    if (m_trace)
        m_trace->note(m_channelName, m_unitAddress, peerText(), name, fields);
}

void TcpLink::closeAfterWriting()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The abort timer is armed once however often this is called; because it is tied to this link,
    // it does not fire after the link is deleted.
    if (!m_closing) {
        m_closing = true;
        QTimer::singleShot(CloseGraceMs, this, &TcpLink::abort);
    }
    // disconnectFromHost closes only once the queued bytes have been written.
    m_socket->disconnectFromHost();
}

void TcpLink::abort()
{
    m_socket->abort();
}

bool TcpLink::isOpen() const
{
    return !m_closed && m_socket->state() == QAbstractSocket::ConnectedState;
}

qint64 TcpLink::bytesToWrite() const
{
    return m_socket->bytesToWrite();
}
