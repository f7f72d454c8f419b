#pragma once

#include "protocol/MessageType.h"
#include "protocol/Wire.h"

#include <vector>

// The message types each TCP channel takes from its stream; everything else is passed over by its
// reassembler. One list per channel, shared by the channel and by the fuzz targets that feed its parser.
namespace ChannelTypes {

// The viewer's video channel.
inline std::vector<quint32> Video()
{
    return {TypeNumber(MessageType::ConnectReject), TypeNumber(MessageType::ConnectReply),
            TypeNumber(MessageType::Image),         TypeNumber(MessageType::Nudge),
            TypeNumber(MessageType::Disconnect),    TypeNumber(MessageType::FeatureConnectReply)};
}

// The viewer's data channel (an export).
inline std::vector<quint32> Data()
{
    return {TypeNumber(MessageType::ConnectReject),
            TypeNumber(MessageType::ConnectReply),
            TypeNumber(MessageType::Nudge),
            TypeNumber(MessageType::Disconnect),
            TypeNumber(MessageType::Data),
            TypeNumber(MessageType::NoData),
            TypeNumber(MessageType::FeatureConnectReply)};
}

// The viewer's TCP control channel: the types with a reply slot, and ServiceCheckReply.
inline std::vector<quint32> Control()
{
    return {54, 55, 10, 12, 16, 19, 21, 22, 24, 26, 28, 30, 32, 34, 36,
            38, 41, 43, 45, 52, 73, 75, 77, 79, 81, 82, 84, 86, 57};
}

// A unit's connections: every type the catalogue knows reaches the owner, so that it can answer what it
// does not serve; only bytes that are no message at all are passed over.
inline std::vector<quint32> Unit()
{
    std::vector<quint32> types;
    for (quint32 t = Wire::FirstMessageType; t <= Wire::LastMessageType; ++t)
        types.push_back(t);
    return types;
}

} // namespace ChannelTypes
