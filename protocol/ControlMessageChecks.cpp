#include "protocol/ControlMessageChecks.h"

#include "protocol/MessageType.h"

#include <algorithm>
#include <vector>

namespace ControlMessageChecks {
namespace {

struct TextField
{
    qsizetype offset;
    qsizetype width; // 0: the text runs to the end of the message
};

constexpr qsizetype StatusTitlesOffset = 56;
constexpr qsizetype StatusTitleWidth = 28;
constexpr quint32 StatusMaxCameras = 16;
constexpr quint32 StatusRelayVersion = 3;
constexpr quint32 EmailSenderVersion = 3;

// The text fields of the received control messages that carry text. Fields that a shorter (older)
// message does not reach are not checked; a field that is cut by the end of the message must still hold
// its NUL.
std::vector<TextField> TextFieldsOf(const Wire::MessageView& message)
{
    switch (MessageType(message.type())) {
    case MessageType::SystemStatus: {
        std::vector<TextField> fields;
        const quint32 cameras = std::min(message.u32(Wire::HeaderSize), StatusMaxCameras);
        for (quint32 i = 0; i < cameras; ++i)
            fields.push_back({StatusTitlesOffset + StatusTitleWidth * qsizetype(i), StatusTitleWidth});
        if (message.header().version >= StatusRelayVersion)
            fields.push_back({524, 32});
        return fields;
    }
    case MessageType::Hello:
        return {{28, 24}, {52, 32}};
    case MessageType::MCIReply:
        return {{28, 0}};
    case MessageType::EventReply:
        return {{56, 64}};
    case MessageType::UserInfoReply:
        return {{36, 32}};
    case MessageType::UpdateAccessRightsReply:
        return {{32, 32}};
    case MessageType::EmailReply: {
        std::vector<TextField> fields{{104, 512}, {624, 40}, {664, 40}, {704, 80}, {784, 40}, {824, 40}};
        if (message.header().version >= EmailSenderVersion)
            fields.push_back({880, 80});
        return fields;
    }
    case MessageType::ChangeSessionRequest:
        return {{28, 32}, {68, 16}, {84, 16}, {104, 32}, {136, 32}, {168, 32}, {200, 32}};
    case MessageType::PosLinesReply:
        return {{52, 64}};
    default:
        return {};
    }
}

} // namespace

QString FindMalformation(const Wire::MessageView& message)
{
    if (message.size() < Wire::HeaderSize)
        return QStringLiteral("Message shorter than its header");
    const qint64 announced = qint64(message.header().length) + 4;
    if (announced < Wire::HeaderSize)
        return QStringLiteral("Length shorter than the header");
    if (announced > message.size())
        return QStringLiteral("Message truncated");
    // Only the announced bytes belong to the message; anything behind them is not looked at.
    const QByteArrayView bytes = message.bytes().first(qsizetype(announced));
    for (const TextField& field : TextFieldsOf(message)) {
        if (field.offset >= bytes.size())
            continue;
        const qsizetype reach =
            field.width == 0 ? bytes.size() - field.offset : std::min(field.width, bytes.size() - field.offset);
        if (!bytes.sliced(field.offset, reach).contains('\0'))
            return QStringLiteral("Text without terminator at offset %1").arg(field.offset);
    }
    return {};
}

bool IsLocalControlSenderAllowed(const QHostAddress& sender)
{
    bool mapped = false;
    const quint32 ipv4 = sender.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(ipv4).isLoopback();
    return sender.isLoopback();
}

} // namespace ControlMessageChecks
