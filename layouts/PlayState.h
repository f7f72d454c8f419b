#pragma once

#include "protocol/StatusMessages.h"
#include "protocol/UnitClock.h"

#include <QString>
#include <optional>

// Live or recorded pictures, the play mode and the replay speed of a session, and the start time of recorded
// sessions. Every transport command is decided here and returned as a TransportAction; the main window only
// carries the action out (channels, buttons, slider, the control transport), so the rules can be checked
// without widgets or sockets.
class PlayState
{
public:
    static constexpr int SliderMinimum = 6;
    static constexpr int SliderMaximum = 11;
    static constexpr qint32 NormalSpeed = 5;
    // A toolbar speed event carrying this value asks for the next slider step.
    static constexpr int NextSpeed = -6;
    static constexpr quint32 Play = Messages::PlayForward;
    static constexpr quint32 Rewind = Messages::PlayRewind;
    static constexpr quint32 FastForward = Messages::PlayFastForward;
    static constexpr quint32 PauseOrStep = Messages::PlayPauseOrStep;
    // Seconds before the unit's time at which the first recorded session of a connection starts.
    static constexpr qint32 FirstPlayLeadSeconds = 600;

    enum class Buttons
    {
        Unchanged,
        PlaySet,  // Rewind and Forward shown, frame steps hidden
        PauseSet, // Frame Review and Frame Advance shown
    };

    // What the window does for one command, in this order: hide the resolution and telemetry controls,
    // enable or disable the play controls, close the channels (ChannelClose 1 first, only when the video
    // session is logged in), clear the fresh-connection flag, reopen the channels, move the slider, send the
    // slider's own request, send the request (after requestDelayMs when not 0), then switch the button set.
    struct TransportAction
    {
        bool hideResolutionAndTelemetry = false;
        std::optional<bool> enablePlayControls;
        bool sendChannelClose = false;       // ChannelClose with value 1
        bool closeVideoChannel = false;      // mark the session not logged in and close the video channel
        bool closeTcpControlChannel = false; // when it is connected
        bool clearFreshConnection = false;
        bool reopenVideoChannel = false;    // opens in the mode of Playback()
        bool openTcpControlChannel = false; // OpenTCPControlChannel when the session does not use UDP
        std::optional<int> sliderPosition;
        // What the slider's change handler re-sent when the command moved the slider while rewinding or
        // fast forwarding.
        std::optional<Messages::ImageControlRequest> sliderRequest;
        std::optional<Messages::ImageControlRequest> request;
        int requestDelayMs = 0;
        Buttons buttons = Buttons::Unchanged;

        bool changesChannel() const { return reopenVideoChannel; }
    };

    PlayState();

    // Live pictures, play mode 0, speed 5, FirstPlay set; the start time of recorded sessions is kept.
    void ResetForNewConnection();

    bool Playback() const { return m_playback; }
    quint32 PlayMode() const { return m_playMode; }
    qint32 Speed() const { return m_speed; }
    int SliderPosition() const { return m_slider; }
    bool FirstPlay() const { return m_firstPlay; }
    UnitClock::UnitTime LastPlayTime() const { return m_lastPlayTime; }
    void SetLastPlayTime(UnitClock::UnitTime time) { m_lastPlayTime = time; }

    // The stored speed as the request carries it: negated while rewinding.
    qint32 WireSpeed() const;
    // The recorded request that re-asks for pictures after a camera or layout change: from 0, open end.
    Messages::ImageControlRequest RecordedRequest(quint32 cameraMask) const;

    // Transport commands. `loggedIn` is whether the video session is logged in; `cameraMask` the current
    // layout's mask. The toolbar variants differ only where the behaviour does.
    TransportAction Live(bool loggedIn, bool fromToolbar);
    TransportAction PlayCommand(quint32 cameraMask, bool loggedIn);
    TransportAction RewindCommand(quint32 cameraMask, bool loggedIn);
    TransportAction ForwardCommand(quint32 cameraMask);
    TransportAction PauseCommand(quint32 cameraMask);
    TransportAction ToolbarPause(quint32 cameraMask, bool loggedIn);
    TransportAction FrameReview(quint32 cameraMask, bool loggedIn);
    TransportAction FrameAdvance(quint32 cameraMask, bool loggedIn);
    TransportAction RewindDoubleClick(quint32 cameraMask);
    TransportAction ForwardDoubleClick(quint32 cameraMask);
    TransportAction ToolbarSpeedChangeFF(int speed, quint32 cameraMask, bool loggedIn);
    TransportAction ToolbarSpeedChangeREW(int speed, quint32 cameraMask, bool loggedIn);
    // The slider moved (TrackBar1Change). Re-sends the request while rewinding or fast forwarding. The
    // commands above move the slider through the same handler at the point of their own sequence (so with the
    // play mode as it is then), so the widget reporting their move again finds the stored position and
    // changes nothing.
    TransportAction SliderChanged(int position, quint32 cameraMask);
    // Go to a typed time: play from `from` (the DST-unknown flag already set).
    TransportAction Goto(quint32 cameraMask, UnitClock::UnitTime from);
    // The event panel opens: playback paused (play mode 3, speed 1), entered from live as Frame Review does,
    // with the play controls disabled and the pause set of buttons.
    TransportAction OpenForEvents(quint32 cameraMask, bool loggedIn);
    // An event replayed from its time: played (play mode 0, speed 5) or shown still (play mode 3, speed 1).
    TransportAction ReplayEvent(quint32 cameraMask, UnitClock::UnitTime from, bool still);

    // "x2" .. "x64" for slider positions 6 .. 11.
    static QString PaceLabel(int position);
    static int ClampSlider(int position);

    // A session asked for on the command line or by a connection file plays recordings from its first
    // connection: forward at normal speed from `from`, or from where playback last left off.
    void BeginRecordedSession(std::optional<UnitClock::UnitTime> from);

    // The connect reply of a recorded session fixes where it starts: ten minutes before the unit's time on
    // the first recorded session of a connection, the stored start on later ones, and the unit's present
    // time when rewinding. Returns the start time (g_LastPlayTime).
    UnitClock::UnitTime TakeRecordedSessionStart(UnitClock::UnitTime replyTime, bool featureReply);
    // The request that opens a recorded session from the stored start, with the current mode and speed.
    Messages::ImageControlRequest SessionPlayRequest(quint32 cameraMask) const;

private:
    // Live to recorded pictures for the commands that start playback.
    TransportAction EnterPlayback(quint32 mode, qint32 speed, bool loggedIn, bool enablePlayControls);
    Messages::ImageControlRequest Request(quint32 cameraMask, qint32 wireSpeed) const;
    // The slider's change handler, for the operator's moves and the program's alike: logs
    // "TrackBar1Change()" and "Pace = ", takes the position as the speed and, while rewinding or fast
    // forwarding in playback, re-sends the request (action.sliderRequest). Nothing when it is already there.
    void MoveSlider(int position, quint32 cameraMask, TransportAction& action);
    static int NextSliderStep(int position);

    bool m_playback = false;
    quint32 m_playMode = Play;
    qint32 m_speed = NormalSpeed;
    int m_slider = SliderMinimum;
    bool m_firstPlay = true;
    UnitClock::UnitTime m_lastPlayTime;
};
