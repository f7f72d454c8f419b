// The viewer's TCP control channel: the stream cut into messages by the channel's reassembler with its
// types and conversion, each message checked as the channel checks it and, when well formed, read by the
// reader of its type (every reader on any bytes is the reply_readers target's).
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/ControlMessageChecks.h"
#include "protocol/MessageConversion.h"
#include "protocol/StreamReassembler.h"

#include <memory>

namespace {

void Handle(quint32, const Wire::MessageView& message)
{
    if (!ControlMessageChecks::FindMalformation(message).isEmpty())
        return;
    Fuzz::ReadAsItsType(message);
}

StreamReassembler& Reassembler()
{
    static const std::unique_ptr<StreamReassembler> reassembler = [] {
        StreamReassembler::Config config;
        config.logPrefix = QStringLiteral("TTCPControlClient");
        config.overrunLine = QStringLiteral("TCPControlClient: Overrun");
        config.acceptedTypes = ChannelTypes::Control();
        config.converter = [](std::span<char> message) {
            Wire::ConvertMessageToIntelByteFormat(message, Wire::Transport::Tcp);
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
