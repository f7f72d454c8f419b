#pragma once

#include <QtGlobal>

// The connection mode word of a Connect: what the session or channel is opened for.
namespace ConnectModes {

enum Mode : quint32
{
    Live = 0,
    Playback = 1,
    CommandLinePlayback = 2, // playback asked for on the command line (go-to time)
    Data = 3,                // the data channel of an export
    Administration = 4,
};

// The mode word of a session request handed from one viewer to another (ChangeSessionRequest): 0 up to
// HighestLiveResolution ask for a live session at that resolution (Lo, Med, Hi), the others are these.
inline constexpr qint32 HighestLiveResolution = 2;
inline constexpr qint32 RequestPlay = -1;
inline constexpr qint32 RequestGoto = -2;
inline constexpr qint32 RequestAdmin = -3;

} // namespace ConnectModes
