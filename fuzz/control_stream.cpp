// The viewer's TCP control channel: the stream cut into messages by the channel's reassembler with its
// types and conversion, each message checked as the channel checks it and, when well formed, read by the
// reader of its type (every reader on any bytes is the reply_readers target's).
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/ControlMessageChecks.h"
#include "protocol/MessageConversion.h"

namespace {

void Handle(quint32, const Wire::MessageView& message)
{
    if (!ControlMessageChecks::FindMalformation(message).isEmpty())
        return;
    Fuzz::ReadAsItsType(message);
}

// The control channel's conversion (the TCP form).
void ControlToHost(std::span<char> message)
{
    Wire::ConvertMessageToIntelByteFormat(message, Wire::Transport::Tcp);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::StreamTarget target({.logPrefix = QStringLiteral("TTCPControlClient"),
                                      .overrunLine = QStringLiteral("TCPControlClient: Overrun"),
                                      .acceptedTypes = ChannelTypes::Control()},
                                     ControlToHost, Handle);
    target.run(Fuzz::Bytes(data, size));
    return 0;
}
