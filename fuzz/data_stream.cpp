// The viewer's data channel (an export): the stream cut into messages by the channel's reassembler with its
// types, the rule that a Data message is incomplete until its first 32 bytes are there, and its conversion;
// then each message read as the export reads it (a Data payload written whole and its picture's information
// block read for the progress, the other messages by the readers of their types).
#include "fuzz/FuzzSupport.h"
#include "protocol/ChannelTypes.h"
#include "protocol/ImageRecord.h"
#include "protocol/MessageConversion.h"

#include <algorithm>

namespace {

void Handle(quint32 type, const Wire::MessageView& message)
{
    if (type == TypeNumber(MessageType::Data)) {
        const QByteArrayView payload = message.bytes().sliced(std::min<qsizetype>(Wire::HeaderSize, message.size()));
        Fuzz::Keep(message.header().totalSize());
        Fuzz::Keep(ImageRecord::ReadInfoBlock(payload));
        return;
    }
    Fuzz::ReadAsItsType(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::StreamTarget target({.logPrefix = QStringLiteral("TCPFileClient"),
                                      .overrunLine = QStringLiteral("TCPFileClient : Overrun"),
                                      .acceptedTypes = ChannelTypes::Data(),
                                      .dataLengthRule = true},
                                     Wire::ConvertDataMessageToHost, Handle);
    target.run(Fuzz::Bytes(data, size));
    return 0;
}
