#pragma once

#include "protocol/MessageType.h"

#include <QString>

// What a unit's TCP connection is for, told by its first message.
namespace ChannelKind {

// The messages that open or feed a video channel; a connection that starts with anything else is taken
// for a TCP control channel.
inline bool IsVideoRequest(quint32 type)
{
    const MessageType kind = MessageType(type);
    return kind == MessageType::Connect || kind == MessageType::PasswordChange || kind == MessageType::LiveRequest ||
           kind == MessageType::PlayRequest;
}

// The channel's name in the trace.
inline QString NameOf(quint32 firstType)
{
    return IsVideoRequest(firstType) ? QStringLiteral("video") : QStringLiteral("control-tcp");
}

} // namespace ChannelKind
