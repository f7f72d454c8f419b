#pragma once

#include "discovery/UnitList.h"
#include "protocol/ControlMessageHandler.h"
#include "protocol/Ports.h"
#include "protocol/Wire.h"

#include <QObject>
#include <QString>

class QUdpSocket;
class TUDPBroadcast;

// Finding the units of the local network: one HelloRequest broadcast carrying this viewer's base port,
// and every Hello that answers it appended to the unit list in the order the answers arrive.
class Discovery : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The list was emptied or a unit was added.
    void unitsChanged();
    // A discovery that could not be sent, in the operator's words ("Failed to bind a local address",
    // "Error sending message " and the socket error, "Local Broadcast Base Port not set"): the window shows
    // it in a message box. The discovery then simply finds nothing.
    void failed(const QString& text);

public:
    explicit Discovery(QObject* parent = nullptr);
    ~Discovery() override;

    // Where this viewer hears the answers, and where units listen for the request.
    void setPorts(quint16 basePort, quint16 unitPort);
    quint16 basePort() const { return m_basePort; }

    const UnitList& units() const { return m_units; }

    // Empties the list and broadcasts the HelloRequest. Without a base port nothing is sent.
    void LocateUnitsOnSubnet();
    // One received Hello; anything else, or a Hello without its texts, is logged and dropped.
    void MyHelloHandler(const QString& senderAddress, const Wire::MessageView& message);

    // When false, the Hello answers come through the UDP message server's slot rather than a listener of
    // this class (the two must not share the port).
    void setOwnListener(bool own) { m_ownListener = own; }
    // The answers arrive at the base port, which a viewer's UDP message server owns: a second socket sharing
    // that port would take some of the datagrams meant for the server. This gives up the own listener and
    // returns the handler for the server's Hello slot.
    ControlTransport::MessageHandler shareServerListener();

private:
    void readAnswers(QUdpSocket& socket);

    TUDPBroadcast* m_broadcast = nullptr;
    UnitList m_units;
    quint16 m_basePort = 0;
    quint16 m_unitPort = Ports::DefaultUnitPort;
    bool m_ownListener = true;
};
