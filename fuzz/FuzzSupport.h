#pragma once

#include "protocol/StreamReassembler.h"
#include "protocol/Wire.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

// What the fuzz targets share: the readers of every message body, a way to hand a stream to a reassembler
// in pieces, and a scratch file for the parsers that read files.
namespace Fuzz {

// Keeps a value alive so that the reading that produced it cannot be optimised away.
template <typename T>
void Keep(const T& value)
{
    asm volatile("" : : "r"(&value) : "memory");
}

inline QByteArrayView Bytes(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Every reader of a message that the viewer receives (replies, notices, the hand-over request), on one
// view whatever its type: a reader given another type's bytes must stay inside them too.
void ReadAsEveryReply(const Wire::MessageView& view);
// Every reader of a request that a unit receives.
void ReadAsEveryRequest(const Wire::MessageView& view);
// The reader of the message's own type, as a channel reads what it takes from its stream.
void ReadAsItsType(const Wire::MessageView& view);

// Searches an image record as the video channel client and the display thread do: the fixed fields, every
// information block, and the first information, audio and POS text blocks.
void SearchImageRecord(QByteArrayView record);

// Hands a stream to a reassembler as the network would: in pieces, their sizes taken from the input's first
// byte, the rest of the input being the stream. (The overrun needs 100 kB of unframed bytes, far more than
// an input holds; the reassembler's own tests cover it.)
void FeedInPieces(StreamReassembler& reassembler, QByteArrayView input);

// A channel's reassembler as a stream target: each input is a new connection's stream, fed in pieces;
// every message is converted to host order by `toHost` (none: handed on in wire order) and given to
// `handle`.
class StreamTarget final : public StreamReceiver
{
public:
    using Conversion = void (*)(std::span<char> message);
    using Handling = void (*)(quint32 type, const Wire::MessageView& message);

    StreamTarget(StreamReassembler::Config config, Conversion toHost, Handling handle);
    void run(QByteArrayView input);

    Wire::ByteOrder convertMessage(std::span<char> message) override;
    void handleMessage(quint32 type, const Wire::MessageView& message) override;

private:
    Conversion m_toHost;
    Handling m_handle;
    StreamReassembler m_reassembler;
};

// A file of this process's own, for the parsers that read a path, written anew with the given contents.
QString WriteScratchFile(const char* name, QByteArrayView contents);

} // namespace Fuzz
