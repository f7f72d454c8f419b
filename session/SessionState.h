#pragma once

#include "protocol/ConnectModes.h"
#include "protocol/MessageFields.h"
#include "protocol/Ports.h"
#include "protocol/UnitClock.h"

#include <QString>
#include <array>

// What the viewer knows about the session with one unit: set up by Connect, filled by the unit's rejects
// and replies, and returned to the no-session state by Disconnect.
struct SessionState
{
    enum LoginState : int
    {
        LoggedOut = 0,
        InProgress = 1,
        LoggedIn = 3,
    };

    // The twelve access rights in the order the unit reports them.
    enum Right : int
    {
        Live,
        Play,
        Telem,
        Event,
        Admin,
        PWD,
        PWOnce,
        ViewAll,
        MCI,
        Export,
        Web,
        Text,
        RightCount
    };

    // What the session was opened for; also the connection mode of the video channel's connect.
    enum Request : int
    {
        LiveRequest = ConnectModes::Live,
        PlaybackRequest = ConnectModes::Playback,
        CommandLinePlay = ConnectModes::CommandLinePlayback,
        Administration = ConnectModes::Administration,
    };

    enum class ControlTransport
    {
        Udp,
        Tcp
    };

    static constexpr int MaxCameras = 16;

    LoginState loginState = LoggedOut;
    bool connected = false;
    QString unitAddress = QStringLiteral("127.0.0.1");
    quint16 unitPort = Ports::DefaultUnitPort;
    ControlTransport controlTransport = ControlTransport::Udp;
    quint32 channelId = 0;

    int cameraCount = 0; // 0..16
    quint32 viewableMask = 0;
    quint32 telemetryMask = 0;
    quint32 failedMask = 0;
    quint32 interval = 0;
    UnitClock::UnitTime unitTime;
    std::array<QString, MaxCameras> titles;

    quint32 identityCode = 0;
    quint32 unitVersion = 0;
    quint32 videoStandard = 0;
    QString unitId;
    QString machineName;

    std::array<quint32, RightCount> accessRights{};
    std::array<bool, RightCount> offeredRights{};
    bool playbackAllowed = true;

    bool relayAvailable = false;
    bool posTextAvailable = false;

    // The current login. The password as typed is never kept: only what the unit's own checks need.
    QByteArray userName;
    QByteArray encodedPassword;
    QByteArray keyText; // the unit's key of the login, which encodes every password sent to it

    Request sessionRequest = LiveRequest;

    bool hasRight(Right right) const { return accessRights[size_t(right)] == 1; }

    static QString loginStateName(LoginState state)
    {
        switch (state) {
        case LoggedOut:
            return QStringLiteral("LOGGED OUT");
        case InProgress:
            return QStringLiteral("IN PROGRESS");
        case LoggedIn:
            return QStringLiteral("LOGGED IN");
        }
        return QStringLiteral("UNKNOWN");
    }
};
