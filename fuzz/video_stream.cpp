// The viewer's video channel: the stream cut into messages by the channel's reassembler with its types and
// conversion, then each message read as the channel reads it (an image's record searched for its blocks,
// the connect replies and notices read by their readers).
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/MessageConversion.h"
#include "protocol/StreamReassembler.h"

#include <algorithm>
#include <memory>

namespace {

void Handle(quint32 type, const Wire::MessageView& message)
{
    if (type == TypeNumber(MessageType::Image)) {
        Fuzz::SearchImageRecord(message.bytes().sliced(std::min<qsizetype>(Wire::HeaderSize, message.size())));
        return;
    }
    Fuzz::ReadAsItsType(message);
}

StreamReassembler& Reassembler()
{
    static const std::unique_ptr<StreamReassembler> reassembler = [] {
        StreamReassembler::Config config;
        config.logPrefix = QStringLiteral("TCPClient");
        config.overrunLine = QStringLiteral("TCPClient: Overrun");
        config.acceptedTypes = ChannelTypes::Video();
        config.converter = [](std::span<char> message) {
            Wire::ConvertVideoMessageToHost(message);
        };
        config.handler = Handle;
        return std::make_unique<StreamReassembler>(std::move(config));
    }();
    return *reassembler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StreamReassembler& reassembler = Reassembler();
    reassembler.clear();
    Fuzz::FeedInPieces(reassembler, Fuzz::Bytes(data, size));
    return 0;
}
