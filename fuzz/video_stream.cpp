// The viewer's video channel: the stream cut into messages by the channel's reassembler with its types and
// conversion, then each message read as the channel reads it (an image's record searched for its blocks,
// the connect replies and notices read by their readers).
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/MessageConversion.h"

#include <algorithm>

namespace {

void Handle(quint32 type, const Wire::MessageView& message)
{
    if (type == TypeNumber(MessageType::Image)) {
        Fuzz::SearchImageRecord(message.bytes().sliced(std::min<qsizetype>(Wire::HeaderSize, message.size())));
        return;
    }
    Fuzz::ReadAsItsType(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::StreamTarget target({.logPrefix = QStringLiteral("TCPClient"),
                                      .overrunLine = QStringLiteral("TCPClient: Overrun"),
                                      .acceptedTypes = ChannelTypes::Video()},
                                     Wire::ConvertVideoMessageToHost, Handle);
    target.run(Fuzz::Bytes(data, size));
    return 0;
}
