#pragma once

#include "protocol/MessageFields.h"
#include "protocol/UnitClock.h"
#include "protocol/Wire.h"

#include <QByteArray>

// Event log and POS text searches and the export requests that replay what they found.
namespace Messages {

// Event type bits of an event filter.
inline constexpr quint32 SystemEventBit = 0x1;
inline constexpr quint32 ActivityEventBit = 0x2;
inline constexpr quint32 AlarmEventBit = 0x4;
inline constexpr quint32 KeywordEventBit = 0x8;
// Search results of event and POS filter replies.
inline constexpr quint32 FilterAccepted = 0;
inline constexpr quint32 NothingFound = 7;
inline bool IsNotAuthorisedResult(quint32 result)
{
    return result == 2 || result == 6 || result == 8 || result == 9;
}

// Type 23.
struct EventFilterRequest
{
    quint32 filterNumber = 0;
    quint32 eventTypes = 0;
    quint32 state = 3; // 1 off, 2 on, 3 both
    UnitClock::UnitTime from;
    UnitClock::UnitTime to;
    quint32 cameraMask = 0;
    quint32 storage = 1; // 1 normal, 2 special, 3 both
    friend bool operator==(const EventFilterRequest&, const EventFilterRequest&) = default;
};

// Type 24.
struct EventFilterReply
{
    quint32 filterNumber = 0;
    quint32 result = 0;
    quint64 firstValue = 0; // logged with an acceptance
    quint64 secondValue = 0;
    friend bool operator==(const EventFilterReply&, const EventFilterReply&) = default;
};

// Type 25.
struct EventsRequest
{
    quint32 firstEvent = 1;
    quint32 count = 12;
    friend bool operator==(const EventsRequest&, const EventsRequest&) = default;
};

// Type 26, one per event.
struct EventReply
{
    quint32 eventNumber = 0;
    quint32 reserved = 0; // vidora-unit puts the search's filter number here; the viewer does not read it
    quint32 flags = 0;
    quint32 state = 0;
    quint32 source = 0;
    UnitClock::UnitTime time;
    QByteArray title; // 64-byte field
    UnitClock::UnitTime secondTime;
    quint32 lastWord = 0;

    bool invalid() const { return (flags & 0x1u) != 0; }
    friend bool operator==(const EventReply&, const EventReply&) = default;
};

// Kinds of event sources; 6, 8, 10 and 12 have no name.
enum EventSourceKind : int
{
    NoEventSource = -1,
    AlarmInputSource = 0,
    GlobalSystemSource = 1,
    ActivitySource = 2,
    PanicSource = 3,
    TimeChangeSource = 4,
    PowerSource = 5,
    SystemSource = 7,
    CameraFailSource = 9,
    KeywordSource = 11,
};

struct EventSource
{
    int kind = NoEventSource;
    int index = 0; // position within the kind's range, from 1
    friend bool operator==(const EventSource&, const EventSource&) = default;
};

// Decodes the low 16 bits of an event's source word, taken as signed; negative numbers match nothing.
EventSource DecodeEventSource(quint32 sourceWord);
// Alarm, activity, camera fail and keyword events name a camera (or input) by their index.
bool IsCameraEventKind(int kind);

// Type 51.
struct EventDataRequest
{
    quint32 eventNumber = 0;
    friend bool operator==(const EventDataRequest&, const EventDataRequest&) = default;
};

// Type 52.
struct EventDataReply
{
    quint32 firstWord = 0; // not interpreted
    quint32 result = 0;    // 0: footage available
    quint32 selector = 0;  // passed unchanged into the data channel's request
    UnitClock::UnitTime from;
    UnitClock::UnitTime to;
    friend bool operator==(const EventDataReply&, const EventDataReply&) = default;
};

// Type 80.
struct PosFilterRequest
{
    quint32 filterNumber = 0;
    UnitClock::UnitTime from;
    UnitClock::UnitTime to;
    quint32 sourceMask = 0;
    QByteArray searchText; // 52-byte field
    friend bool operator==(const PosFilterRequest&, const PosFilterRequest&) = default;
};

// Type 81.
struct PosTick
{
    quint32 filterNumber = 0;
    friend bool operator==(const PosTick&, const PosTick&) = default;
};

// Type 82.
struct PosFilterReply
{
    quint32 filterNumber = 0;
    quint32 result = 0;
    friend bool operator==(const PosFilterReply&, const PosFilterReply&) = default;
};

// Type 83. First line and count -1 stop a running search.
struct PosLinesRequest
{
    quint32 filterNumber = 0;
    qint32 firstLine = 1;
    qint32 lineCount = 8;
    friend bool operator==(const PosLinesRequest&, const PosLinesRequest&) = default;
};

// Type 84, one per line.
struct PosLinesReply
{
    quint32 filterNumber = 0;
    qint32 camera = 0;
    quint32 lineNumber = 0;
    quint32 flags = 0;
    UnitClock::UnitTime time;
    QByteArray text; // 64-byte field

    bool invalid() const { return (flags & 0x1u) != 0; }
    friend bool operator==(const PosLinesReply&, const PosLinesReply&) = default;
};

// Type 85.
struct PosDataRequest
{
    quint32 filterNumber = 0;
    quint32 lineNumber = 0;
    friend bool operator==(const PosDataRequest&, const PosDataRequest&) = default;
};

// Type 86.
struct PosDataReply
{
    quint32 firstWord = 0; // not interpreted
    quint32 camera = 0;
    quint32 lineNumber = 0;
    quint32 flags = 0; // bit 0: refused
    UnitClock::UnitTime from;
    UnitClock::UnitTime to;

    bool refused() const { return (flags & 0x1u) != 0; }
    friend bool operator==(const PosDataReply&, const PosDataReply&) = default;
};

QByteArray BuildEventFilterRequest(quint32 channelId, const EventFilterRequest& body);
EventFilterRequest ReadEventFilterRequest(const Wire::MessageView& view);
QByteArray BuildEventFilterReply(quint32 channelId, const EventFilterReply& body);
EventFilterReply ReadEventFilterReply(const Wire::MessageView& view);
QByteArray BuildEventsRequest(quint32 channelId, const EventsRequest& body);
EventsRequest ReadEventsRequest(const Wire::MessageView& view);
QByteArray BuildEventReply(quint32 channelId, const EventReply& body);
EventReply ReadEventReply(const Wire::MessageView& view);
QByteArray BuildEventDataRequest(quint32 channelId, const EventDataRequest& body);
EventDataRequest ReadEventDataRequest(const Wire::MessageView& view);
QByteArray BuildEventDataReply(quint32 channelId, const EventDataReply& body);
EventDataReply ReadEventDataReply(const Wire::MessageView& view);
QByteArray BuildPosFilterRequest(quint32 channelId, const PosFilterRequest& body);
PosFilterRequest ReadPosFilterRequest(const Wire::MessageView& view);
QByteArray BuildPosTick(quint32 channelId, const PosTick& body);
PosTick ReadPosTick(const Wire::MessageView& view);
QByteArray BuildPosFilterReply(quint32 channelId, const PosFilterReply& body);
PosFilterReply ReadPosFilterReply(const Wire::MessageView& view);
QByteArray BuildPosLinesRequest(quint32 channelId, const PosLinesRequest& body);
PosLinesRequest ReadPosLinesRequest(const Wire::MessageView& view);
QByteArray BuildPosLinesReply(quint32 channelId, const PosLinesReply& body);
PosLinesReply ReadPosLinesReply(const Wire::MessageView& view);
QByteArray BuildPosDataRequest(quint32 channelId, const PosDataRequest& body);
PosDataRequest ReadPosDataRequest(const Wire::MessageView& view);
QByteArray BuildPosDataReply(quint32 channelId, const PosDataReply& body);
PosDataReply ReadPosDataReply(const Wire::MessageView& view);

} // namespace Messages
