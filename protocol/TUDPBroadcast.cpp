#include "protocol/TUDPBroadcast.h"

#include "diagnostics/DebugLog.h"
#include "protocol/SharedUdpPort.h"

#include <QUdpSocket>

TUDPBroadcast::TUDPBroadcast(QObject* parent) : QObject(parent) {}

TUDPBroadcast::~TUDPBroadcast() = default;

QHostAddress TUDPBroadcast::BroadcastAddress()
{
    const QString configured = qEnvironmentVariable("VIDORA_BROADCAST_ADDRESS").trimmed();
    if (!configured.isEmpty()) {
        const QHostAddress address(configured);
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("TUDPBroadcast : VIDORA_BROADCAST_ADDRESS is not an IPv4 address: ") +
                           configured);
    }
    return QHostAddress::Broadcast;
}

bool TUDPBroadcast::Listen(quint16 port)
{
    if (m_listener && m_listener->localPort() == port && m_listener->state() == QAbstractSocket::BoundState)
        return true;
    if (m_listener) {
        // May be called while the old socket is announcing a datagram.
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    if (port == 0)
        return false;
    m_listener = new QUdpSocket(this);
    connect(m_listener, &QUdpSocket::readyRead, this, &TUDPBroadcast::DataAvailable);
    QString reason;
    if (!SharedUdpPort::Bind(*m_listener, QHostAddress(QHostAddress::AnyIPv4), port, &reason)) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("TUDPBroadcast : Could not listen on port %1 : %2").arg(port).arg(reason));
        return false;
    }
    return true;
}

quint16 TUDPBroadcast::ListeningPort() const
{
    return m_listener && m_listener->state() == QAbstractSocket::BoundState ? m_listener->localPort() : 0;
}

void TUDPBroadcast::BroadcastSend(QByteArrayView message, quint16 localPort, quint16 destinationPort)
{
    // Each broadcast has a socket of its own; the answers arrive on the listening socket instead, at the
    // port that the message tells the units.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, localPort)) {
        ShowMessage(tr("Failed to bind a local address"));
        return;
    }
    const qint64 sent = socket.writeDatagram(message.data(), message.size(), BroadcastAddress(), destinationPort);
    if (sent < message.size())
        ShowMessage(tr("Error sending message %1").arg(int(socket.error())));
}

void TUDPBroadcast::ShowMessage(const QString& text)
{
    if (OnMessageBox)
        OnMessageBox(text);
    else
        WriteDebugLine(Diagnostics::General, text);
}

void TUDPBroadcast::DataAvailable()
{
    // The receiver reads every pending datagram; without one they are discarded so that the socket does
    // not keep announcing them.
    while (m_listener && m_listener->hasPendingDatagrams()) {
        if (OnDataReceived) {
            OnDataReceived(*m_listener);
        } else {
            m_listener->readDatagram(nullptr, 0);
        }
    }
}
