#pragma once

#include "protocol/ControlMessageHandler.h"
#include "protocol/MessageType.h"
#include "session/SessionUnitCheck.h"

#include <QString>
#include <map>

class TTCPControlClient;
class TUDPMessageServer;

// The one place where control replies are routed by message type. Both control transports deliver into it:
// a feature registers once for each reply type it owns, and the table fills that type's slot in the UDP
// message server and in the TCP control channel alike. Slots nobody registered for stay empty, so the
// transports still write their "Handler not defined" lines for them.
class ReplyTable
{
public:
    // Which senders a UDP reply is taken from. TCP replies come from the unit the channel was opened to.
    enum class Senders
    {
        Any,
        // Only the unit of the session: any host can send datagrams to the viewer's port, and a status or
        // a service check answer from another host must not change what the viewer believes.
        SessionUnit,
    };

    // `unit` tells the session's unit from other senders (for Senders::SessionUnit); it outlives the table.
    ReplyTable(TUDPMessageServer& udp, TTCPControlClient& tcp, const SessionUnitCheck& unit);

    // Registers the handler of a reply type; a second registration of the same type replaces the first.
    void add(MessageType type, ControlTransport::MessageHandler handler, Senders senders = Senders::Any);
    bool has(MessageType type) const { return m_handlers.count(type) != 0; }

    // Hands a reply to its handler as the transports do; false when no handler is registered.
    bool deliver(QObject* sender, int transport, const Wire::MessageView& message, const QString& address) const;

private:
    struct Entry
    {
        ControlTransport::MessageHandler handler;
        Senders senders = Senders::Any;
    };

    ControlTransport::MessageHandler forwarder(MessageType type) const;

    TUDPMessageServer& m_udp;
    TTCPControlClient& m_tcp;
    const SessionUnitCheck& m_unit;
    std::map<MessageType, Entry> m_handlers;
};
