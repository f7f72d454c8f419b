// A datagram at the viewer's UDP port, as the message server takes it: validated (a local control
// datagram's command and text read), checked for malformation, cut to its announced length, converted to
// host order and read by every reply reader.
#include "fuzz/FuzzSupport.h"
#include "protocol/ControlMessageChecks.h"
#include "protocol/MessageConversion.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView datagram = Fuzz::Bytes(data, size);
    const int result = Wire::ValidateMessage(datagram, [](QByteArrayView local) {
        Fuzz::Keep(Wire::ReadBE32(local, 24));
        Fuzz::Keep(Wire::ReadText(local, Wire::HeaderSize, local.size() - Wire::HeaderSize));
    });
    if (result != Wire::ValidMessage)
        return 0;
    const Wire::MessageView wireView(datagram, Wire::ByteOrder::Wire);
    if (!ControlMessageChecks::FindMalformation(wireView).isEmpty())
        return 0;
    std::vector<char> bytes(data, data + size);
    const std::span<char> message = std::span<char>(bytes).first(std::size_t(wireView.header().totalSize()));
    Wire::ConvertMessageToIntelByteFormat(message, Wire::Transport::Udp);
    Fuzz::ReadAsEveryReply(
        Wire::MessageView(QByteArrayView(message.data(), qsizetype(message.size())), Wire::ByteOrder::Host));
    return 0;
}
