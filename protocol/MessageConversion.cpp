#include "protocol/MessageConversion.h"

#include "diagnostics/DebugLog.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/Wire.h"

#include <algorithm>
#include <cstring>

namespace Wire {

namespace {

// Converts the words of one message in place. The header is converted wherever the bytes hold it; body
// words only up to the end that the message's length word announces (and never past the bytes given).
class InPlaceConverter
{
public:
    explicit InPlaceConverter(std::span<char> message) : m_message(message)
    {
        const qint64 announced = qint64(ReadBE32(bytes(), 4)) + 4;
        m_bodyLimit = qsizetype(std::min<qint64>(announced, qint64(message.size())));
        m_type = ReadBE32(bytes(), 24);
    }

    quint32 type() const { return m_type; }

    void header()
    {
        for (qsizetype offset = 0; offset < HeaderSize; offset += 4)
            swapWord(offset, qsizetype(m_message.size()));
    }

    // Words first to last inclusive, numbered from the magic word.
    void words(int first, int last)
    {
        for (int word = first; word <= last; ++word)
            swapWord(qsizetype(word) * 4, m_bodyLimit);
    }
    void word(int index) { words(index, index); }
    void wordAt(qsizetype offset) { swapWord(offset, m_bodyLimit); }

    // An 8-byte field starting at the given word, most significant byte first on the wire.
    void quad(int firstWord)
    {
        const qsizetype offset = qsizetype(firstWord) * 4;
        if (offset + 8 > m_bodyLimit)
            return;
        const quint64 value = ReadBE64(bytes(), offset);
        std::memcpy(m_message.data() + offset, &value, 8);
    }
    void quadAt(qsizetype offset) { quad(int(offset / 4)); }

    // A word already converted, read in host order (0 when the message does not reach it).
    quint32 hostWordAt(qsizetype offset) const { return ReadHost32(bytes(), offset); }

private:
    QByteArrayView bytes() const { return QByteArrayView(m_message.data(), qsizetype(m_message.size())); }

    void swapWord(qsizetype offset, qsizetype limit)
    {
        if (offset < 0 || offset + 4 > limit)
            return;
        const quint32 value = ReadBE32(bytes(), offset);
        std::memcpy(m_message.data() + offset, &value, 4);
    }

    std::span<char> m_message;
    qsizetype m_bodyLimit = 0;
    quint32 m_type = 0;
};

std::span<char> SpanOf(QByteArray& message)
{
    return std::span<char>(message.data(), size_t(message.size()));
}

// The access-right words that follow a count; a count above 12 is taken as 12 so that a corrupt count
// can never reach into the words behind the table.
void ConvertAccessRights(InPlaceConverter& converter, qsizetype countOffset, qsizetype firstRightOffset)
{
    converter.wordAt(countOffset);
    const quint32 count = std::min(converter.hostWordAt(countOffset), MaxAccessRights);
    for (quint32 i = 0; i < count; ++i)
        converter.wordAt(firstRightOffset + 4 * qsizetype(i));
}

void ConvertCameraBlock(InPlaceConverter& converter)
{
    converter.words(7, 11);
    converter.quad(12);
}

// Types 2, 3, 7 and 66, shared by the video and data channels. Returns false for any other type.
bool ConvertChannelNegotiation(InPlaceConverter& converter)
{
    const quint32 version = converter.hostWordAt(16);
    switch (MessageType(converter.type())) {
    case MessageType::ConnectReject:
        converter.words(7, 8);
        if ((version & 0xFFFFu) > 1) {
            converter.wordAt(52);
            converter.wordAt(56);
        }
        return true;
    case MessageType::ConnectReply:
        ConvertCameraBlock(converter);
        if ((version >> 16) >= 1) {
            converter.wordAt(504);
            converter.wordAt(508);
            converter.wordAt(512);
            ConvertAccessRights(converter, 564, 568);
            converter.wordAt(616);
        }
        return true;
    case MessageType::Nudge:
        converter.words(7, 8);
        return true;
    case MessageType::FeatureConnectReply:
        ConvertCameraBlock(converter);
        for (qsizetype offset : {504, 508, 512, 568, 572, 576, 580})
            converter.wordAt(offset);
        ConvertAccessRights(converter, 584, 588);
        converter.wordAt(564);
        return true;
    default:
        return false;
    }
}

// The control body words of the type's catalogue row. Returns false for a type the control conversion
// does not know (one that no control channel takes).
bool ConvertControlBody(InPlaceConverter& converter, Transport transport)
{
    const MessageCatalogue::Row* row = MessageCatalogue::Find(converter.type());
    if (!row || !(row->channels & MessageCatalogue::Control))
        return false;
    // ControlConnectReject belongs to the TCP control channel: UDP leaves it as it came.
    if (row->type == MessageType::ControlConnectReject && transport != Transport::Tcp)
        return false;
    for (const MessageCatalogue::WordRun& run : row->controlWords) {
        if (run.quad)
            converter.quad(run.first);
        else
            converter.words(run.first, run.last);
    }
    return true;
}

} // namespace

quint16 StandardMessageLength(quint32 type)
{
    return MessageCatalogue::StandardLength(type);
}

int ValidateMessage(QByteArrayView datagram, const LocalCommandHandler& localCommand)
{
    if (!IsKnownType(ReadBE32(datagram, 24)))
        return TypeOutOfRange;
    const quint32 magic = ReadBE32(datagram, 0);
    if (magic == MessageMagic)
        return ValidMessage;
    if (magic != InternalMagic)
        return BadMagic;
    if (localCommand)
        localCommand(datagram);
    return LocalControlDatagram;
}

void ConvertMessageToIntelByteFormat(std::span<char> message, Transport transport)
{
    InPlaceConverter converter(message);
    if (!IsKnownType(converter.type()))
        return;
    converter.header();
    if (!ConvertControlBody(converter, transport) && transport == Transport::Udp)
        WriteDebugLine(
            Diagnostics::Messages,
            QStringLiteral("TUDPMessageServer::ConvertMessageToIntelByteFormat : Unrecognised message type"));
}

void ConvertMessageToIntelByteFormat(QByteArray& message, Transport transport)
{
    ConvertMessageToIntelByteFormat(SpanOf(message), transport);
}

void ConvertVideoMessageToHost(std::span<char> message)
{
    InPlaceConverter converter(message);
    if (!IsKnownType(converter.type()))
        return;
    converter.header();
    ConvertChannelNegotiation(converter);
}

void ConvertVideoMessageToHost(QByteArray& message)
{
    ConvertVideoMessageToHost(SpanOf(message));
}

void ConvertDataMessageToHost(std::span<char> message)
{
    InPlaceConverter converter(message);
    if (!IsKnownType(converter.type()))
        return;
    converter.header();
    if (!ConvertChannelNegotiation(converter) && converter.type() == TypeNumber(MessageType::NoData))
        converter.word(7);
}

void ConvertDataMessageToHost(QByteArray& message)
{
    ConvertDataMessageToHost(SpanOf(message));
}

} // namespace Wire
