#pragma once

#include "protocol/ControlMessageHandler.h"
#include "protocol/ControlRequestSender.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/StreamReassembler.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QTcpSocket;

namespace Diagnostics {
class DebugLog;
}

// The control record of the TCP control channel.
struct TCPCONTROL_CONTROL
{
    Diagnostics::DebugLog* debugLog = nullptr;
    QObject* owner = nullptr;
    qint16 state = 0; // 0 idle, 1 connecting, 2 connected
    QString hostAddress = QStringLiteral("0.0.0.0");
    quint32 port = 0;
    quint32 channelId = 0; // from the last ControlConnectReject or ControlConnectReply
    QByteArray userName;
    QString statusText;
};

// Carries control messages inside a TCP connection to the unit where UDP does not get through: the
// connect handshake, the reassembly of the byte stream into messages, and the same dispatch to the
// owner's handlers as the UDP server (with transport 1).
class TTCPControlClient : public QObject, public ControlRequestSender, private StreamReceiver
{
    Q_OBJECT

public:
    static constexpr int SlotCount = MessageCatalogue::SlotCount(&MessageCatalogue::Row::tcpSlot);
    static constexpr int FirstMessageSlot = 5;
    static constexpr int ReservedSlot = 22;
    // Message type of each slot (the handshake answers, then from FirstMessageSlot on), from the message
    // catalogue; 0 for a slot no type uses.
    static constexpr std::array<quint32, SlotCount> SlotTypes =
        MessageCatalogue::SlotTypes<SlotCount>(&MessageCatalogue::Row::tcpSlot);
    static constexpr qint16 StateIdle = 0;
    static constexpr qint16 StateConnecting = 1;
    static constexpr qint16 StateConnected = 2;

    using ErrorHandler = std::function<void(TTCPControlClient& sender, const QString& errorText)>;
    using DebugHandler = std::function<void(int level, const QString& text)>;
    using MessageReceivedHandler = std::function<void(TTCPControlClient& sender)>;

    explicit TTCPControlClient(QObject* owner, ControlTransport::MessageBoxHook messageBox = {});
    ~TTCPControlClient() override;

    // The slot that receives a message type (0 and 1 for the handshake answers, 5 to 31 for control
    // messages), or -1.
    static int SlotForType(quint32 type);

    TCPCONTROL_CONTROL& Control() { return m_control; }
    const TCPCONTROL_CONTROL& Control() const { return m_control; }

    // Opens the connection to the host address and port of the control record.
    void Connect();
    void CloseSocket();
    // Sends ControlConnectRequest with the control record's user name.
    void NegotiateConnection();
    void ReadAndProcessMessage();
    // Sends length + 4 bytes of a message in wire order; the address is the unit's and only traced.
    void SendUDPMessageViaTCPControl(const QString& address, const QByteArray& message);

    bool HasSocket() const { return m_socket != nullptr; }

    // Slot 0: ControlConnectReject; slot 1: ControlConnectReply.
    ControlTransport::MessageHandler OnTCPControlConnectReject;
    ControlTransport::MessageHandler OnTCPControlConnectReply;
    // Slot 2: never raised by this class.
    MessageReceivedHandler OnTCPControlMessageReceived;
    // Slot 3: a socket error, with its text.
    ErrorHandler OnTCPControlError;
    // Slot 4: a debug text; never raised by this class.
    DebugHandler OnClassDebug;
    // Slots 5 to 31 (slot 22 reserved); entries 0 to 4 are not used.
    std::array<ControlTransport::MessageHandler, SlotCount> Handlers;

protected:
    void SendControlMessage(const QString& address, const QByteArray& message) override;
    void TraceEventFilterRequest() override;

private:
    void SocketStateChanged(QAbstractSocket::SocketState state);
    void SocketConnected();
    void SocketDisconnected();
    void SocketBytesWritten();
    void SocketError(QAbstractSocket::SocketError error);
    Wire::ByteOrder convertMessage(std::span<char> message) override;
    void handleMessage(quint32 type, const Wire::MessageView& message) override;
    void RaiseMessageSlot(int slot, const Wire::MessageView& message);

    TCPCONTROL_CONTROL m_control;
    ControlTransport::MessageBoxHook m_messageBox;
    std::unique_ptr<StreamReassembler> m_reassembler;
    QTcpSocket* m_socket = nullptr;
};
