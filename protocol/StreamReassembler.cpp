#include "protocol/StreamReassembler.h"

#include "diagnostics/DebugLog.h"

#include <QScopeGuard>
#include <cstring>

Wire::ByteOrder StreamReceiver::convertMessage(std::span<char>)
{
    return Wire::ByteOrder::Wire;
}

void StreamReceiver::passedOver(quint32) {}

StreamReassembler::StreamReassembler(Config config, StreamReceiver& receiver)
    : m_config(std::move(config)), m_receiver(receiver),
      m_buffer(std::make_unique_for_overwrite<char[]>(std::size_t(BufferSize)))
{
    for (quint32 type : m_config.acceptedTypes)
        if (type < m_accepted.size())
            m_accepted.set(type);
}

StreamReassembler::~StreamReassembler() = default;

std::span<char> StreamReassembler::writeSpace()
{
    return std::span<char>(m_buffer.get() + m_write, std::size_t(BufferSize - m_write));
}

void StreamReassembler::commit(qsizetype count)
{
    if (count <= 0)
        return;
    m_write += std::min(count, BufferSize - m_write);
    process();
}

qsizetype StreamReassembler::feed(QByteArrayView bytes)
{
    qsizetype taken = 0;
    const quint64 generation = m_generation;
    while (taken < bytes.size()) {
        const qsizetype count = std::min(bytes.size() - taken, BufferSize - m_write);
        if (count <= 0)
            break; // only inside a pass: the running pass makes room
        std::memcpy(m_buffer.get() + m_write, bytes.data() + taken, std::size_t(count));
        taken += count;
        m_write += count;
        if (m_processing)
            break;
        process();
        if (generation != m_generation)
            break;
    }
    return taken;
}

void StreamReassembler::clear()
{
    m_write = 0;
    m_scan = 0;
    m_consumed = 0;
    ++m_generation;
}

void StreamReassembler::holdPartial()
{
    if (m_scan > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_scan, std::size_t(m_write - m_scan));
        m_write -= m_scan;
        m_scan = 0;
    }
    m_consumed = 0;
}

void StreamReassembler::dropConsumed()
{
    if (m_consumed == 0)
        return;
    std::memmove(m_buffer.get(), m_buffer.get() + m_consumed, std::size_t(m_write - m_consumed));
    m_write -= m_consumed;
    m_scan -= m_consumed;
    m_consumed = 0;
}

void StreamReassembler::skipBadLength(quint32 type, quint32 length)
{
    // A length that cannot hold the header, or that could never fit the buffer, would stall the channel
    // until an overrun threw away everything behind it; such a magic is treated as a chance match.
    WriteDebugLine(Diagnostics::General, QStringLiteral("%1: Message type %2 with impossible length %3 skipped")
                                             .arg(m_config.logPrefix)
                                             .arg(type)
                                             .arg(length));
    ++m_scan;
}

void StreamReassembler::process()
{
    // A handler that receives bytes (a nested event loop) only appends behind the held bytes; the pass
    // that is already running sees them because it re-reads the positions after every call.
    if (m_processing)
        return;
    m_processing = true;
    const auto endOfPass = qScopeGuard([this] { m_processing = false; });
    bool waitingForMessage = false;
    while (m_scan < m_write) {
        const qsizetype available = m_write - m_scan;
        if (available < 4)
            break; // the start of a magic word may be on its way
        const QByteArrayView from = held().sliced(m_scan);
        if (Wire::ReadBE32(from, 0) != Wire::MessageMagic) {
            // Only a 0xFA byte can start the magic word; jump to the next one.
            const void* next = std::memchr(from.data() + 1, 0xFA, std::size_t(available - 1));
            m_scan = next ? qsizetype(static_cast<const char*>(next) - m_buffer.get()) : m_write;
            continue;
        }
        if (available < Wire::HeaderSize) {
            holdPartial();
            waitingForMessage = true;
            break;
        }
        const quint32 type = Wire::ReadBE32(from, 24);
        if (!accepts(type)) {
            const quint64 generation = m_generation;
            m_receiver.passedOver(type);
            if (generation != m_generation)
                continue; // cleared: whatever is held now is a new connection's
            ++m_scan;
            continue;
        }
        if (m_config.dataLengthRule && type == DataMessageType && available < DataMessageTrustedSize) {
            holdPartial();
            waitingForMessage = true;
            break;
        }
        const quint32 length = Wire::ReadBE32(from, 4);
        const qint64 total = qint64(length) + 4;
        if (total < Wire::HeaderSize || total > BufferSize) {
            skipBadLength(type, length);
            continue;
        }
        if (available < total) {
            holdPartial();
            waitingForMessage = true;
            break;
        }

        const std::span<char> message(m_buffer.get() + m_scan, std::size_t(total));
        const Wire::ByteOrder order = m_receiver.convertMessage(message);
        const quint64 generation = m_generation;
        m_receiver.handleMessage(type, Wire::MessageView(QByteArrayView(message.data(), total), order));
        if (generation != m_generation)
            continue; // the handler started a new connection; the rest belonged to the old one
        // Handled messages are dropped in one move at the end of the pass rather than one move each.
        m_scan += qsizetype(total);
        m_consumed = m_scan;
    }
    // Brings the write position back to the start when everything was consumed, so that a steady stream
    // of whole messages never creeps towards the overrun line.
    dropConsumed();
    // A message held at the start always fits and completes when its last byte arrives; only bytes that
    // can never form a message are dropped here.
    if (!waitingForMessage && m_write >= OverrunThreshold) {
        WriteDebugLine(Diagnostics::General, m_config.overrunLine);
        m_write = 0;
        m_scan = 0;
    }
}
