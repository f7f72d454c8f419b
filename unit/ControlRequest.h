#pragma once

#include "protocol/MessageConversion.h"
#include "protocol/Wire.h"

#include <QHostAddress>

class ControlChannel;
class VideoSession;

// One control message as a unit's control service hands it to a handler: the message in wire order,
// where it came from, and the video session its channel id names (when it names one).
struct ControlRequest
{
    quint32 type = 0;
    Wire::MessageView message;
    Wire::Transport transport = Wire::Transport::Udp;
    QHostAddress peer;
    quint16 peerPort = 0;
    ControlChannel* channel = nullptr; // the TCP control channel it came on
    VideoSession* session = nullptr;
};
