#pragma once

#include "protocol/MessageCatalogue.h"
#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstddef>

// Small helpers shared by the message catalogue's builders and readers.
namespace Messages {

// Bytes of a header plus one body word: the smallest message any side sends.
inline constexpr quint32 MinimumLength = 28;

// The camera titles of a status or connect reply: one 28-byte text per camera.
inline constexpr qsizetype CameraTitleWidth = 28;
using CameraTitles = std::array<QByteArray, 16>;
// Access words, one per realm or right, in the order the unit numbers them.
using AccessWords = std::array<quint32, 12>;
// Four mask words indexed 0 (not used), 1 day, 2 night, 3 weekend.
using ScheduleMasks = std::array<quint32, 4>;

// Requests without parameters: one zero body word.
struct EmptyRequest
{
    friend bool operator==(const EmptyRequest&, const EmptyRequest&) = default;
};

// Replies that carry one word of their own (a result, or a word that is only logged).
struct SingleWordReply
{
    quint32 word = 0;
    friend bool operator==(const SingleWordReply&, const SingleWordReply&) = default;
};

// A writer for a message of the type's standard length.
inline Wire::MessageWriter StandardWriter(MessageType type, quint32 channelId, quint32 version = 1)
{
    return Wire::MessageWriter(TypeNumber(type), MessageCatalogue::StandardLength(type), channelId, version);
}

// Whether the view holds every field of a standard-length message of the type (a shorter one is refused
// by whoever reads it, rather than read as zeros).
inline bool HoldsStandardBody(MessageType type, const Wire::MessageView& view)
{
    return MessageCatalogue::HoldsStandardBody(type, view.size());
}

// A message of the given type carrying `body` as it stands from offset 28 (variable-length messages).
QByteArray BuildWithBody(MessageType type, quint32 channelId, QByteArrayView body);

inline UnitClock::UnitTime ReadTime(const Wire::MessageView& view, qsizetype offset)
{
    return UnitClock::UnitTime::fromU64(view.u64(offset));
}

// Reads the first `count` words of a table (the rest stay zero); count is bounded by the table's size.
template <std::size_t N>
std::array<quint32, N> ReadWords(const Wire::MessageView& view, qsizetype offset, quint64 count = N)
{
    std::array<quint32, N> words{};
    const std::size_t bounded = std::size_t(std::min<quint64>(count, N));
    for (std::size_t i = 0; i < bounded; ++i)
        words[i] = view.u32(offset + 4 * qsizetype(i));
    return words;
}

template <std::size_t N>
void WriteWords(Wire::MessageWriter& writer, qsizetype offset, const std::array<quint32, N>& words)
{
    for (std::size_t i = 0; i < N; ++i)
        writer.u32(offset + 4 * qsizetype(i), words[i]);
}

// Titles of cameras 1..count, count bounded by 16; titles beyond it stay empty.
inline CameraTitles ReadCameraTitles(const Wire::MessageView& view, qsizetype offset, quint32 count)
{
    CameraTitles titles;
    const quint32 bounded = std::min<quint32>(count, quint32(titles.size()));
    for (quint32 i = 0; i < bounded; ++i)
        titles[i] = view.text(offset + CameraTitleWidth * qsizetype(i), CameraTitleWidth);
    return titles;
}

inline void WriteCameraTitles(Wire::MessageWriter& writer, qsizetype offset, const CameraTitles& titles)
{
    for (std::size_t i = 0; i < titles.size(); ++i)
        writer.text(offset + CameraTitleWidth * qsizetype(i), CameraTitleWidth, titles[i]);
}

// The body bytes of a variable-length message (Image, Data, MCIReply), from offset 28 to the end its
// length word announces, never past the bytes the view holds. The view form avoids copying pictures and
// export data; it is valid as long as the message's bytes are.
inline QByteArrayView BodyView(const Wire::MessageView& view)
{
    const qint64 announced = qint64(view.header().length) + 4;
    const qsizetype end = qsizetype(std::min<qint64>(announced, view.size()));
    if (end <= Wire::HeaderSize)
        return {};
    return view.bytes().sliced(Wire::HeaderSize, end - Wire::HeaderSize);
}

inline QByteArray ReadBody(const Wire::MessageView& view)
{
    return BodyView(view).toByteArray();
}

} // namespace Messages
