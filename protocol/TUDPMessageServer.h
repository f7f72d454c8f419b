#pragma once

#include "protocol/ControlMessageHandler.h"
#include "protocol/ControlRequestSender.h"
#include "protocol/MessageCatalogue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <span>

class QUdpSocket;
class TUDPBroadcast;

// Sends control messages to units as UDP datagrams and receives what comes back on this viewer's UDP
// base port: replies, unsolicited status, discovery answers and local control datagrams. Each datagram is
// validated, converted to host order and handed to the owner's handler for its type.
class TUDPMessageServer : public QObject, public ControlRequestSender
{
    Q_OBJECT

public:
    // Handler slots, one per received message type (numbered by the message catalogue).
    enum Slot : int
    {
        TelemetryStatusSlot = MessageCatalogue::Of(MessageType::TelemetryStatus).udpSlot,
        SystemStatusSlot = MessageCatalogue::Of(MessageType::SystemStatus).udpSlot,
        ImageControlReplySlot = MessageCatalogue::Of(MessageType::ImageControlReply).udpSlot,
        HelloSlot = MessageCatalogue::Of(MessageType::Hello).udpSlot,
        MCIReplySlot = MessageCatalogue::Of(MessageType::MCIReply).udpSlot,
        MsgFailSlot = MessageCatalogue::Of(MessageType::MsgFail).udpSlot,
        EventFilterReplySlot = MessageCatalogue::Of(MessageType::EventFilterReply).udpSlot,
        EventReplySlot = MessageCatalogue::Of(MessageType::EventReply).udpSlot,
        AdminReplySlot = MessageCatalogue::Of(MessageType::AdminReply).udpSlot,
        UserInfoReplySlot = MessageCatalogue::Of(MessageType::UserInfoReply).udpSlot,
        AddUserReplySlot = MessageCatalogue::Of(MessageType::AddUserReply).udpSlot,
        DeleteUserReplySlot = MessageCatalogue::Of(MessageType::DeleteUserReply).udpSlot,
        ChangePasswordReplySlot = MessageCatalogue::Of(MessageType::ChangePasswordReply).udpSlot,
        UpdateAccessRightsReplySlot = MessageCatalogue::Of(MessageType::UpdateAccessRightsReply).udpSlot,
        ChangeOwnPasswordReplySlot = MessageCatalogue::Of(MessageType::ChangeOwnPasswordReply).udpSlot,
        EmailReplySlot = MessageCatalogue::Of(MessageType::EmailReply).udpSlot,
        ChangeEmailReplySlot = MessageCatalogue::Of(MessageType::ChangeEmailReply).udpSlot,
        ChangeSessionRequestSlot = MessageCatalogue::Of(MessageType::ChangeSessionRequest).udpSlot,
        EventDataReplySlot = MessageCatalogue::Of(MessageType::EventDataReply).udpSlot,
        ServiceCheckReplySlot = MessageCatalogue::Of(MessageType::ServiceCheckReply).udpSlot,
        ConfigRejectSlot = MessageCatalogue::Of(MessageType::ConfigReject).udpSlot,
        ConfigDataReplySlot = MessageCatalogue::Of(MessageType::ConfigDataReply).udpSlot,
        RelayReplySlot = MessageCatalogue::Of(MessageType::RelayReply).udpSlot,
        IgnoredNoticeSlot = MessageCatalogue::Of(MessageType::IgnoredNotice).udpSlot,
        PosTickSlot = MessageCatalogue::Of(MessageType::PosTick).udpSlot,
        PosFilterReplySlot = MessageCatalogue::Of(MessageType::PosFilterReply).udpSlot,
        PosLinesReplySlot = MessageCatalogue::Of(MessageType::PosLinesReply).udpSlot,
        PosDataReplySlot = MessageCatalogue::Of(MessageType::PosDataReply).udpSlot,
    };
    static constexpr int SlotCount = MessageCatalogue::SlotCount(&MessageCatalogue::Row::udpSlot);
    // The type of each slot, from the message catalogue.
    static constexpr std::array<quint32, SlotCount> SlotTypes =
        MessageCatalogue::SlotTypes<SlotCount>(&MessageCatalogue::Row::udpSlot);
    // Datagrams of this size or more are not read.
    static constexpr qsizetype ReceiveBufferSize = 2500;

    // A local control datagram from this machine: the command (type word) and its text argument (up to
    // its NUL, or to the end of the datagram).
    using LocalCommandHook = std::function<void(quint32 command, QByteArray argument, QHostAddress sender)>;

    explicit TUDPMessageServer(QObject* owner);
    ~TUDPMessageServer() override;

    // The slot that receives a message type, or -1.
    static int SlotForType(quint32 type);

    // Sets the unit port (0 in the low 16 bits: the default unit port), clears the local broadcast port and creates
    // both sockets. The unicast socket binds the wildcard address at basePort (0: any free port), shared only with
    // sockets of the same user so that a unit on a loopback address can use the same number. False (and logged)
    // when the port cannot be bound: nothing is heard on it then.
    bool Initialise(quint32 unitPort, quint16 basePort = 0);
    // Stores the port and makes the broadcaster listen on it.
    void SetLocalBroadcastPort(quint16 port);

    quint16 UnitPort() const { return m_unitPort; }
    quint16 LocalBroadcastPort() const { return m_localBroadcastPort; }
    // The port the unicast socket is bound to (0 before Initialise).
    quint16 BasePort() const;
    // Another socket of this user was bound to the wildcard address at the base port when it was bound
    // (another viewer of this user on the same port), which gets some of the datagrams meant for this one.
    bool BasePortShared() const { return m_basePortShared; }
    TUDPBroadcast* Broadcaster() const { return m_broadcaster; }

    // The two recipient names that mean the local network: they go through the broadcaster.
    static constexpr QLatin1StringView BroadcastName{"BROADCAST"};
    static constexpr QLatin1StringView BroadcastDottedAddress{"255.255.255.255"};

    // Sends length + 4 bytes of a message in wire order to the unit port of the address; the broadcast names
    // above go through the broadcaster.
    void Send(const QString& address, const QByteArray& message);

    // Listens for the answers on the port, then broadcasts a HelloRequest carrying it.
    void SendUDPHelloRequest(quint16 port);
    // Only ever sent by UDP: its answer proves that UDP gets through.
    void SendServiceCheck(const QString& address, quint32 channelId);

    // Reads one pending datagram of the socket and processes it.
    void ReceiveUDPData(QUdpSocket& socket);
    // 0 unit message, 1 type out of range, 2 bad magic, 3 local control datagram (already acted on when it
    // came from a loopback socket of this user).
    int ValidateMessage(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort);
    // Checks, converts in place and dispatches one unit message.
    void ProcessMessage(const QString& address, std::span<char> message);
    void HandleMessageFailure(int result);

    std::array<ControlTransport::MessageHandler, SlotCount> Handlers;
    LocalCommandHook OnLocalCommand;
    ControlTransport::MessageBoxHook OnMessageBox;

protected:
    void SendControlMessage(const QString& address, const QByteArray& message) override;
    void TraceEventFilterRequest() override;

private:
    void RaiseSlot(int slot, const Wire::MessageView& message, const QString& address);
    void ExecuteLocalControl(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort);
    // Whether the socket that sent from the address and port belongs to this process's user, by the kernel's
    // socket table; a refusal is logged with what was refused. Each answer reads the kernel's tables, so a
    // flood of local datagrams is refused past a few lookups a second instead of turning into a flood of reads.
    bool SentByThisUser(const QString& what, const QHostAddress& sender, quint16 senderPort);
    void ShowMessage(const QString& text);

    QObject* m_owner = nullptr;
    quint16 m_unitPort = 0;
    quint16 m_localBroadcastPort = 0;
    bool m_basePortShared = false;
    QElapsedTimer m_ownerLookupSecond;
    int m_ownerLookupsThisSecond = 0;
    QUdpSocket* m_unicast = nullptr;
    TUDPBroadcast* m_broadcaster = nullptr;
};
