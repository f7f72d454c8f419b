// The in-place conversions from wire to host order, on bytes that were never validated: each must stay
// inside the bytes it is given and inside the length the message announces. The first byte chooses the
// conversion and whether the span or the byte array form is used.
#include "fuzz/FuzzSupport.h"
#include "protocol/MessageConversion.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 choice = data[0];
    std::vector<char> bytes(data + 1, data + size);
    const std::span<char> span(bytes);
    QByteArray array(bytes.data(), qsizetype(bytes.size()));
    const bool asArray = (choice & 0x10) != 0;
    switch (choice & 0x03) {
    case 0:
        asArray ? Wire::ConvertVideoMessageToHost(array) : Wire::ConvertVideoMessageToHost(span);
        break;
    case 1:
        asArray ? Wire::ConvertDataMessageToHost(array) : Wire::ConvertDataMessageToHost(span);
        break;
    case 2:
        asArray ? Wire::ConvertMessageToIntelByteFormat(array, Wire::Transport::Tcp)
                : Wire::ConvertMessageToIntelByteFormat(span, Wire::Transport::Tcp);
        break;
    default:
        asArray ? Wire::ConvertMessageToIntelByteFormat(array, Wire::Transport::Udp)
                : Wire::ConvertMessageToIntelByteFormat(span, Wire::Transport::Udp);
        break;
    }
    const Wire::MessageView view(
        asArray ? QByteArrayView(array) : QByteArrayView(bytes.data(), qsizetype(bytes.size())), Wire::ByteOrder::Host);
    Fuzz::Keep(view.header());
    Fuzz::Keep(Wire::StandardMessageLength(view.type()));
    return 0;
}
