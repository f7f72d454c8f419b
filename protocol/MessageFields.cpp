/*
 * Assembles a variable-length message from a header writer and a raw body copied in behind the
 * header.
 */
#include "protocol/MessageFields.h"

#include <algorithm>

namespace Messages {

QByteArray BuildWithBody(MessageType type, quint32 channelId, QByteArrayView body)
{
    // The length word leaves out the first 4 bytes: a 10-byte body gives 28 - 4 + 10 = 34.
    QByteArray bytes =
        Wire::MessageWriter(TypeNumber(type), quint32(Wire::HeaderSize - 4 + body.size()), channelId).take();
    std::copy(body.begin(), body.end(), bytes.begin() + Wire::HeaderSize);
    return bytes;
}

} // namespace Messages
