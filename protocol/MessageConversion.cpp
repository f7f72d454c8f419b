#include "protocol/MessageConversion.h"

#include "diagnostics/DebugLog.h"
#include "protocol/Wire.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Wire {

namespace {

// clang-format off
constexpr std::array<quint16, StandardLengthEntries> StandardLengths = {
    0,
    100, 56, 616, 32, 52, 24, 32, 28, 56, 28,        // 1-10
    28, 564, 156, 40, 28, 92, 28, 28, 80, 25,        // 11-20
    25, 25, 25, 25, 25, 25, 28, 36, 28, 112,         // 21-30
    140, 28, 56, 28, 96, 28, 104, 60, 60, 60,        // 31-40
    28, 28, 956, 952, 28, 324, 52, 28, 28, 28,       // 41-50
    28, 52, 54, 28, 28, 28, 28, 25, 25, 25,          // 51-60
    25, 25, 25, 25, 25, 632, 76, 36, 28, 136,        // 61-70
    32, 60, 28, 144, 144, 32, 28, 32, 28, 100,       // 71-80
    28, 32, 36, 112, 32, 56,                         // 81-86
};
// clang-format on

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
    switch (converter.type()) {
    case 2:
        converter.words(7, 8);
        if ((version & 0xFFFFu) > 1) {
            converter.wordAt(52);
            converter.wordAt(56);
        }
        return true;
    case 3:
        ConvertCameraBlock(converter);
        if ((version >> 16) >= 1) {
            converter.wordAt(504);
            converter.wordAt(508);
            converter.wordAt(512);
            ConvertAccessRights(converter, 564, 568);
            converter.wordAt(616);
        }
        return true;
    case 7:
        converter.words(7, 8);
        return true;
    case 66:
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

// The control body word lists. Returns false for a type without a list.
bool ConvertControlBody(InPlaceConverter& converter, Transport transport)
{
    switch (converter.type()) {
    case 10:
    case 22:
    case 32:
    case 34:
    case 36:
    case 38:
    case 41:
    case 45:
    case 73:
    case 77:
    case 79:
    case 81:
        converter.word(7);
        return true;
    case 12:
        ConvertCameraBlock(converter);
        converter.words(126, 130);
        converter.words(139, 141);
        return true;
    case 16:
        converter.words(7, 23);
        return true;
    case 24:
        converter.words(7, 8);
        converter.quad(9);
        converter.quad(11);
        return true;
    case 26:
        ConvertCameraBlock(converter);
        converter.quad(30);
        converter.word(32);
        return true;
    case 28:
        converter.words(7, 9);
        return true;
    case 30:
        converter.words(7, 8);
        converter.words(17, 28);
        return true;
    case 43:
        converter.words(7, 8);
        converter.words(10, 25);
        converter.words(154, 155);
        converter.words(216, 219);
        return true;
    case 52:
        converter.words(7, 9);
        converter.quad(10);
        converter.quad(12);
        return true;
    case 54:
        if (transport != Transport::Tcp)
            return false;
        converter.word(7);
        return true;
    case 75:
        converter.words(7, 12);
        return true;
    case 82:
        converter.words(7, 8);
        return true;
    case 84:
        converter.words(7, 10);
        converter.quad(11);
        return true;
    case 86:
        converter.words(7, 10);
        converter.quad(11);
        converter.quad(13);
        return true;
    case 19:
    case 21:
    case 55:
    case 57:
        return true;
    default:
        return false;
    }
}

} // namespace

quint16 StandardMessageLength(quint32 type)
{
    return type < StandardLengths.size() ? StandardLengths[type] : 0;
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
    if (!ConvertChannelNegotiation(converter) && converter.type() == 49)
        converter.word(7);
}

void ConvertDataMessageToHost(QByteArray& message)
{
    ConvertDataMessageToHost(SpanOf(message));
}

} // namespace Wire
