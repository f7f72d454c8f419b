/*
 * Finds units on the subnet by broadcasting a Hello request and collecting the Hello answers into
 * m_units. LocateUnitsOnSubnet() clears the list and sends the request to the unit port. It first
 * listens on the base port, unless shareServerListener() has handed reception to another listener.
 * Answers reach MyHelloHandler() either through readAnswers() on the broadcast socket or through
 * the shared handler. Each valid answer that fits adds a unit and emits unitsChanged(), and errors
 * from the broadcast object are logged and re-emitted as failed().
 */
#include "discovery/Discovery.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ControlMessageChecks.h"
#include "protocol/MessageType.h"
#include "protocol/StatusMessages.h"
#include "protocol/TUDPBroadcast.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace Diagnostics;

namespace {
// A Hello is 88 bytes; a larger datagram is not one of ours.
constexpr qint64 MaximumDatagram = 1024;
} // namespace

Discovery::Discovery(QObject* parent) : QObject(parent), m_broadcast(new TUDPBroadcast(this))
{
    m_broadcast->OnDataReceived = [this](QUdpSocket& socket) {
        readAnswers(socket);
    };
    m_broadcast->OnMessageBox = [this](const QString& text) {
        WriteDebugLine(General, text);
        Q_EMIT failed(text);
    };
}

Discovery::~Discovery() = default;

void Discovery::setPorts(quint16 basePort, quint16 unitPort)
{
    m_basePort = basePort;
    m_unitPort = unitPort;
}

void Discovery::LocateUnitsOnSubnet()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("LocateUnitsOnSubnet()"));
    m_units.clear();
    // Listeners see the empty list before any answer arrives, even when the search then fails.
    Q_EMIT unitsChanged();
    if (m_basePort == 0) {
        WriteDebugLine(General, QStringLiteral("Local Broadcast Base Port not set"));
        Q_EMIT failed(tr("Local Broadcast Base Port not set"));
        return;
    }
    // Rebinds only when the port has changed. A failed listen is logged, but the request is still
    // sent.
    if (m_ownListener && m_broadcast->ListeningPort() != m_basePort && !m_broadcast->Listen(m_basePort))
        WriteDebugLine(General, QStringLiteral("LocateUnitsOnSubnet : cannot listen on %1").arg(m_basePort));
    Messages::HelloRequest request;
    request.broadcastPort = m_basePort;
    m_broadcast->BroadcastSend(Messages::BuildHelloRequest(0, request), 0, m_unitPort);
}

void Discovery::readAnswers(QUdpSocket& socket)
{
    while (socket.hasPendingDatagrams()) {
        // At most MaximumDatagram bytes are read; a longer datagram is cut short and then judged
        // by the checks below.
        const QNetworkDatagram datagram = socket.receiveDatagram(MaximumDatagram);
        const QByteArray bytes = datagram.data();
        const Wire::MessageView view(bytes, Wire::ByteOrder::Wire);
        // Anything shorter than a header, or without the magic value, is dropped before its type
        // is read.
        if (!view.contains(0, Wire::HeaderSize) || view.header().magic != Wire::MessageMagic) {
            WriteDebugLine(BoundsCheck, QStringLiteral("Discovery : datagram that is no message dropped"));
            continue;
        }
        if (view.type() != quint32(MessageType::Hello))
            continue; // our own broadcast request, heard on a shared port
        MyHelloHandler(datagram.senderAddress().toString(), view);
    }
}

ControlTransport::MessageHandler Discovery::shareServerListener()
{
    // From here on, LocateUnitsOnSubnet() opens no listener of its own, and the caller must route
    // Hello messages to the returned handler.
    m_ownListener = false;
    return [this](QObject*, int, const Wire::MessageView& message, const QString& from) {
        MyHelloHandler(from, message);
    };
}

void Discovery::MyHelloHandler(const QString& senderAddress, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyHelloHandler()"));
    // ReadHello() is reached only with a message at least HelloSize long that passed the
    // malformation checks.
    if (!message.contains(0, Messages::HelloSize) || !ControlMessageChecks::FindMalformation(message).isEmpty()) {
        WriteDebugLine(BoundsCheck, QStringLiteral("MyHelloHandler : malformed Hello from ") + senderAddress +
                                        QStringLiteral(" dropped"));
        return;
    }
    const Messages::Hello hello = Messages::ReadHello(message);
    // When append() returns false the list is full, so the unit is not added and no signal is
    // sent.
    if (!m_units.append(QString::fromLatin1(hello.address), QString::fromLatin1(hello.name))) {
        WriteDebugLine(BoundsCheck, QStringLiteral("MyHelloHandler : unit list full - answer dropped"));
        return;
    }
    Q_EMIT unitsChanged();
}
