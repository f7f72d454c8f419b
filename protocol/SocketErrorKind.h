#pragma once

#include <QtGlobal>

// How a socket error came about, the counterpart of the original socket component's error event. Shared
// by the video and data channel clients.
enum class SocketErrorKind : quint8
{
    General = 0,
    Send = 1,
    Receive = 2,
    Connect = 3,
    Disconnect = 4,
    Lookup = 5,
};
