#pragma once

#include "protocol/MessageCatalogue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <span>

// Table of standard lengths, validation of received datagrams and the in-place conversion of received
// messages from wire to host order. Every conversion touches only the header and the body words that
// its type lists; text and reserved bytes stay as they are. A conversion never reaches past the
// message: it stops at the end of the bytes given and at the end that the message's own length word
// announces, whichever comes first, so a short or lying message is converted only as far as it reaches.
namespace Wire {

// The control transport a message travelled on; the numbers are those handed to reply handlers.
enum class Transport : int
{
    Tcp = 1,
    Udp = 2,
};

// Entries of the standard length table (type 0 included), from the message catalogue.
inline constexpr int StandardLengthEntries = int(MessageCatalogue::LastType) + 1;
// Placeholder held for the types whose length is variable or fixed by the sender.
inline constexpr quint16 PlaceholderLength = MessageCatalogue::Placeholder;
// The most access-right words a connect reply may carry.
inline constexpr quint32 MaxAccessRights = 12;
inline constexpr quint32 MaxCameras = 16;

// The `length` word of a message of the given type; 0 for a type outside the table.
quint16 StandardMessageLength(quint32 type);

// Results of ValidateMessage.
enum ValidationResult : int
{
    ValidMessage = 0,
    TypeOutOfRange = 1,
    BadMagic = 2,
    LocalControlDatagram = 3,
};

// Carries out a local control datagram (its command is word 6, big-endian, its text argument at 28).
using LocalCommandHandler = std::function<void(QByteArrayView datagram)>;

// Checks a raw received datagram. A local control datagram is handed to the handler at once (when one
// is given) and yields LocalControlDatagram; it is never dispatched as a unit message.
int ValidateMessage(QByteArrayView datagram, const LocalCommandHandler& localCommand);

// Control messages (UDP server and TCP control channel). The UDP flavour logs types it has no word list
// for; the TCP flavour passes them silently. Type 54 has its word converted on TCP only.
void ConvertMessageToIntelByteFormat(std::span<char> message, Transport transport);
void ConvertMessageToIntelByteFormat(QByteArray& message, Transport transport);

// The video channel's own conversion: the header of every type 1 to 86 and the body words of types 2,
// 3, 7 and 66, the optional ones according to the message's version.
void ConvertVideoMessageToHost(std::span<char> message);
void ConvertVideoMessageToHost(QByteArray& message);

// The data channel's conversion: as the video channel's for 2, 3, 7 and 66, plus NoData's end status;
// Data messages have only their header converted.
void ConvertDataMessageToHost(std::span<char> message);
void ConvertDataMessageToHost(QByteArray& message);

} // namespace Wire
