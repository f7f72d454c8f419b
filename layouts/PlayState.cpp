/*
 * Keeps the transport state of one connection (live or playback, play mode, speed, slider
 * position, the first-play flag and the recorded start time) and turns each operator command into
 * a TransportAction for the caller to carry out. Commands given in live pictures go through
 * EnterPlayback, which only sets flags for closing and reopening channels. Commands given in
 * playback build the image-control request at once through Request. MoveSlider is the one place a
 * slider position becomes the speed, and it may add its own re-sent request ahead of the
 * command's. For a recorded session, TakeRecordedSessionStart must run before SessionPlayRequest,
 * which reads the start time it stores.
 */
#include "layouts/PlayState.h"

#include "diagnostics/DebugLog.h"

#include <algorithm>
#include <utility>

namespace {

// Formats the unit's time for the log: its seconds, and 1 or 0 for whether the DST-unknown bit is
// set in its flags.
QString TimestampLine(UnitClock::UnitTime time)
{
    return QStringLiteral("Timestamp received from unit : time_t = %1 DST Unknown flag = %2")
        .arg(time.seconds)
        .arg((time.flags & UnitClock::DstUnknownFlag) ? 1 : 0);
}

} // namespace

PlayState::PlayState() = default;

// The start time is left alone, but with m_firstPlay set again the next TakeRecordedSessionStart
// recomputes it from the unit's time.
void PlayState::ResetForNewConnection()
{
    m_playback = false;
    m_playMode = Play;
    m_speed = NormalSpeed;
    m_slider = SliderMinimum;
    m_firstPlay = true;
}

// Without `from` the stored start time stays, so playback resumes where it last stopped;
// m_firstPlay is not touched.
void PlayState::BeginRecordedSession(std::optional<UnitClock::UnitTime> from)
{
    m_playback = true;
    m_playMode = Play;
    m_speed = NormalSpeed;
    m_slider = SliderMinimum;
    if (from)
        m_lastPlayTime = *from;
}

// Example: rewinding at speed 8 gives -8; play, fast forward and pause send m_speed as stored.
qint32 PlayState::WireSpeed() const
{
    return m_playMode == Rewind ? -m_speed : m_speed;
}

// The request takes the current play mode and the speed exactly as given, so callers set the mode
// first and pass a speed that is already signed.
Messages::ImageControlRequest PlayState::Request(quint32 cameraMask, qint32 wireSpeed) const
{
    return Messages::RecordedImageControl(cameraMask, m_playMode, wireSpeed);
}

Messages::ImageControlRequest PlayState::RecordedRequest(quint32 cameraMask) const
{
    return Request(cameraMask, WireSpeed());
}

// Slider positions run from 6 to 11; anything else is pulled to the nearer end.
int PlayState::ClampSlider(int position)
{
    return std::clamp(position, SliderMinimum, SliderMaximum);
}

// Steps up one position and wraps from the top back to the bottom: 8 gives 9, and 11 gives 6.
int PlayState::NextSliderStep(int position)
{
    return position + 1 > SliderMaximum ? SliderMinimum : ClampSlider(position + 1);
}

// Each slider step doubles the pace: position 6 gives 1 << (6 - 5) = 2, shown as "x2", and 11
// gives 1 << 6 = 64.
QString PlayState::PaceLabel(int position)
{
    return QStringLiteral("x%1").arg(1 << (ClampSlider(position) - NormalSpeed));
}

// Only sets the state and the channel flags, and adds no request, because the reopened video
// channel starts the recorded session. The slider is not moved, and when enablePlayControls is
// false the optional stays empty, so the controls are left as they are.
PlayState::TransportAction PlayState::EnterPlayback(quint32 mode, qint32 speed, bool loggedIn, bool enablePlayControls)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("EnterPlayback()"));
    TransportAction action;
    action.hideResolutionAndTelemetry = true;
    if (enablePlayControls)
        action.enablePlayControls = true;
    // Channels are closed only when a video session is logged in; otherwise nothing is open to
    // close before the reopen.
    if (loggedIn) {
        action.sendChannelClose = true;
        action.closeVideoChannel = true;
    }
    m_playback = true;
    m_playMode = mode;
    m_speed = speed;
    action.reopenVideoChannel = true;
    return action;
}

// Leaves play mode, speed and slider as they were; only m_playback goes back to false, so the
// video channel reopens in live mode.
PlayState::TransportAction PlayState::Live(bool loggedIn, bool fromToolbar)
{
    TransportAction action;
    action.buttons = Buttons::PlaySet;
    action.enablePlayControls = false;
    if (loggedIn) {
        action.sendChannelClose = true;
        WriteDebugLine(Diagnostics::General, QStringLiteral("Playback->Live transition : calling CloseSocket()"));
        action.closeVideoChannel = true;
        // The control channel is closed only with a logged-in session, but it is opened again in
        // every case.
        action.closeTcpControlChannel = true;
    }
    WriteDebugLine(Diagnostics::General, fromToolbar ? QStringLiteral("mnuLiveClick: Setting FreshConnection FALSE")
                                                     : QStringLiteral("mmcmdLiveClick: Setting FreshConnection FALSE"));
    action.clearFreshConnection = true;
    m_playback = false;
    action.reopenVideoChannel = true;
    action.openTcpControlChannel = true;
    return action;
}

// The position is written into the action even when nothing changes, so the caller always shows
// the slider where the state has it.
void PlayState::MoveSlider(int position, quint32 cameraMask, TransportAction& action)
{
    const int p = ClampSlider(position);
    action.sliderPosition = p;
    if (p == m_slider)
        return;
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("TrackBar1Change()"));
    m_slider = p;
    // The slider position is the speed itself: position 9 stores speed 9, while NormalSpeed 5 lies
    // below the slider's range.
    m_speed = p;
    WriteDebugLine(Diagnostics::General, QStringLiteral("Pace = %1").arg(p));
    // Example: rewinding with the slider moved from 6 to 9 stores speed 9 and adds a request with
    // speed -9; in play or pause only the state changes.
    if (m_playback && (m_playMode == Rewind || m_playMode == FastForward))
        action.sliderRequest = RecordedRequest(cameraMask);
}

PlayState::TransportAction PlayState::PlayCommand(quint32 cameraMask, bool loggedIn)
{
    TransportAction action;
    if (m_playback) {
        // The slider goes back first, in the mode it was in: a rewind or fast forward is re-sent at the
        // slider's new speed before the play request.
        MoveSlider(SliderMinimum, cameraMask, action);
        // Play always asks for NormalSpeed 5, which no slider position gives, so the speed
        // MoveSlider stored is overwritten.
        m_playMode = Play;
        m_speed = NormalSpeed;
        action.request = Request(cameraMask, NormalSpeed);
    } else {
        // In live mode the slider's move re-sends nothing, and the reopened session plays at normal speed.
        TransportAction slid;
        MoveSlider(SliderMinimum, cameraMask, slid);
        // The discarded action only moved the stored slider. The action returned is
        // EnterPlayback's, with both control-channel flags added so the control channel is cycled
        // along with the video channel.
        action = EnterPlayback(Play, NormalSpeed, loggedIn, true);
        action.closeTcpControlChannel = true;
        action.openTcpControlChannel = true;
    }
    // Both branches end with the slider shown at its minimum and the play set of buttons.
    action.sliderPosition = SliderMinimum;
    action.buttons = Buttons::PlaySet;
    return action;
}

// From live there is no request: EnterPlayback starts rewinding at the slider's speed on the
// reopened channel. In playback the speed is negated by hand, so slider 10 sends -10.
PlayState::TransportAction PlayState::RewindCommand(quint32 cameraMask, bool loggedIn)
{
    if (!m_playback)
        return EnterPlayback(Rewind, m_slider, loggedIn, true);
    TransportAction action;
    m_playMode = Rewind;
    m_speed = m_slider;
    action.request = Request(cameraMask, -m_speed);
    return action;
}

// Takes no login flag because it never enters playback from live.
PlayState::TransportAction PlayState::ForwardCommand(quint32 cameraMask)
{
    TransportAction action;
    if (!m_playback) {
        // The button is enabled only in playback; a stray click changes nothing.
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("Forward ignored in live mode"));
        return action;
    }
    m_playMode = FastForward;
    m_speed = m_slider;
    action.request = Request(cameraMask, m_speed);
    return action;
}

// This pause sends speed 0, while the toolbar pause sends 1; both show the pause set of buttons.
PlayState::TransportAction PlayState::PauseCommand(quint32 cameraMask)
{
    TransportAction action;
    if (!m_playback) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("Pause ignored in live mode"));
        return action;
    }
    m_playMode = PauseOrStep;
    m_speed = 0;
    action.request = Request(cameraMask, 0);
    action.buttons = Buttons::PauseSet;
    return action;
}

// From live, the speed EnterPlayback stored from m_slider is replaced by 1 right after, and the
// pause request waits 200 ms behind the reopen. In playback it goes out at once with no channel
// change.
PlayState::TransportAction PlayState::ToolbarPause(quint32 cameraMask, bool loggedIn)
{
    TransportAction action;
    if (!m_playback) {
        action = EnterPlayback(PauseOrStep, m_slider, loggedIn, true);
        // The pause request follows the reopened session's play request.
        action.requestDelayMs = 200;
    }
    m_playMode = PauseOrStep;
    m_speed = 1;
    action.request = Request(cameraMask, 1);
    action.buttons = Buttons::PauseSet;
    return action;
}

// Steps one frame back with speed -1. From live, -1 becomes the entered session's speed and the
// play controls are left as they were; in playback m_speed keeps its value and only the request
// carries -1.
PlayState::TransportAction PlayState::FrameReview(quint32 cameraMask, bool loggedIn)
{
    if (!m_playback)
        return EnterPlayback(PauseOrStep, -1, loggedIn, false);
    TransportAction action;
    m_playMode = PauseOrStep;
    action.request = Request(cameraMask, -1);
    return action;
}

// Like FrameReview with speed 1, one frame forward.
PlayState::TransportAction PlayState::FrameAdvance(quint32 cameraMask, bool loggedIn)
{
    if (!m_playback)
        return EnterPlayback(PauseOrStep, 1, loggedIn, false);
    TransportAction action;
    m_playMode = PauseOrStep;
    action.request = Request(cameraMask, 1);
    return action;
}

// The slider steps up with the mode still as it was, so when already rewinding, the slider's
// re-sent request goes out at the new speed ahead of this one. Example: slider 11 wraps to 6 and
// sends -6. No channel flags are set, so both requests go out on the channel as it is.
PlayState::TransportAction PlayState::RewindDoubleClick(quint32 cameraMask)
{
    TransportAction action;
    MoveSlider(NextSliderStep(m_slider), cameraMask, action);
    m_playMode = Rewind;
    m_speed = m_slider;
    action.sliderPosition = m_slider;
    action.request = Request(cameraMask, -m_speed);
    return action;
}

// The forward counterpart of RewindDoubleClick, with a positive speed.
PlayState::TransportAction PlayState::ForwardDoubleClick(quint32 cameraMask)
{
    TransportAction action;
    MoveSlider(NextSliderStep(m_slider), cameraMask, action);
    m_playMode = FastForward;
    m_speed = m_slider;
    action.sliderPosition = m_slider;
    action.request = Request(cameraMask, m_speed);
    return action;
}

// Example: NextSpeed (-6) with the slider at 11 gives 6, and a speed of 20 gives 11.
PlayState::TransportAction PlayState::ToolbarSpeedChangeFF(int speed, quint32 cameraMask, bool loggedIn)
{
    // The slider holds every speed the toolbar can ask for, so a value outside its range is clamped into it.
    const int s = speed == NextSpeed ? NextSliderStep(m_slider) : ClampSlider(speed);
    TransportAction action;
    if (m_playback) {
        // The mode changes first, so the slider's own handler already asks for the new speed once.
        m_playMode = FastForward;
        m_speed = s;
        MoveSlider(s, cameraMask, action);
        action.request = Request(cameraMask, s);
    } else {
        // In live the slider's move re-sends nothing; it only updates the stored slider and speed
        // before EnterPlayback sets them for the new session.
        TransportAction slid;
        MoveSlider(s, cameraMask, slid);
        action = EnterPlayback(FastForward, s, loggedIn, true);
        action.sliderPosition = s;
    }
    return action;
}

// The rewind counterpart of ToolbarSpeedChangeFF: in playback the request carries -s, so s = 8
// sends -8.
PlayState::TransportAction PlayState::ToolbarSpeedChangeREW(int speed, quint32 cameraMask, bool loggedIn)
{
    const int s = speed == NextSpeed ? NextSliderStep(m_slider) : ClampSlider(speed);
    TransportAction action;
    if (m_playback) {
        m_playMode = Rewind;
        m_speed = s;
        MoveSlider(s, cameraMask, action);
        action.request = Request(cameraMask, -s);
    } else {
        TransportAction slid;
        MoveSlider(s, cameraMask, slid);
        action = EnterPlayback(Rewind, s, loggedIn, true);
        action.sliderPosition = s;
    }
    return action;
}

// When the position is unchanged, or in live, play or pause, the returned action is empty; the
// state may still have changed.
PlayState::TransportAction PlayState::SliderChanged(int position, quint32 cameraMask)
{
    TransportAction action;
    MoveSlider(position, cameraMask, action);
    // The slider is already where it was moved to; its re-sent request is the whole action.
    action.sliderPosition.reset();
    // std::exchange moves the slider's request into request and leaves sliderRequest empty, so the
    // caller sends it only once.
    action.request = std::exchange(action.sliderRequest, std::nullopt);
    return action;
}

// Neither the slider nor m_playback changes, and the stored start time is not updated; only this
// request starts from `from`.
PlayState::TransportAction PlayState::Goto(quint32 cameraMask, UnitClock::UnitTime from)
{
    TransportAction action;
    m_playMode = Play;
    m_speed = NormalSpeed;
    action.request = Messages::RecordedImageControl(cameraMask, Play, NormalSpeed, from);
    action.buttons = Buttons::PlaySet;
    return action;
}

// The stored flags lose the DST-unknown bit. On the first play, reply seconds 1000 store 400, and
// seconds 100 store -500 once converted back. Later plays keep the stored value unless rewinding.
UnitClock::UnitTime PlayState::TakeRecordedSessionStart(UnitClock::UnitTime replyTime, bool featureReply)
{
    const quint32 flags = replyTime.flags & ~UnitClock::DstUnknownFlag;
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("FirstPlay = ") + (m_firstPlay ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    if (m_firstPlay) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("Setting First Play to FALSE"));
        m_firstPlay = false;
        WriteDebugLine(Diagnostics::General,
                       featureReply ? QStringLiteral("Assigning msg_tcp_srv_feature_connect_reply.timestamp_u minus 10 "
                                                     "mins to g_LastPlayTime ")
                                    : QStringLiteral("Assigning msg_tcp_srv_connect_reply.timestamp_u minus 10 mins to "
                                                     "g_LastPlayTime "));
        WriteDebugLine(Diagnostics::General, TimestampLine(replyTime));
        // Unsigned arithmetic: a unit time near the bottom of the range wraps instead of overflowing.
        m_lastPlayTime = {qint32(quint32(replyTime.seconds) - quint32(FirstPlayLeadSeconds)), flags};
    } else {
        WriteDebugLine(Diagnostics::General, QStringLiteral("First Play is false - Not Assigning g_LastPlayTime "));
    }
    // Runs after the first-play branch, so on a first session that rewinds, the ten-minute lead is
    // computed and then replaced by the unit's present time.
    if (m_playMode == Rewind) {
        WriteDebugLine(Diagnostics::General, TimestampLine(replyTime));
        m_lastPlayTime = {replyTime.seconds, flags};
    }
    return m_lastPlayTime;
}

// Rewinding sessions get a negative speed through WireSpeed; the log prints the start time as its
// 64-bit value.
Messages::ImageControlRequest PlayState::SessionPlayRequest(quint32 cameraMask) const
{
    WriteDebugLine(Diagnostics::General, QStringLiteral("Sending Play request ----> = FromTime = %1 ToTime = "
                                                        "0xFFFFFFFFFFFFFFFF")
                                             .arg(m_lastPlayTime.toU64()));
    return Messages::RecordedImageControl(cameraMask, m_playMode, WireSpeed(), m_lastPlayTime);
}

// From live the entered session's speed is -1, while in playback it becomes 1. In both cases
// enablePlayControls is set to false here, after EnterPlayback left it empty.
PlayState::TransportAction PlayState::OpenForEvents(quint32 cameraMask, bool loggedIn)
{
    TransportAction action;
    if (m_playback) {
        m_playMode = PauseOrStep;
        m_speed = 1;
        action.request = Request(cameraMask, 1);
    } else {
        action = EnterPlayback(PauseOrStep, -1, loggedIn, false);
    }
    action.enablePlayControls = false;
    action.sliderPosition = SliderMinimum;
    action.buttons = Buttons::PauseSet;
    return action;
}

// Neither m_playback nor the stored start time changes; only the request carries `from`.
PlayState::TransportAction PlayState::ReplayEvent(quint32 cameraMask, UnitClock::UnitTime from, bool still)
{
    TransportAction action;
    m_playMode = still ? PauseOrStep : Play;
    m_speed = still ? 1 : NormalSpeed;
    action.request = Messages::RecordedImageControl(cameraMask, m_playMode, m_speed, from);
    action.sliderPosition = SliderMinimum;
    action.buttons = still ? Buttons::PauseSet : Buttons::PlaySet;
    return action;
}
