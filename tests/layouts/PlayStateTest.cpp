/*
 * Checks PlayState, which turns each transport command into a TransportAction. The action says
 * which channels to close or reopen, how to set the buttons, slider and play controls, and which
 * recorded-image request, if any, to send. A parameterised suite runs each command inside
 * playback, where each sends one request and changes no channel. The other tests cover entering
 * playback from live, returning to live, the start time of recorded sessions and event replay.
 * InPlayback builds each starting state by replaying commands, so these tests also depend on the
 * slider position being kept as the speed.
 */
#include "layouts/PlayState.h"

#include "tests/support/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Camera mask for six cameras, used by every command.
constexpr quint32 Mask = 0x3F;
// End time of every recorded request; the log prints it as 0xFFFFFFFFFFFFFFFF.
constexpr quint64 AllOnes = UnitClock::OpenEnd;

// A play state in recorded pictures with the slider at `slider` and the given play mode.
PlayState InPlayback(int slider, quint32 playMode = PlayState::Play)
{
    // Play with a session enters playback with the slider at 6. Moving the slider in Play stores
    // the speed and sends nothing, and the mode command comes last so it goes out at that speed.
    PlayState play;
    play.PlayCommand(Mask, true);
    play.SliderChanged(slider, Mask);
    switch (playMode) {
    case PlayState::Rewind:
        play.RewindCommand(Mask, true);
        break;
    case PlayState::FastForward:
        play.ForwardCommand(Mask);
        break;
    case PlayState::PauseOrStep:
        play.PauseCommand(Mask);
        break;
    default:
        break;
    }
    return play;
}

// One row per command: the starting slider and mode, the command itself, and the expected play
// mode, wire speed, start time (0 when none is set) and buttons.
struct CommandCase
{
    const char* name;
    int slider;
    quint32 startMode;
    std::function<PlayState::TransportAction(PlayState&)> command;
    quint32 playMode;
    qint32 wireSpeed;
    quint64 from;
    PlayState::Buttons buttons;
};

class TransportRequest : public testing::TestWithParam<CommandCase>
{};

TEST_P(TransportRequest, SendsTheRecordedRequestOfTheCommand)
{
    const CommandCase& c = GetParam();
    PlayState play = InPlayback(c.slider, c.startMode);
    // The state is copied per row, so no command sees another row's changes.
    const PlayState::TransportAction action = c.command(play);
    ASSERT_TRUE(action.request.has_value());
    EXPECT_EQ(action.request->mode, Messages::RecordedImages);
    EXPECT_EQ(action.request->cameraMask, Mask);
    EXPECT_EQ(action.request->resolutionOrPlayMode, c.playMode);
    EXPECT_EQ(action.request->speed, c.wireSpeed);
    EXPECT_EQ(action.request->from.toU64(), c.from);
    // Every recorded request is open-ended, whichever command built it.
    EXPECT_EQ(action.request->to.toU64(), AllOnes);
    EXPECT_EQ(action.buttons, c.buttons);
    EXPECT_EQ(play.PlayMode(), c.playMode);
    // A command within playback never touches the channels.
    EXPECT_FALSE(action.changesChannel());
    EXPECT_FALSE(action.sendChannelClose);
    EXPECT_TRUE(play.Playback());
}

using B = PlayState::Buttons;
// A go-to start with flag 0x80, as GotoTime::GotoStartTime builds it.
const UnitClock::UnitTime GotoFrom{1078221630, 0x80};

// Play goes out at speed 5 whatever the slider. Rewind sends the slider negated (8 gives -8).
// Pause sends 0, toolbar pause 1, frame review -1 and frame advance 1. Double click and next speed
// at 11 wrap round to 6. A toolbar rewind speed of 3 comes out as -6. Goto switches to Play at 5
// from its own start time.
INSTANTIATE_TEST_SUITE_P(
    Commands, TransportRequest,
    testing::Values(
        CommandCase{"Play", 9, PlayState::FastForward, [](PlayState& p) { return p.PlayCommand(Mask, true); },
                    PlayState::Play, 5, 0, B::PlaySet},
        CommandCase{"Rewind", 8, PlayState::Play, [](PlayState& p) { return p.RewindCommand(Mask, true); },
                    PlayState::Rewind, -8, 0, B::Unchanged},
        CommandCase{"Forward", 10, PlayState::Play, [](PlayState& p) { return p.ForwardCommand(Mask); },
                    PlayState::FastForward, 10, 0, B::Unchanged},
        CommandCase{"Pause", 7, PlayState::Play, [](PlayState& p) { return p.PauseCommand(Mask); },
                    PlayState::PauseOrStep, 0, 0, B::PauseSet},
        CommandCase{"ToolbarPause", 7, PlayState::Play, [](PlayState& p) { return p.ToolbarPause(Mask, true); },
                    PlayState::PauseOrStep, 1, 0, B::PauseSet},
        CommandCase{"FrameReview", 7, PlayState::PauseOrStep, [](PlayState& p) { return p.FrameReview(Mask, true); },
                    PlayState::PauseOrStep, -1, 0, B::Unchanged},
        CommandCase{"FrameAdvance", 7, PlayState::PauseOrStep, [](PlayState& p) { return p.FrameAdvance(Mask, true); },
                    PlayState::PauseOrStep, 1, 0, B::Unchanged},
        CommandCase{"ForwardDoubleClickWraps", 11, PlayState::FastForward,
                    [](PlayState& p) { return p.ForwardDoubleClick(Mask); }, PlayState::FastForward, 6, 0,
                    B::Unchanged},
        CommandCase{"RewindDoubleClickSteps", 7, PlayState::Rewind,
                    [](PlayState& p) { return p.RewindDoubleClick(Mask); }, PlayState::Rewind, -8, 0, B::Unchanged},
        CommandCase{"ToolbarNextSpeedWraps", 11, PlayState::Play,
                    [](PlayState& p) { return p.ToolbarSpeedChangeFF(PlayState::NextSpeed, Mask, true); },
                    PlayState::FastForward, 6, 0, B::Unchanged},
        CommandCase{"ToolbarRewindSpeed", 6, PlayState::Play,
                    [](PlayState& p) { return p.ToolbarSpeedChangeREW(10, Mask, true); }, PlayState::Rewind, -10, 0,
                    B::Unchanged},
        CommandCase{"ToolbarSpeedClampedToSlider", 8, PlayState::Play,
                    [](PlayState& p) { return p.ToolbarSpeedChangeREW(3, Mask, true); }, PlayState::Rewind, -6, 0,
                    B::Unchanged},
        CommandCase{"SliderWhileForwarding", 6, PlayState::FastForward,
                    [](PlayState& p) { return p.SliderChanged(9, Mask); }, PlayState::FastForward, 9, 0, B::Unchanged},
        CommandCase{"SliderWhileRewinding", 6, PlayState::Rewind,
                    [](PlayState& p) { return p.SliderChanged(11, Mask); }, PlayState::Rewind, -11, 0, B::Unchanged},
        CommandCase{"Goto", 9, PlayState::Rewind, [](PlayState& p) { return p.Goto(Mask, GotoFrom); }, PlayState::Play,
                    5, GotoFrom.toU64(), B::PlaySet}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(PlayStateTest, FrameStepsLeaveTheStoredSpeed)
{
    // The frame steps send -1 and 1 on the wire, yet Speed() keeps the pause's 0.
    PlayState play = InPlayback(7, PlayState::PauseOrStep);
    play.FrameReview(Mask, true);
    EXPECT_EQ(play.Speed(), 0);
    play.FrameAdvance(Mask, true);
    EXPECT_EQ(play.Speed(), 0);
}

TEST(PlayStateTest, SliderInPlayOrPauseSendsNothing)
{
    // In Play, moving the slider to 9 stores 9 and logs "Pace = 9" but sends nothing.
    PlayState play = InPlayback(6);
    LogCapture log;
    EXPECT_FALSE(play.SliderChanged(9, Mask).request.has_value());
    EXPECT_EQ(play.Speed(), 9);
    EXPECT_EQ(log.count(QStringLiteral("Pace = 9")), 1);
    // The program moving the slider to where the state already is sends nothing and logs nothing.
    EXPECT_FALSE(play.SliderChanged(9, Mask).request.has_value());
    EXPECT_EQ(log.count(QStringLiteral("Pace = 9")), 1);
}

TEST(PlayStateTest, PaceLabel)
{
    const QStringList labels{QStringLiteral("x2"),  QStringLiteral("x4"),  QStringLiteral("x8"),
                             QStringLiteral("x16"), QStringLiteral("x32"), QStringLiteral("x64")};
    // Positions 6 to 11 read x2 to x64. The factor is 2 to the power of (position - 5), so 9 gives
    // x16.
    for (int position = 6; position <= 11; ++position)
        EXPECT_EQ(PlayState::PaceLabel(position), labels[position - 6]);
}

TEST(PlayStateTest, PlayFromLiveReopensTheChannelInPlayback)
{
    PlayState play;
    LogCapture log;
    // From live with a session, Play asks for the full close and reopen of both channels, sets the
    // slider to 6, enables the play controls and hides resolution and telemetry.
    const auto action = play.PlayCommand(Mask, true);
    EXPECT_TRUE(play.Playback());
    EXPECT_EQ(play.PlayMode(), PlayState::Play);
    EXPECT_EQ(play.Speed(), 5);
    EXPECT_TRUE(action.hideResolutionAndTelemetry);
    EXPECT_EQ(action.enablePlayControls, std::optional<bool>(true));
    EXPECT_TRUE(action.sendChannelClose);
    EXPECT_TRUE(action.closeVideoChannel);
    EXPECT_TRUE(action.reopenVideoChannel);
    EXPECT_TRUE(action.closeTcpControlChannel);
    EXPECT_TRUE(action.openTcpControlChannel);
    EXPECT_FALSE(action.request.has_value()); // the reopened session asks for its pictures
    EXPECT_EQ(action.sliderPosition, std::optional<int>(6));
    EXPECT_EQ(action.buttons, B::PlaySet);
    EXPECT_EQ(log.count(QStringLiteral("EnterPlayback()")), 1);
}

TEST(PlayStateTest, EnterPlaybackWithoutSessionSkipsChannelClose)
{
    PlayState play;
    // Without a session nothing is closed, but the channel is still reopened, and rewind starts at
    // slider 6 (wire speed -6).
    const auto action = play.RewindCommand(Mask, false);
    EXPECT_FALSE(action.sendChannelClose);
    EXPECT_FALSE(action.closeVideoChannel);
    EXPECT_TRUE(action.reopenVideoChannel);
    EXPECT_TRUE(play.Playback());
    EXPECT_EQ(play.PlayMode(), PlayState::Rewind);
    EXPECT_EQ(play.WireSpeed(), -6);
}

TEST(PlayStateTest, CommandsFromLiveEnterPlayback)
{
    struct Case
    {
        const char* name;
        std::function<PlayState::TransportAction(PlayState&)> command;
        quint32 playMode;
        qint32 speed;
        std::optional<bool> enable;
        std::optional<qint32> delayedSpeed;
    };
    // From live, each command closes and reopens the video channel but leaves the TCP control
    // channel alone. Frame steps leave the play controls untouched, and toolbar speed steps enable
    // them and store the speed unsigned. Only toolbar pause returns a request, to be sent 200 ms
    // later at speed 1.
    const std::vector<Case> cases{
        {"FrameReview", [](PlayState& p) { return p.FrameReview(Mask, true); }, 3, -1, std::nullopt, std::nullopt},
        {"FrameAdvance", [](PlayState& p) { return p.FrameAdvance(Mask, true); }, 3, 1, std::nullopt, std::nullopt},
        {"ToolbarFF", [](PlayState& p) { return p.ToolbarSpeedChangeFF(9, Mask, true); }, 2, 9, true, std::nullopt},
        {"ToolbarREW", [](PlayState& p) { return p.ToolbarSpeedChangeREW(8, Mask, true); }, 1, 8, true, std::nullopt},
        {"ToolbarPause", [](PlayState& p) { return p.ToolbarPause(Mask, true); }, 3, 1, true, 1},
    };
    for (const Case& c : cases) {
        PlayState play;
        const auto action = c.command(play);
        EXPECT_TRUE(play.Playback()) << c.name;
        EXPECT_EQ(play.PlayMode(), c.playMode) << c.name;
        EXPECT_EQ(play.Speed(), c.speed) << c.name;
        EXPECT_TRUE(action.sendChannelClose && action.closeVideoChannel && action.reopenVideoChannel) << c.name;
        EXPECT_FALSE(action.closeTcpControlChannel) << c.name;
        EXPECT_EQ(action.enablePlayControls, c.enable) << c.name;
        if (c.delayedSpeed) {
            ASSERT_TRUE(action.request.has_value()) << c.name;
            EXPECT_EQ(action.request->speed, *c.delayedSpeed);
            EXPECT_EQ(action.requestDelayMs, 200);
        } else {
            EXPECT_FALSE(action.request.has_value()) << c.name;
        }
    }
}

TEST(PlayStateTest, ForwardAndPauseButtonsDoNothingInLive)
{
    PlayState play;
    EXPECT_FALSE(play.ForwardCommand(Mask).request.has_value());
    EXPECT_FALSE(play.PauseCommand(Mask).request.has_value());
    EXPECT_FALSE(play.Playback());
}

TEST(PlayStateTest, LiveClosesAndReopensTheChannel)
{
    // Live takes the same full set of steps whether the state was in playback or already live.
    for (bool startInPlayback : {true, false}) {
        PlayState play;
        if (startInPlayback)
            play.PlayCommand(Mask, true);
        LogCapture log;
        const auto action = play.Live(true, false);
        EXPECT_FALSE(play.Playback());
        EXPECT_TRUE(action.sendChannelClose);
        EXPECT_TRUE(action.closeVideoChannel);
        EXPECT_TRUE(action.closeTcpControlChannel);
        EXPECT_TRUE(action.clearFreshConnection);
        EXPECT_TRUE(action.reopenVideoChannel);
        EXPECT_TRUE(action.openTcpControlChannel);
        EXPECT_EQ(action.enablePlayControls, std::optional<bool>(false));
        EXPECT_EQ(action.buttons, B::PlaySet);
        EXPECT_FALSE(action.request.has_value());
        EXPECT_EQ(log.count(QStringLiteral("Playback->Live transition : calling CloseSocket()")), 1);
        EXPECT_EQ(log.count(QStringLiteral("mmcmdLiveClick: Setting FreshConnection FALSE")), 1);
    }
    PlayState play;
    LogCapture log;
    // With the first argument false there is no session, so nothing is closed. The second argument
    // set to true switches the log line to the mnuLiveClick wording.
    const auto action = play.Live(false, true);
    EXPECT_FALSE(action.sendChannelClose);
    EXPECT_TRUE(action.reopenVideoChannel);
    EXPECT_EQ(log.count(QStringLiteral("mnuLiveClick: Setting FreshConnection FALSE")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Playback->Live transition : calling CloseSocket()")), 0);
}

TEST(PlayStateTest, FirstPlayStartsTenMinutesBeforeTheUnitThenResumes)
{
    // Flags 0x80 | 0x100: the start drops 0x80 and keeps 0x100.
    const UnitClock::UnitTime unitTime{1'700'000'000, 0x80 | 0x100};
    PlayState play;
    play.PlayCommand(Mask, true);
    LogCapture log;
    // The first play starts 600 seconds before the unit's time, so 1'700'000'000 becomes
    // 1'699'999'400, and FirstPlay turns false.
    const UnitClock::UnitTime first = play.TakeRecordedSessionStart(unitTime, false);
    EXPECT_EQ(first, (UnitClock::UnitTime{1'700'000'000 - 600, 0x100}));
    EXPECT_FALSE(play.FirstPlay());
    EXPECT_EQ(log.count(QStringLiteral("Setting First Play to FALSE")), 1);
    EXPECT_EQ(
        log.count(QStringLiteral("Assigning msg_tcp_srv_connect_reply.timestamp_u minus 10 mins to g_LastPlayTime ")),
        1);
    EXPECT_EQ(log.count(QStringLiteral("Timestamp received from unit : time_t = 1700000000 DST Unknown flag = 1")), 1);

    const auto request = play.SessionPlayRequest(Mask);
    EXPECT_EQ(request, Messages::RecordedImageControl(Mask, PlayState::Play, 5, first));
    EXPECT_EQ(log.count(QStringLiteral("Sending Play request ----> = FromTime = %1 ToTime = 0xFFFFFFFFFFFFFFFF")
                            .arg(first.toU64())),
              1);

    // Back to live and play again: the unit's clock has moved on, the start stays.
    play.Live(true, false);
    // A later play on the same connection reuses the first start and ignores the newer unit time.
    play.PlayCommand(Mask, true);
    EXPECT_EQ(play.TakeRecordedSessionStart({1'700'005'000, 0}, false), first);
    EXPECT_EQ(log.count(QStringLiteral("First Play is false - Not Assigning g_LastPlayTime ")), 1);

    // Rewind starts at the unit's present time.
    play.Live(true, false);
    // Rewind instead takes the unit's present time with 0x80 cleared, and its session request goes
    // out at -6.
    play.RewindCommand(Mask, true);
    const UnitClock::UnitTime now{1'700'009'000, 0x80};
    EXPECT_EQ(play.TakeRecordedSessionStart(now, false), (UnitClock::UnitTime{1'700'009'000, 0}));
    EXPECT_EQ(play.SessionPlayRequest(Mask).speed, -6);

    // A new connection plays ten minutes back again.
    play.ResetForNewConnection();
    EXPECT_TRUE(play.FirstPlay());
    EXPECT_FALSE(play.Playback());
    play.PlayCommand(Mask, true);
    EXPECT_EQ(play.TakeRecordedSessionStart({1'700'020'000, 0}, true), (UnitClock::UnitTime{1'700'019'400, 0}));
    EXPECT_EQ(log.count(QStringLiteral(
                  "Assigning msg_tcp_srv_feature_connect_reply.timestamp_u minus 10 mins to g_LastPlayTime ")),
              1);
}

TEST(PlayStateTest, FirstPlayNearTheStartOfTheClockDoesNotOverflow)
{
    PlayState play;
    play.PlayCommand(Mask, true);
    // Subtracting 600 from min + 10 wraps around the 32-bit range: min - 590 comes out as max -
    // 589.
    const auto start = play.TakeRecordedSessionStart({std::numeric_limits<qint32>::min() + 10, 0}, false);
    EXPECT_EQ(start.seconds, std::numeric_limits<qint32>::max() - 589);
}

} // namespace

// In live mode the slider's move (a toolbar speed step that starts playback) is logged and taken as the
// speed, but re-sends nothing: the reopened session asks for its pictures.
TEST(PlayStateTest, SliderMovedFromLiveModeResendsNothing)
{
    for (const bool forward : {true, false}) {
        // Playback is entered as a rewind at 6 and then left, so the state is live.
        PlayState play = InPlayback(6, PlayState::Rewind);
        play.Live(true, false);
        LogCapture log;
        // Each toolbar step puts the slider at 9, stores 9 as the speed and logs the slider
        // handler's lines once. It gives neither a slider request nor a picture request; only the
        // reopen.
        const PlayState::TransportAction action =
            forward ? play.ToolbarSpeedChangeFF(9, Mask, true) : play.ToolbarSpeedChangeREW(9, Mask, true);
        EXPECT_FALSE(action.sliderRequest.has_value()) << forward;
        EXPECT_FALSE(action.request.has_value()) << forward;
        EXPECT_TRUE(action.reopenVideoChannel) << forward;
        EXPECT_EQ(action.sliderPosition, std::optional<int>(9)) << forward;
        EXPECT_EQ(play.Speed(), 9) << forward;
        EXPECT_EQ(log.count(QStringLiteral("TrackBar1Change()")), 1) << forward;
        EXPECT_EQ(log.count(QStringLiteral("Pace = 9")), 1) << forward;
    }
}

namespace {

TEST(PlayStateTest, TheEventPanelPausesPlaybackOrEntersItFromLiveAsFrameReviewDoes)
{
    PlayState playing = InPlayback(9, PlayState::FastForward);
    // While fast forwarding at 9, the event panel pauses at speed 1 on the same channel, disables
    // the play controls and puts the slider at its minimum.
    const PlayState::TransportAction paused = playing.OpenForEvents(Mask, true);
    ASSERT_TRUE(paused.request.has_value());
    EXPECT_EQ(paused.request->resolutionOrPlayMode, PlayState::PauseOrStep);
    EXPECT_EQ(paused.request->speed, 1);
    EXPECT_FALSE(paused.reopenVideoChannel);
    EXPECT_EQ(paused.enablePlayControls, std::optional<bool>(false));
    EXPECT_EQ(paused.sliderPosition, std::optional<int>(PlayState::SliderMinimum));
    EXPECT_EQ(paused.buttons, PlayState::Buttons::PauseSet);

    PlayState live;
    // From live it closes and reopens the channel as frame review does, entering PauseOrStep with
    // speed -1 and sending no request.
    const PlayState::TransportAction entered = live.OpenForEvents(Mask, true);
    EXPECT_TRUE(entered.sendChannelClose);
    EXPECT_TRUE(entered.closeVideoChannel);
    EXPECT_TRUE(entered.reopenVideoChannel);
    EXPECT_FALSE(entered.request.has_value());
    EXPECT_EQ(entered.enablePlayControls, std::optional<bool>(false));
    EXPECT_TRUE(live.Playback());
    EXPECT_EQ(live.PlayMode(), PlayState::PauseOrStep);
    EXPECT_EQ(live.Speed(), -1);
}

TEST(PlayStateTest, AnEventIsReplayedFromItsTimePlayedOrStill)
{
    const UnitClock::UnitTime when{1700000000, 0};
    // `still` chooses between playing at 5 with Play set and pausing at speed 1 with Pause set.
    const struct
    {
        bool still;
        quint32 mode;
        qint32 speed;
        PlayState::Buttons buttons;
    } cases[] = {{false, PlayState::Play, 5, PlayState::Buttons::PlaySet},
                 {true, PlayState::PauseOrStep, 1, PlayState::Buttons::PauseSet}};
    for (const auto& c : cases) {
        PlayState play = InPlayback(6, PlayState::PauseOrStep);
        // The replay uses the event's own camera mask 0x4 and starts open-ended from the event's
        // time, whatever pause came before.
        const PlayState::TransportAction action = play.ReplayEvent(0x4, when, c.still);
        ASSERT_TRUE(action.request.has_value());
        EXPECT_EQ(action.request->mode, Messages::RecordedImages);
        EXPECT_EQ(action.request->cameraMask, 0x4u);
        EXPECT_EQ(action.request->resolutionOrPlayMode, c.mode);
        EXPECT_EQ(action.request->speed, c.speed);
        EXPECT_EQ(action.request->from, when);
        EXPECT_EQ(action.request->to.toU64(), AllOnes);
        EXPECT_EQ(action.buttons, c.buttons);
        EXPECT_EQ(play.PlayMode(), c.mode);
    }
}

} // namespace
