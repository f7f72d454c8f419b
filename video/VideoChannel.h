#pragma once

#include "protocol/ChannelControl.h"
#include "protocol/ConnectModes.h"
#include "protocol/Ports.h"
#include "protocol/UnitClock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The video channel's control record. The tile tables that the original kept here (tile controls,
// active tiles, camera tables) live with the client display, which hands the display thread a
// TileLayoutSnapshot instead; what stays is what the channel itself needs. The owner is the client display.
struct TCP_CONTROL : ChannelControl
{
    TCP_CONTROL()
    {
        port = Ports::DefaultUnitPort;
        udpPort = Ports::FirstBasePort;
        mode = ConnectModes::Live;
    }

    bool recording = false; // an AVI clip is being recorded
    int displayMode = 0;    // a Layouts::DisplayMode
    // userName stays empty until a login succeeded.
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
    // Answers the unit's login challenge (ChannelClient::AnswerChallenge): with the password, or with the
    // encoded password kept from an earlier login when no password is given.
    virtual void AnswerChallenge(const QByteArray& userName, const QByteArray& password,
                                 const QByteArray& encodedPassword, quint32 digestParameter,
                                 const QByteArray& challenge, quint32 unitVersion) = 0;
    virtual void ChangePassword(const QByteArray& encodedPassword) = 0;
    virtual void RequestLive(quint32 cameraMask, quint32 resolution) = 0;
    virtual void RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime from,
                             UnitClock::UnitTime to) = 0;
    // Whether pictures carry POS text the viewer may show.
    virtual void setPosTextAvailable(bool available) = 0;

    // 1 while the next connection is the first of a new session (set by the session controller).
    quint32 FreshConnection = 1;
};
