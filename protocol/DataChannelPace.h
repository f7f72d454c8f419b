#pragma once

#include <QString>
#include <QtGlobal>

// The export pace on the data channel. A program that downloads an export without showing pictures of its
// own cannot pause them to let the unit hurry, so it asks in the DataRequest's first reserved word; the
// unit answers with Nudges of kinds of their own on the data channel, sent when the export starts and
// whenever its pace changes. A unit that does not know the ask leaves the word unread, and to a program
// that does not know these kinds they are keep-alives, as every Nudge kind but a camera failure is.
namespace DataChannelPace {

// DataRequest offset 48: bit 0 asks for the fast pace.
inline constexpr quint32 FastPaceWanted = 0x00000001;

inline constexpr quint32 FastNudge = 0x00000100;           // as fast as the connection takes
inline constexpr quint32 ViewerWatchingNudge = 0x00000101; // recording pace: a viewer shows pictures
inline constexpr quint32 RecordingPaceNudge = 0x00000102;  // recording pace: the unit's own setting

// "fast", "recording pace: a viewer shows pictures", "recording pace"; empty for any other kind.
inline QString Text(quint32 nudgeKind)
{
    switch (nudgeKind) {
    case FastNudge:
        return QStringLiteral("fast");
    case ViewerWatchingNudge:
        return QStringLiteral("recording pace: a viewer shows pictures");
    case RecordingPaceNudge:
        return QStringLiteral("recording pace");
    default:
        break;
    }
    return {};
}

} // namespace DataChannelPace
