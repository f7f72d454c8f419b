/*
 * Keeps one handler per reply type and installs a forwarder for it in each transport's slot table;
 * the forwarder looks the handler up again on every call and applies the UDP sender check, and
 * deliver() runs the same forwarder.
 */
#include "session/ReplyTable.h"

#include "diagnostics/DebugLog.h"
#include "protocol/MessageConversion.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"

ReplyTable::ReplyTable(TUDPMessageServer& udp, TTCPControlClient& tcp, const SessionUnitCheck& unit)
    : m_udp(udp), m_tcp(tcp), m_unit(unit)
{}

void ReplyTable::add(MessageType type, ControlTransport::MessageHandler handler, Senders senders)
{
    m_handlers[type] = Entry{std::move(handler), senders};
    const quint32 number = TypeNumber(type);
    // A type without a UDP slot (negative) or with a TCP slot below FirstMessageSlot leaves that
    // transport's table untouched.
    if (const int slot = TUDPMessageServer::SlotForType(number); slot >= 0)
        m_udp.Handlers[std::size_t(slot)] = forwarder(type);
    if (const int slot = TTCPControlClient::SlotForType(number); slot >= TTCPControlClient::FirstMessageSlot)
        m_tcp.Handlers[std::size_t(slot)] = forwarder(type);
}

ControlTransport::MessageHandler ReplyTable::forwarder(MessageType type) const
{
    // The forwarder holds `this`, so the table must outlive every call the transports make through
    // their slots.
    return [this, type](QObject* sender, int transport, const Wire::MessageView& message, const QString& address) {
        const auto entry = m_handlers.find(type);
        if (entry == m_handlers.end())
            return;
        // The sender check applies to UDP alone; TCP replies pass straight through.
        if (transport == ControlTransport::Udp && entry->second.senders == Senders::SessionUnit &&
            !m_unit.isSessionUnit(address)) {
            WriteDebugLine(Diagnostics::BoundsCheck,
                           QStringLiteral("UDP : message type %1 from %2 ignored - not the unit of this session")
                               .arg(TypeNumber(type))
                               .arg(address));
            return;
        }
        entry->second.handler(sender, transport, message, address);
    };
}

bool ReplyTable::deliver(QObject* sender, int transport, const Wire::MessageView& message, const QString& address) const
{
    const auto entry = m_handlers.find(MessageType(message.type()));
    if (entry == m_handlers.end())
        return false;
    forwarder(entry->first)(sender, transport, message, address);
    return true;
}
