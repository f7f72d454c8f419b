// Every reader of a message the viewer receives, on any bytes in either byte order (the first byte
// chooses): no reader may read past the message or trust a count or a length it holds.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Wire::ByteOrder order = (data[0] & 1) != 0 ? Wire::ByteOrder::Host : Wire::ByteOrder::Wire;
    Fuzz::ReadAsEveryReply(Wire::MessageView(Fuzz::Bytes(data + 1, size - 1), order));
    return 0;
}
