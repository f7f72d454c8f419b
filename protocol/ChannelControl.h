#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace Diagnostics {
class DebugLog;
}

// What every TCP channel to a unit keeps about its connection; the video and data channels' control
// records add their own fields and defaults.
struct ChannelControl
{
    enum SocketState : int
    {
        Idle = 0,
        Connecting = 1,
        Connected = 2,
    };

    Diagnostics::DebugLog* log = nullptr; // debug lines are dropped while there is none
    QObject* owner = nullptr;
    int socketState = Idle;
    QString address = QStringLiteral("0.0.0.0");
    quint16 port = 0;
    quint32 udpPort = 0;   // this instance's UDP base port, sent in every connect
    quint32 channelId = 0; // of the last reject, reply or feature reply
    quint32 mode = 0;      // a ConnectModes::Mode
    QByteArray userName;   // sent in a normal connect
};
