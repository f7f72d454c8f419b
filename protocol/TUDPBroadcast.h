#pragma once

#include "protocol/ControlMessageHandler.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <functional>

class QUdpSocket;

// The discovery broadcaster: listens on the local broadcast port, where the units' answers to a
// discovery arrive, and sends one datagram at a time to the broadcast address. The broadcast address
// comes from VIDORA_BROADCAST_ADDRESS (255.255.255.255 when it is not set) so that tests and demos can
// keep discovery on the loopback network.
class TUDPBroadcast : public QObject
{
    Q_OBJECT

public:
    // A datagram heard on the listening socket: its bytes are read by the receiver.
    using DataHandler = std::function<void(QUdpSocket& socket)>;

    explicit TUDPBroadcast(QObject* parent = nullptr);
    ~TUDPBroadcast() override;

    // Listens on the wildcard address at the port (shared only with sockets of the same user); 0 stops
    // listening. Returns whether the socket is bound.
    bool Listen(quint16 port);
    quint16 ListeningPort() const;

    // Sends the bytes once to the broadcast address at the destination port from a socket bound to the
    // given local port (0: any). Failures are shown through the message-box hook.
    void BroadcastSend(QByteArrayView message, quint16 localPort, quint16 destinationPort);

    static QHostAddress BroadcastAddress();

    DataHandler OnDataReceived;
    ControlTransport::MessageBoxHook OnMessageBox;

private:
    void ShowMessage(const QString& text);
    void DataAvailable();

    QUdpSocket* m_listener = nullptr;
};
