#pragma once

#include "protocol/ConnectModes.h"
#include "protocol/Ports.h"
#include "protocol/UnitClock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace Diagnostics {
class DebugLog;
}

// The video channel's control record. The tile tables that the original kept here (tile controls,
// active tiles, camera tables) live with the client display, which hands the display thread a
// TileLayoutSnapshot instead; what stays is what the channel itself needs.
struct TCP_CONTROL
{
    enum SocketState : int
    {
        Idle = 0,
        Connecting = 1,
        Connected = 2,
    };

    Diagnostics::DebugLog* log = nullptr; // debug lines are dropped while there is none
    QObject* owner = nullptr;             // the client display
    int socketState = Idle;
    QString address = QStringLiteral("0.0.0.0");
    quint16 port = Ports::DefaultUnitPort;
    quint32 udpPort = Ports::FirstBasePort; // this instance's UDP base port, sent in every connect
    quint32 channelId = 0;                  // of the last reject, reply or feature reply
    quint32 mode = ConnectModes::Live;      // a ConnectModes::Mode
    bool recording = false;                 // an AVI clip is being recorded
    int displayMode = 0;                    // a Layouts::DisplayMode
    QByteArray userName;                    // sent in a normal connect; empty until a login succeeded
};

// What the session asks of the video channel: open and close it, answer the unit's login challenge,
// and ask for live or recorded pictures. TTCPClient is the real one; tests of the session use a fake.
class VideoChannel
{
public:
    virtual ~VideoChannel() = default;

    virtual TCP_CONTROL& control() = 0;
    virtual bool OpenConnection() = 0;
    virtual bool CloseSocket() = 0;
    virtual void AccessConnection(const QByteArray& userName, const QByteArray& response) = 0;
    virtual void ChangePassword(const QByteArray& encodedPassword) = 0;
    virtual void RequestLive(quint32 cameraMask, quint32 resolution) = 0;
    virtual void RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from,
                             UnitClock::UnitTime to) = 0;
    // Whether pictures carry POS text the viewer may show.
    virtual void setPosTextAvailable(bool available) = 0;

    // 1 while the next connection is the first of a new session (set by the session controller).
    quint32 FreshConnection = 1;
};
