#pragma once

#include "protocol/MessageCatalogue.h"
#include "protocol/Wire.h"

#include <vector>

// The message types each TCP channel takes from its stream; everything else is passed over by its
// reassembler. One list per channel, shared by the channel and by the fuzz targets that feed its parser.
namespace ChannelTypes {

// The viewer's video channel.
inline std::vector<quint32> Video()
{
    return MessageCatalogue::TypesOn(MessageCatalogue::Video);
}

// The viewer's data channel (an export).
inline std::vector<quint32> Data()
{
    return MessageCatalogue::TypesOn(MessageCatalogue::Data);
}

// The viewer's TCP control channel: the types with a TCP reply slot, and ServiceCheckReply.
inline std::vector<quint32> Control()
{
    return MessageCatalogue::TypesOn(MessageCatalogue::Control);
}

// A unit's connections: every type the catalogue knows reaches the owner, so that it can answer what it
// does not serve; only bytes that are no message at all are passed over.
inline std::vector<quint32> Unit()
{
    std::vector<quint32> types;
    for (quint32 t = MessageCatalogue::FirstType; t <= MessageCatalogue::LastType; ++t)
        types.push_back(t);
    return types;
}

} // namespace ChannelTypes
