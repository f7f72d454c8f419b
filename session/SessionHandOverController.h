#pragma once

#include "protocol/Wire.h"
#include "session/SessionRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

class ConnectionLifecycle;
class InstanceRegistry;
class SessionView;
class StartModes;

// Handing a started session to a viewer that already runs, and taking one over from another viewer.
// Sending goes through its own socket (UDPInternal) to 127.0.0.1 at the target's base port; receiving
// is the UDP message server's ChangeSessionRequest slot (MyChangeSessionRequestHandler).
class SessionHandOverController : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // After offerHandOver handed the session over: the running viewer has read the request (or did not
    // within a few seconds), so this viewer may end. The sending socket is kept until then, because the
    // running viewer obeys a request only while the kernel still lists its sender as a socket of this user.
    void handedOver();

public:
    SessionHandOverController(SessionView& view, InstanceRegistry& registry, StartModes& startModes,
                              ConnectionLifecycle& lifecycle, QObject* parent = nullptr);

    // Offers the request to a running viewer (asking when the request does not say). True when it was
    // handed over: this viewer then ends. False: the session starts here.
    bool offerHandOver(const SessionRequest& request);

    // Sends the request as a ChangeSessionRequest to 127.0.0.1:port; false when the datagram was not sent.
    bool SendChangeSessionRequest(quint16 port, const SessionRequest& request);

    // A ChangeSessionRequest from `senderAddress`: taken only from this machine.
    void MyChangeSessionRequestHandler(const QString& senderAddress, const Wire::MessageView& message,
                                       bool viaTcp = false);

private:
    void checkDelivery();

    SessionView& m_view;
    InstanceRegistry& m_registry;
    StartModes& m_startModes;
    ConnectionLifecycle& m_lifecycle;
    QUdpSocket m_udpInternal;
    QTimer m_deliveryPoll;
    QElapsedTimer m_deliveryClock;
    quint16 m_deliveryPort = 0;
};
