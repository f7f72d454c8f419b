#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// Byte order and the message envelope shared by every channel. Wire structs are bytes: fields are read
// and written at their offsets, never by casting a buffer to a struct, and every read is bounded by the
// message it reads from.
namespace Wire {

inline constexpr quint32 MessageMagic = 0xFACED0FF;
inline constexpr quint32 InternalMagic = 0x00004444;
inline constexpr int HeaderSize = 28;
inline constexpr int FirstMessageType = 1;
inline constexpr int LastMessageType = 86;

quint16 Swap16(quint16 value);
quint32 Swap32(quint32 value);
// The two 32-bit words of an 8-byte field as they lie in memory (first = lower address).
quint64 Swap64(quint32 firstWord, quint32 secondWord);

inline bool IsKnownType(quint32 type)
{
    return type >= FirstMessageType && type <= LastMessageType;
}

// Big-endian and host-order field access over byte spans. Reads beyond the end of the span give 0;
// writes beyond the end are ignored, so a short or truncated message can never be read or written past.
quint16 ReadBE16(QByteArrayView bytes, qsizetype offset);
quint32 ReadBE32(QByteArrayView bytes, qsizetype offset);
quint64 ReadBE64(QByteArrayView bytes, qsizetype offset);
quint32 ReadHost32(QByteArrayView bytes, qsizetype offset);
quint64 ReadHost64(QByteArrayView bytes, qsizetype offset);
void WriteBE16(QByteArray& bytes, qsizetype offset, quint16 value);
void WriteBE32(QByteArray& bytes, qsizetype offset, quint32 value);
void WriteBE64(QByteArray& bytes, qsizetype offset, quint64 value);
void WriteHost32(QByteArray& bytes, qsizetype offset, quint32 value);
void WriteHost64(QByteArray& bytes, qsizetype offset, quint64 value);

// A NUL-terminated text field of a fixed width: the text up to its NUL, or the whole field when the
// field holds no NUL (a field is never read past its width or past the message).
QByteArray ReadText(QByteArrayView bytes, qsizetype offset, qsizetype width);
// Copies text into a field, cut to width - 1 bytes so that the terminating NUL always fits; the rest of
// the field is zeroed.
void WriteText(QByteArray& bytes, qsizetype offset, qsizetype width, QByteArrayView text);

// The seven words that open every message.
struct MessageHeader
{
    quint32 magic = MessageMagic;
    quint32 length = 0; // total size minus 4
    quint32 channelId = 0;
    quint32 sequence = 0;
    quint32 version = 1;
    quint32 check = 0;
    quint32 type = 0;

    qsizetype totalSize() const { return qsizetype(length) + 4; }
};

enum class ByteOrder
{
    Wire, // big-endian, as on the network
    Host, // after ConvertMessageToIntelByteFormat (or a channel's own conversion)
};

MessageHeader ReadHeader(QByteArrayView bytes, ByteOrder order);

// Read-only view of one message in either byte order. Integer reads follow the view's order; text reads
// are the same in both. Every read is bounded by the bytes the view holds.
class MessageView
{
public:
    MessageView() = default;
    MessageView(QByteArrayView bytes, ByteOrder order) : m_bytes(bytes), m_order(order) {}

    MessageHeader header() const { return ReadHeader(m_bytes, m_order); }
    quint32 type() const { return header().type; }
    quint32 u32(qsizetype offset) const;
    qint32 i32(qsizetype offset) const { return qint32(u32(offset)); }
    quint64 u64(qsizetype offset) const;
    quint8 u8(qsizetype offset) const;
    QByteArray text(qsizetype offset, qsizetype width) const { return ReadText(m_bytes, offset, width); }
    bool contains(qsizetype offset, qsizetype width) const { return offset >= 0 && offset + width <= m_bytes.size(); }
    qsizetype size() const { return m_bytes.size(); }
    QByteArrayView bytes() const { return m_bytes; }
    ByteOrder order() const { return m_order; }

private:
    QByteArrayView m_bytes;
    ByteOrder m_order = ByteOrder::Wire;
};

// Builds one message in wire order: a zero-filled buffer of length + 4 bytes with the header written.
class MessageWriter
{
public:
    MessageWriter(quint32 type, quint32 length, quint32 channelId, quint32 version = 1);

    MessageWriter& u32(qsizetype offset, quint32 value);
    MessageWriter& i32(qsizetype offset, qint32 value) { return u32(offset, quint32(value)); }
    MessageWriter& u64(qsizetype offset, quint64 value);
    MessageWriter& u8(qsizetype offset, quint8 value);
    MessageWriter& text(qsizetype offset, qsizetype width, QByteArrayView value);
    // Host-order integers, for the one message whose body is not converted (session hand-over).
    MessageWriter& host32(qsizetype offset, quint32 value);

    const QByteArray& bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

} // namespace Wire
