/*
 * Provides byte swapping and bounded field access for the message envelope. Every Read and Write
 * helper first checks with Fits that the field lies inside the span: a read out of range gives 0
 * and a write out of range is dropped. ReadHeader reads the seven header words in either byte
 * order, and MessageView reads body fields through the same helpers in its own order.
 * MessageWriter allocates a zero-filled buffer of length + 4 bytes and writes the header
 * big-endian. Its chained setters then place body fields big-endian, except host32.
 */
#include "protocol/Wire.h"

#include <cstring>

namespace Wire {

quint16 Swap16(quint16 value)
{
    // For example, 0x1234 gives 0x3412.
    return quint16((value >> 8) | (value << 8));
}

quint32 Swap32(quint32 value)
{
    // For example, 0x11223344 gives 0x44332211.
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
           ((value & 0xFF000000u) >> 24);
}

quint64 Swap64(quint32 firstWord, quint32 secondWord)
{
    // Each word is swapped on its own, and the first word becomes the high half of the result.
    return (quint64(Swap32(firstWord)) << 32) | quint64(Swap32(secondWord));
}

namespace {

bool Fits(QByteArrayView bytes, qsizetype offset, qsizetype width)
{
    // Written as offset <= size - width so that a huge offset cannot overflow offset + width. For
    // example, with size 10 and width 4, offsets 0 to 6 fit.
    return offset >= 0 && width >= 0 && offset <= bytes.size() - width;
}

const uchar* At(QByteArrayView bytes, qsizetype offset)
{
    // Only called after Fits has passed.
    return reinterpret_cast<const uchar*>(bytes.data()) + offset;
}

} // namespace

quint16 ReadBE16(QByteArrayView bytes, qsizetype offset)
{
    if (!Fits(bytes, offset, 2))
        return 0;
    const uchar* p = At(bytes, offset);
    return quint16((p[0] << 8) | p[1]);
}

quint32 ReadBE32(QByteArrayView bytes, qsizetype offset)
{
    if (!Fits(bytes, offset, 4))
        return 0;
    const uchar* p = At(bytes, offset);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint64 ReadBE64(QByteArrayView bytes, qsizetype offset)
{
    if (!Fits(bytes, offset, 8))
        return 0;
    // The eight bytes are checked as a whole, so a span holding only the first four bytes gives 0
    // rather than a half-read value.
    return (quint64(ReadBE32(bytes, offset)) << 32) | ReadBE32(bytes, offset + 4);
}

quint32 ReadHost32(QByteArrayView bytes, qsizetype offset)
{
    // Starts at zero so that a field that does not fit reads as 0.
    quint32 value = 0;
    if (Fits(bytes, offset, 4))
        std::memcpy(&value, At(bytes, offset), 4);
    return value;
}

quint64 ReadHost64(QByteArrayView bytes, qsizetype offset)
{
    quint64 value = 0;
    if (Fits(bytes, offset, 8))
        std::memcpy(&value, At(bytes, offset), 8);
    return value;
}

void WriteBE16(QByteArray& bytes, qsizetype offset, quint16 value)
{
    if (!Fits(bytes, offset, 2))
        return;
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value);
}

void WriteBE32(QByteArray& bytes, qsizetype offset, quint32 value)
{
    if (!Fits(bytes, offset, 4))
        return;
    // Byte i takes bits 24 - 8i, so the most significant byte comes first.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(value >> (24 - 8 * i));
}

void WriteBE64(QByteArray& bytes, qsizetype offset, quint64 value)
{
    // Each half is bounds-checked separately by WriteBE32.
    WriteBE32(bytes, offset, quint32(value >> 32));
    WriteBE32(bytes, offset + 4, quint32(value));
}

void WriteHost32(QByteArray& bytes, qsizetype offset, quint32 value)
{
    if (Fits(bytes, offset, 4))
        std::memcpy(bytes.data() + offset, &value, 4);
}

void WriteHost64(QByteArray& bytes, qsizetype offset, quint64 value)
{
    if (Fits(bytes, offset, 8))
        std::memcpy(bytes.data() + offset, &value, 8);
}

QByteArray ReadText(QByteArrayView bytes, qsizetype offset, qsizetype width)
{
    // An offset at or past the end, or a width of zero or less, gives an empty result. A field
    // running past the end is cut to the bytes that remain.
    if (offset < 0 || width <= 0 || offset >= bytes.size())
        return {};
    const QByteArrayView field = bytes.sliced(offset, qMin(width, bytes.size() - offset));
    const qsizetype nul = field.indexOf('\0');
    return (nul < 0 ? field : field.first(nul)).toByteArray();
}

void WriteText(QByteArray& bytes, qsizetype offset, qsizetype width, QByteArrayView text)
{
    if (width <= 0 || !Fits(bytes, offset, width))
        return;
    // Leaves room for the terminator. For example, with width 8, "abcdefghij" copies 7 bytes and
    // byte 7 becomes NUL.
    const qsizetype copied = qMin(text.size(), width - 1);
    if (copied > 0) // an empty view may hold no pointer at all
        std::memcpy(bytes.data() + offset, text.data(), size_t(copied));
    // Zeroes the terminator and the rest of the field, so no earlier contents remain after a
    // shorter text.
    std::memset(bytes.data() + offset + copied, 0, size_t(width - copied));
}

MessageHeader ReadHeader(QByteArrayView bytes, ByteOrder order)
{
    const auto word = [&](int index) {
        // Word i of the header lies at byte 4i, so words 0 to 6 cover the 28 header bytes.
        return order == ByteOrder::Wire ? ReadBE32(bytes, 4 * index) : ReadHost32(bytes, 4 * index);
    };
    MessageHeader header;
    header.magic = word(0);
    header.length = word(1);
    header.channelId = word(2);
    header.sequence = word(3);
    header.version = word(4);
    header.check = word(5);
    header.type = word(6);
    return header;
}

quint32 MessageView::u32(qsizetype offset) const
{
    return m_order == ByteOrder::Wire ? ReadBE32(m_bytes, offset) : ReadHost32(m_bytes, offset);
}

quint64 MessageView::u64(qsizetype offset) const
{
    return m_order == ByteOrder::Wire ? ReadBE64(m_bytes, offset) : ReadHost64(m_bytes, offset);
}

quint8 MessageView::u8(qsizetype offset) const
{
    // A single byte reads the same in both orders.
    return contains(offset, 1) ? quint8(m_bytes[offset]) : 0;
}

MessageWriter::MessageWriter(quint32 type, quint32 length, quint32 channelId, quint32 version)
    : m_bytes(qsizetype(length) + 4, '\0')
{
    WriteBE32(m_bytes, 0, MessageMagic);
    WriteBE32(m_bytes, 4, length);
    WriteBE32(m_bytes, 8, channelId);
    // Sequence and check start at zero.
    WriteBE32(m_bytes, 12, 0);
    WriteBE32(m_bytes, 16, version);
    WriteBE32(m_bytes, 20, 0);
    WriteBE32(m_bytes, 24, type);
}

MessageWriter& MessageWriter::u32(qsizetype offset, quint32 value)
{
    WriteBE32(m_bytes, offset, value);
    return *this;
}

MessageWriter& MessageWriter::u64(qsizetype offset, quint64 value)
{
    WriteBE64(m_bytes, offset, value);
    return *this;
}

MessageWriter& MessageWriter::u8(qsizetype offset, quint8 value)
{
    // An offset outside the buffer is ignored, as with the other setters.
    if (offset >= 0 && offset < m_bytes.size())
        m_bytes[offset] = char(value);
    return *this;
}

MessageWriter& MessageWriter::text(qsizetype offset, qsizetype width, QByteArrayView value)
{
    WriteText(m_bytes, offset, width, value);
    return *this;
}

MessageWriter& MessageWriter::host32(qsizetype offset, quint32 value)
{
    WriteHost32(m_bytes, offset, value);
    return *this;
}

} // namespace Wire
