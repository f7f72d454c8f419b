#pragma once

#include "unit/ControlHandler.h"
#include "unit/ControlRequest.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

class QUdpSocket;
class SessionRegistry;
struct UnitContext;

// The unit's side of the control transports (UDP datagrams and TCP control channels): checks every
// request (version, length, type, channel id, rights) and answers a malformed one with MsgFail, hands
// the rest to the handler registered for its type, routes replies back on the transport the request
// came by, and sends SystemStatus on request, periodically and whenever the unit's state changes.
// Further services (events, POS text, administration, telemetry) register their request types here.
class ControlService : public QObject
{
    Q_OBJECT

public:
    using Rule = ControlRule;

    // MsgFail codes.
    enum FailCode : quint32
    {
        IncorrectVersion = 0,
        InvalidType = 1,
        InvalidCheck = 2,
        OutOfSequence = 3,
        InvalidLength = 4,
        InvalidChannel = 5,
        Unknown = 6,
    };

    ControlService(UnitContext& unit, SessionRegistry& sessions, QUdpSocket* udp, QObject* parent = nullptr);

    // The handler answers requests of this type that pass the rule; it must outlive the control service's
    // use of it (the unit's services live as long as the unit's server).
    void registerHandler(quint32 type, Rule rule, ControlHandler* handler);

    // A datagram received on the unit's UDP socket (or its discovery socket).
    void handleDatagram(QByteArrayView datagram, const QHostAddress& from, quint16 port, const QString& channelName);
    // A message received on an accepted TCP control channel.
    void handleTcp(quint32 type, const Wire::MessageView& message, ControlChannel* channel);

    void reply(const ControlRequest& request, const QByteArray& message);
    void fail(const ControlRequest& request, quint32 code);
    // Unsolicited status to every logged-in viewer, on its TCP control channel when it has one.
    void broadcastStatus();
    // A message built for each logged-in viewer (holding `right` when one is given), on its TCP control
    // channel when it has one.
    void sendToViewers(const std::function<QByteArray(quint32 channelId)>& build, int right = -1);
    QByteArray buildStatus(quint32 channelId) const;
    // Sends a datagram from the unit's address (traced); nothing under --no-udp or when silent.
    void sendDatagram(const QByteArray& message, const QHostAddress& to, quint16 port, const QString& channelName);

private:
    void dispatch(ControlRequest& request);
    void registerBasics();
    void handleImageControl(const ControlRequest& request);
    void handleMci(const ControlRequest& request);
    void handleRelay(const ControlRequest& request);
    void handleHello(const ControlRequest& request);
    void handleStatusRequest(const ControlRequest& request);
    void handleChannelClose(const ControlRequest& request);
    void handleAbortData(const ControlRequest& request);
    void handleServiceCheck(const ControlRequest& request);

    UnitContext& m_unit;
    SessionRegistry& m_sessions;
    QUdpSocket* m_udp = nullptr;
    struct Entry
    {
        Rule rule;
        ControlHandler* handler = nullptr;
    };
    QHash<quint32, Entry> m_handlers;
    ControlTable<ControlService> m_basics{*this, *this};
    QTimer m_statusTimer;
    QTimer m_changeTimer;
};

template <typename Service>
void ControlTable<Service>::add(quint32 type, ControlRule rule, Method method)
{
    m_methods.insert(type, method);
    m_control.registerHandler(type, rule, this);
}
