/*
 * Builds and reads the search messages: event filters, event lists, POS text searches and the
 * export requests that follow them. Each Build function chains MessageWriter field writes at fixed
 * byte offsets from 28 and then takes the bytes. Each Read function reads the same offsets back
 * from a MessageView into the body struct in member order, so a builder and its reader must change
 * together. Four types take lengths fixed here; the rest take the catalogue's standard length
 * through StandardWriter. DecodeEventSource maps a signed source number to a kind and a 1-based
 * index through an ordered table of ranges.
 */
#include "protocol/SearchMessages.h"

#include "protocol/MessageType.h"

namespace Messages {

namespace {

using Wire::MessageView;
using Wire::MessageWriter;

// Lengths the senders fix where the standard table holds only a placeholder.
constexpr quint32 EventFilterRequestLength = 60;
// Each length is the message's byte count minus 4. For example, the last field of an
// EventFilterReply is the 8 bytes at 44, which end at 52.
constexpr quint32 EventFilterReplyLength = 48;
constexpr quint32 EventsRequestLength = 32;
// The EventReply's last word sits at 128 and ends at 132, which is this length plus the 4
// uncounted bytes.
constexpr quint32 EventReplyLength = 128;

// A closed range of source numbers, first to last, and the kind it decodes to. The kind is an int
// so that the unnamed kinds 6, 8, 10 and 12 fit beside the enum's values.
struct SourceRange
{
    int first;
    int last;
    int kind;
};

// Searched in this order; the first range holding the number decides.
constexpr SourceRange SourceRanges[] = {
    {0, 15, AlarmInputSource},  {16, 16, GlobalSystemSource}, {17, 17, 8},           {18, 33, ActivitySource},
    {34, 34, PanicSource},      {35, 35, TimeChangeSource},   {36, 36, PowerSource}, {37, 52, 6},
    {53, 68, CameraFailSource}, {69, 80, SystemSource},       {81, 100, 10},         {101, 116, KeywordSource},
    {117, 32767, 12},
};

} // namespace

// For example, the source word 0x00010020 keeps its low half, 0x20 = 32. That falls in 18..33, so
// the result is ActivitySource with index 32 - 18 + 1 = 15.
EventSource DecodeEventSource(quint32 sourceWord)
{
    // The cast sign-extends bit 15, so a low half of 0xFFFF becomes -1.
    const int number = qint16(quint16(sourceWord & 0xFFFFu));
    for (const SourceRange& range : SourceRanges)
        if (number >= range.first && number <= range.last)
            return {range.kind, number - range.first + 1};
    // Only a negative number reaches here, because the ranges cover 0 to 32767 without gaps. It
    // yields kind NoEventSource with index 0.
    return {};
}

// These are the kinds whose index names a camera or input. Every other kind, named or unnamed,
// gives false.
bool IsCameraEventKind(int kind)
{
    return kind == AlarmInputSource || kind == ActivitySource || kind == CameraFailSource || kind == KeywordSource;
}

QByteArray BuildEventFilterRequest(quint32 channelId, const EventFilterRequest& body)
{
    // The storage word lands at 60, the last word that the fixed length of 60 covers.
    return MessageWriter(TypeNumber(MessageType::EventFilterRequest), EventFilterRequestLength, channelId)
        .u32(28, body.filterNumber)
        .u32(32, body.eventTypes)
        .u32(36, body.state)
        .u64(40, body.from.toU64())
        .u64(48, body.to.toU64())
        .u32(56, body.cameraMask)
        .u32(60, body.storage)
        .take();
}

EventFilterRequest ReadEventFilterRequest(const MessageView& view)
{
    // The 64-bit times at 40 and 48 pass through UnitTime::fromU64 via ReadTime.
    return {view.u32(28),       view.u32(32), view.u32(36), ReadTime(view, 40),
            ReadTime(view, 48), view.u32(56), view.u32(60)};
}

QByteArray BuildEventFilterReply(quint32 channelId, const EventFilterReply& body)
{
    // firstValue and secondValue follow the result word directly, at 36 and 44.
    return MessageWriter(TypeNumber(MessageType::EventFilterReply), EventFilterReplyLength, channelId)
        .u32(28, body.filterNumber)
        .u32(32, body.result)
        .u64(36, body.firstValue)
        .u64(44, body.secondValue)
        .take();
}

EventFilterReply ReadEventFilterReply(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.u64(36), view.u64(44)};
}

QByteArray BuildEventsRequest(quint32 channelId, const EventsRequest& body)
{
    // The body is the first event number and the count, the two words at 28 and 32.
    return MessageWriter(TypeNumber(MessageType::EventsRequest), EventsRequestLength, channelId)
        .u32(28, body.firstEvent)
        .u32(32, body.count)
        .take();
}

EventsRequest ReadEventsRequest(const MessageView& view)
{
    return {view.u32(28), view.u32(32)};
}

QByteArray BuildEventReply(quint32 channelId, const EventReply& body)
{
    // The title fills the 64 bytes from 56 to 119, so the second time follows at 120 and the last
    // word at 128.
    return MessageWriter(TypeNumber(MessageType::EventReply), EventReplyLength, channelId)
        .u32(28, body.eventNumber)
        .u32(32, body.reserved)
        .u32(36, body.flags)
        .u32(40, body.state)
        .u32(44, body.source)
        .u64(48, body.time.toU64())
        .text(56, 64, body.title)
        .u64(120, body.secondTime.toU64())
        .u32(128, body.lastWord)
        .take();
}

EventReply ReadEventReply(const MessageView& view)
{
    // The reserved word at 32 is read back as well, so a round trip keeps it.
    return {view.u32(28),       view.u32(32),      view.u32(36),        view.u32(40), view.u32(44),
            ReadTime(view, 48), view.text(56, 64), ReadTime(view, 120), view.u32(128)};
}

QByteArray BuildEventDataRequest(quint32 channelId, const EventDataRequest& body)
{
    // There is a single body word at the standard length; StandardWriter's version defaults to 1.
    return StandardWriter(MessageType::EventDataRequest, channelId).u32(28, body.eventNumber).take();
}

EventDataRequest ReadEventDataRequest(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildEventDataReply(quint32 channelId, const EventDataReply& body)
{
    // The from and to times occupy 40 to 55, each written through UnitTime::toU64.
    return StandardWriter(MessageType::EventDataReply, channelId)
        .u32(28, body.firstWord)
        .u32(32, body.result)
        .u32(36, body.selector)
        .u64(40, body.from.toU64())
        .u64(48, body.to.toU64())
        .take();
}

EventDataReply ReadEventDataReply(const MessageView& view)
{
    return {view.u32(28), view.u32(32), view.u32(36), ReadTime(view, 40), ReadTime(view, 48)};
}

QByteArray BuildPosFilterRequest(quint32 channelId, const PosFilterRequest& body)
{
    // The 52-byte search text starts at 52, right after the 4-byte source mask at 48.
    return StandardWriter(MessageType::PosFilterRequest, channelId)
        .u32(28, body.filterNumber)
        .u64(32, body.from.toU64())
        .u64(40, body.to.toU64())
        .u32(48, body.sourceMask)
        .text(52, 52, body.searchText)
        .take();
}

PosFilterRequest ReadPosFilterRequest(const MessageView& view)
{
    return {view.u32(28), ReadTime(view, 32), ReadTime(view, 40), view.u32(48), view.text(52, 52)};
}

QByteArray BuildPosTick(quint32 channelId, const PosTick& body)
{
    return StandardWriter(MessageType::PosTick, channelId).u32(28, body.filterNumber).take();
}

PosTick ReadPosTick(const MessageView& view)
{
    return {view.u32(28)};
}

QByteArray BuildPosFilterReply(quint32 channelId, const PosFilterReply& body)
{
    return StandardWriter(MessageType::PosFilterReply, channelId)
        .u32(28, body.filterNumber)
        .u32(32, body.result)
        .take();
}

PosFilterReply ReadPosFilterReply(const MessageView& view)
{
    return {view.u32(28), view.u32(32)};
}

QByteArray BuildPosLinesRequest(quint32 channelId, const PosLinesRequest& body)
{
    // The line fields are written signed because a stop request sends -1 in both.
    return StandardWriter(MessageType::PosLinesRequest, channelId)
        .u32(28, body.filterNumber)
        .i32(32, body.firstLine)
        .i32(36, body.lineCount)
        .take();
}

PosLinesRequest ReadPosLinesRequest(const MessageView& view)
{
    return {view.u32(28), view.i32(32), view.i32(36)};
}

QByteArray BuildPosLinesReply(quint32 channelId, const PosLinesReply& body)
{
    // The 64-bit time at 44 ends at 51, so the 64-byte text runs from 52 to 115.
    return StandardWriter(MessageType::PosLinesReply, channelId)
        .u32(28, body.filterNumber)
        .i32(32, body.camera)
        .u32(36, body.lineNumber)
        .u32(40, body.flags)
        .u64(44, body.time.toU64())
        .text(52, 64, body.text)
        .take();
}

PosLinesReply ReadPosLinesReply(const MessageView& view)
{
    return {view.u32(28), view.i32(32), view.u32(36), view.u32(40), ReadTime(view, 44), view.text(52, 64)};
}

QByteArray BuildPosDataRequest(quint32 channelId, const PosDataRequest& body)
{
    return StandardWriter(MessageType::PosDataRequest, channelId)
        .u32(28, body.filterNumber)
        .u32(32, body.lineNumber)
        .take();
}

PosDataRequest ReadPosDataRequest(const MessageView& view)
{
    return {view.u32(28), view.u32(32)};
}

QByteArray BuildPosDataReply(quint32 channelId, const PosDataReply& body)
{
    // Here the camera is written unsigned, while PosLinesReply carries its camera signed.
    return StandardWriter(MessageType::PosDataReply, channelId)
        .u32(28, body.firstWord)
        .u32(32, body.camera)
        .u32(36, body.lineNumber)
        .u32(40, body.flags)
        .u64(44, body.from.toU64())
        .u64(52, body.to.toU64())
        .take();
}

PosDataReply ReadPosDataReply(const MessageView& view)
{
    // refused() on the result tests bit 0 of the flags word read at 40.
    return {view.u32(28), view.u32(32), view.u32(36), view.u32(40), ReadTime(view, 44), ReadTime(view, 52)};
}

} // namespace Messages
