/*
 * Sends and receives control messages as UDP datagrams through two sockets: a unicast socket bound
 * to the base port and a broadcaster that listens on the local broadcast port. Both deliver each
 * datagram to ReceiveUDPData, which reads it into a stack buffer, runs it through
 * Wire::ValidateMessage, checks a ChangeSessionRequest against the kernel's socket table and hands
 * it to ProcessMessage. ProcessMessage rejects malformed messages, converts the announced bytes to
 * host order in place and raises the handler for the type's slot. Local control datagrams are
 * acted on during validation, through ExecuteLocalControl and OnLocalCommand. Initialise must run
 * before Send can reach a unit by unicast.
 */
#include "protocol/TUDPMessageServer.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ControlMessageChecks.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/Ports.h"
#include "protocol/SharedUdpPort.h"
#include "protocol/SystemDebugOutput.h"
#include "protocol/TUDPBroadcast.h"
#include "protocol/UdpSocketTable.h"

#include <QUdpSocket>
#include <unistd.h>

// The owner is both the Qt parent and the first argument that RaiseSlot passes to every handler.
TUDPMessageServer::TUDPMessageServer(QObject* owner) : QObject(owner), m_owner(owner) {}

TUDPMessageServer::~TUDPMessageServer() = default;

int TUDPMessageServer::SlotForType(quint32 type)
{
    // A linear scan over the catalogue's slot types; the first slot whose type matches wins.
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (SlotTypes[std::size_t(slot)] == type)
            return slot;
    }
    return -1;
}

bool TUDPMessageServer::Initialise(quint32 unitPort, quint16 basePort)
{
    // Only the low 16 bits are kept, so 0x10000 becomes 0 and then the default unit port.
    m_unitPort = quint16(unitPort & 0xFFFF);
    if (m_unitPort == 0)
        m_unitPort = Ports::DefaultUnitPort;
    // Clearing this makes broadcasts fail with a message until SetLocalBroadcastPort or
    // SendUDPHelloRequest sets a port again.
    m_localBroadcastPort = 0;

    // Initialise may run from inside a notification of the sockets it replaces.
    if (m_broadcaster) {
        // Listen(0) closes the old listener; deleteLater rather than delete lets a notification
        // that is still running on it return first.
        m_broadcaster->Listen(0);
        m_broadcaster->deleteLater();
    }
    m_broadcaster = new TUDPBroadcast(this);
    m_broadcaster->OnDataReceived = [this](QUdpSocket& socket) {
        ReceiveUDPData(socket);
    };
    m_broadcaster->OnMessageBox = [this](const QString& text) {
        ShowMessage(text);
    };

    if (m_unicast) {
        // Without the disconnect, a readyRead still queued on the old socket would run the lambda,
        // which reads the new m_unicast.
        m_unicast->disconnect(this);
        m_unicast->close();
        m_unicast->deleteLater();
    }
    m_unicast = new QUdpSocket(this);
    connect(m_unicast, &QUdpSocket::readyRead, this, [this] {
        while (m_unicast && m_unicast->hasPendingDatagrams())
            ReceiveUDPData(*m_unicast);
    });
    QString reason;
    // On failure m_unicast stays set but unbound, so BasePort reports 0.
    if (!SharedUdpPort::Bind(*m_unicast, QHostAddress(QHostAddress::AnyIPv4), basePort, &reason)) {
        WriteDebugLine(
            Diagnostics::General,
            QStringLiteral("TUDPMessageServer::Initialise : Could not bind port %1 : %2").arg(basePort).arg(reason));
        return false;
    }
    // The port is shared with sockets of this user only; another one on the wildcard address is another
    // viewer of this user, which would get some of the datagrams meant for this one.
    m_basePortShared = basePort != 0 && UdpSocketTable::CountBound(UdpSocketTable::Read(),
                                                                   QHostAddress(QHostAddress::AnyIPv4), basePort) > 1;
    // CountBound includes this socket, so more than 1 means another one; base port 0 is never
    // reported as shared.
    if (m_basePortShared)
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("TUDPMessageServer::Initialise : port %1 is shared with another socket of this "
                                      "user")
                           .arg(basePort));
    return true;
}

quint16 TUDPMessageServer::BasePort() const
{
    return m_unicast && m_unicast->state() == QAbstractSocket::BoundState ? m_unicast->localPort() : 0;
}

void TUDPMessageServer::SetLocalBroadcastPort(quint16 port)
{
    // The port is stored even without a broadcaster, so Send's check for a broadcast port still
    // passes.
    m_localBroadcastPort = port;
    if (!m_broadcaster)
        return;
    // The unicast socket already hears its own port; a second socket there would only hear every
    // broadcast twice.
    m_broadcaster->Listen(port == BasePort() ? 0 : port);
}

void TUDPMessageServer::Send(const QString& address, const QByteArray& message)
{
    // The length word at offset 4 is big-endian and excludes the first 4 bytes: a length of 96
    // sends 100 bytes, a 120-byte array still sends 100, and an 80-byte array sends only 80.
    const qint64 announced = qint64(Wire::ReadBE32(message, 4)) + 4;
    const qsizetype size = qsizetype(std::min<qint64>(announced, message.size()));
    // Either name is sent from any local port to the unit port, and the answers come back on the
    // listening socket.
    if (address == BroadcastName || address == BroadcastDottedAddress) {
        if (m_localBroadcastPort == 0) {
            ShowMessage(QStringLiteral("Local Broadcast Base Port not set"));
            return;
        }
        if (m_broadcaster)
            m_broadcaster->BroadcastSend(QByteArrayView(message).first(size), 0, m_unitPort);
        return;
    }
    if (!m_unicast) {
        WriteSystemDebugLine(QStringLiteral("TUDPMessageServer::Send : Not initialised"));
        return;
    }
    const QHostAddress host(address);
    // Only literal addresses parse here; a host name gives a null address and is logged, not
    // resolved.
    if (host.isNull()) {
        WriteSystemDebugLine(QStringLiteral("TUDPMessageServer::Send : Invalid address ") + address);
        return;
    }
    m_unicast->writeDatagram(message.constData(), size, host, m_unitPort);
}

void TUDPMessageServer::SendControlMessage(const QString& address, const QByteArray& message)
{
    Send(address, message);
}

void TUDPMessageServer::TraceEventFilterRequest()
{
    WriteSystemDebugLine(QStringLiteral("TUDPMessageServer::SendUDPEventFilterRequest : Sending Filter "
                                        "Request#########################################"));
}

// The port is set first: the listener is up before any answer arrives, and Send's check for a
// broadcast port passes. With port 0, Send shows "Local Broadcast Base Port not set" and nothing
// is sent.
void TUDPMessageServer::SendUDPHelloRequest(quint16 port)
{
    SetLocalBroadcastPort(port);
    Send(BroadcastName, Messages::BuildHelloRequest(0, Messages::HelloRequest{port}));
}

void TUDPMessageServer::SendServiceCheck(const QString& address, quint32 channelId)
{
    Send(address, Messages::BuildServiceCheck(channelId, {}));
}

void TUDPMessageServer::ReceiveUDPData(QUdpSocket& socket)
{
    // A negative size means no datagram can be read; the empty read clears the notification.
    const qint64 size = socket.pendingDatagramSize();
    if (size < 0) {
        socket.readDatagram(nullptr, 0);
        return;
    }
    // One byte is kept for the terminating NUL: a 2499-byte datagram fills the buffer up to index
    // 2498 and takes the NUL at 2499, while a 2500-byte one is dropped.
    if (size >= ReceiveBufferSize) {
        WriteSystemDebugLine(QStringLiteral("TUDPMessageServer::ReceiveUDPData : Buffer too small for data"));
        socket.readDatagram(nullptr, 0); // discard it, or it would be announced again and again
        return;
    }
    // A buffer per notification rather than per server: a handler that opens a dialog runs a nested
    // event loop, and the datagrams read there must not overwrite the message it is still reading.
    std::array<char, ReceiveBufferSize> buffer;
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 read = socket.readDatagram(buffer.data(), ReceiveBufferSize - 1, &sender, &senderPort);
    if (read < 0)
        return;
    buffer[std::size_t(read)] = '\0';
    const std::span<char> datagram(buffer.data(), std::size_t(read));

    const QByteArrayView bytes(datagram.data(), qsizetype(datagram.size()));
    // Any result other than a valid unit message stops here; that includes a local control
    // datagram, which validation has already passed to ExecuteLocalControl.
    const int result = ValidateMessage(bytes, sender, senderPort);
    if (result != Wire::ValidMessage) {
        HandleMessageFailure(result);
        return;
    }
    // A hand-over carries an address and credentials that this viewer adopts: only this user may send one.
    // One from another machine goes on to its handler, which drops it with its own line.
    if (Wire::ReadBE32(bytes, 24) == TypeNumber(MessageType::ChangeSessionRequest) &&
        ControlMessageChecks::IsLocalControlSenderAllowed(sender) &&
        !SentByThisUser(QStringLiteral("ChangeSessionRequest"), sender, senderPort))
        return;
    // The sender's address text becomes the address handed to the slot's handler.
    ProcessMessage(sender.toString(), datagram);
}

int TUDPMessageServer::ValidateMessage(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort)
{
    // Validation calls this lambda for a local control datagram and passes it the datagram.
    return Wire::ValidateMessage(datagram, [this, &sender, senderPort](QByteArrayView local) {
        ExecuteLocalControl(local, sender, senderPort);
    });
}

bool TUDPMessageServer::SentByThisUser(const QString& what, const QHostAddress& sender, quint16 senderPort)
{
    constexpr int MaximumOwnerLookupsPerSecond = 200;
    // The window restarts on the first lookup and after 1000 ms, so the count covers one second at
    // a time.
    if (!m_ownerLookupSecond.isValid() || m_ownerLookupSecond.hasExpired(1000)) {
        m_ownerLookupSecond.start();
        m_ownerLookupsThisSecond = 0;
    }
    QString reason = QStringLiteral("more than %1 local datagrams this second").arg(MaximumOwnerLookupsPerSecond);
    // The 201st lookup within one window is refused without reading the table and keeps the reason
    // set above.
    if (++m_ownerLookupsThisSecond <= MaximumOwnerLookupsPerSecond) {
        const QList<quint32> owners = UdpSocketTable::SenderOwners(UdpSocketTable::Read(), sender, senderPort);
        const quint32 self = quint32(::geteuid());
        // Accepted only when the table yields exactly one owner and that owner is this process's
        // effective uid. Otherwise the reason names the first other uid, or says the socket was
        // not found.
        if (owners == QList<quint32>{self})
            return true;
        reason = QStringLiteral("the sending socket was not found");
        for (const quint32 owner : owners) {
            if (owner != self) {
                reason = QStringLiteral("sent by another user (uid %1)").arg(owner);
                break;
            }
        }
    }
    bool mapped = false;
    const quint32 ipv4 = sender.toIPv4Address(&mapped);
    const QString from = mapped ? QHostAddress(ipv4).toString() : sender.toString();
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("%1 from %2:%3 refused: %4").arg(what, from).arg(senderPort).arg(reason));
    return false;
}

void TUDPMessageServer::ExecuteLocalControl(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort)
{
    // This check comes before the socket table is read, so refused senders never use up the
    // per-second lookup budget.
    if (!ControlMessageChecks::IsLocalControlSenderAllowed(sender)) {
        WriteDebugLine(
            Diagnostics::General,
            QStringLiteral("TUDPMessageServer : Local control message from %1 ignored").arg(sender.toString()));
        return;
    }
    // Any process of this machine can send to the port; only this user's own may press the buttons.
    if (!SentByThisUser(QStringLiteral("Local control datagram"), sender, senderPort))
        return;
    // The command is the type word at offset 24, left in wire order because validation does not
    // convert the datagram.
    const quint32 command = Wire::ReadBE32(datagram, 24);
    // The argument ends at its NUL or at the end of the datagram, whichever comes first.
    const QByteArray argument = Wire::ReadText(datagram, Wire::HeaderSize, datagram.size() - Wire::HeaderSize);
    if (OnLocalCommand)
        OnLocalCommand(command, argument, sender);
    else
        WriteSystemDebugLine(QStringLiteral("Handler not defined"));
}

void TUDPMessageServer::HandleMessageFailure(int result)
{
    Q_UNUSED(result);
    WriteSystemDebugLine(QStringLiteral("TUDPMessageServer::HandleMessageFailure : magic number incorrect"));
}

void TUDPMessageServer::ProcessMessage(const QString& address, std::span<char> message)
{
    // Malformation is checked on the wire-order bytes before any of them are converted.
    const Wire::MessageView wireView(QByteArrayView(message.data(), qsizetype(message.size())), Wire::ByteOrder::Wire);
    const QString problem = ControlMessageChecks::FindMalformation(wireView);
    if (!problem.isEmpty()) {
        WriteSystemDebugLine(QStringLiteral("TUDPMessageServer::ProcessMessage : %1, Type = %2 dropped")
                                 .arg(problem)
                                 .arg(wireView.type()));
        return;
    }
    // Bytes behind the announced end do not belong to the message.
    const std::span<char> bytes = message.first(std::size_t(wireView.header().totalSize()));
    // Only the announced bytes are converted in place; the buffer belongs to ReceiveUDPData's
    // current notification.
    Wire::ConvertMessageToIntelByteFormat(bytes, Wire::Transport::Udp);
    const Wire::MessageView view(QByteArrayView(bytes.data(), qsizetype(bytes.size())), Wire::ByteOrder::Host);

    const quint32 type = view.type();
    // A type with no slot falls through to the HelloRequest check and then to the log.
    const int slot = SlotForType(type);
    if (slot >= 0) {
        RaiseSlot(slot, view, address);
        return;
    }
    // The listener also hears this viewer's own discovery broadcasts.
    if (type == TypeNumber(MessageType::HelloRequest))
        return; // a discovery broadcast, our own or another viewer's
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("UDPMessages : ProcessMessage : Invalid message type processed, Type = ") +
                       QString::number(type));
}

void TUDPMessageServer::RaiseSlot(int slot, const Wire::MessageView& message, const QString& address)
{
    // SlotForType only returns indices below SlotCount, so this lookup stays within Handlers.
    const ControlTransport::MessageHandler& handler = Handlers[std::size_t(slot)];
    if (!handler) {
        WriteSystemDebugLine(QStringLiteral("Handler not defined"));
        return;
    }
    // Each handler learns that the message came by UDP and from which address.
    handler(m_owner, ControlTransport::Udp, message, address);
}

void TUDPMessageServer::ShowMessage(const QString& text)
{
    // Without a message-box hook, the text goes to the debug log instead of being shown.
    if (OnMessageBox)
        OnMessageBox(text);
    else
        WriteDebugLine(Diagnostics::General, text);
}
