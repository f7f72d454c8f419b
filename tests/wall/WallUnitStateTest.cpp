/*
 * Tests the reconnect pause sequence and the per-unit connection state. The tests drive
 * WallUnitState through connected, lost, loginRefused, connecting, stop and tick calls. A Recorder
 * watches the reconnectDue, loginQuestion and changed signals. Ticks are mostly called by hand so
 * pauses count in whole seconds, and one test waits on the state's own timer instead. Captions are
 * checked as they change and, for each phase, through the static Caption.
 */
#include "wall/WallUnitState.h"

#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"
#include "wall/ReconnectPause.h"

#include <gtest/gtest.h>
#include <vector>

using Phase = WallUnitState::Phase;

TEST(ReconnectPause, DoublesFromOneSecondToThirtyAndStartsOverAfterAGoodConnection)
{
    ReconnectPause pause;
    std::vector<int> pauses;
    for (int i = 0; i < 8; ++i)
        pauses.push_back(pause.next());
    // Each pause doubles the last one and is capped at 30: 16 * 2 = 32 becomes 30.
    EXPECT_EQ(pauses, (std::vector<int>{1, 2, 4, 8, 16, 30, 30, 30}));
    pause.reset();
    EXPECT_EQ(pause.next(), 1);
    EXPECT_EQ(pause.next(), 2);
}

namespace {

// Counts what the state asks of the wall.
struct Recorder
{
    explicit Recorder(WallUnitState& state)
    {
        // Each connection has context as its receiver, so it ends when the Recorder is destroyed.
        QObject::connect(&state, &WallUnitState::reconnectDue, &context, [this] { ++calls; });
        QObject::connect(&state, &WallUnitState::loginQuestion, &context, [this] { ++questions; });
        QObject::connect(&state, &WallUnitState::changed, &context,
                         [this, &state] { captions.append(state.caption()); });
    }
    QObject context;
    int calls = 0;
    int questions = 0;
    QStringList captions;
};

// Ticks until the state calls the unit again; the seconds it counted.
int SecondsUntilCall(WallUnitState& state, Recorder& recorder)
{
    const int before = recorder.calls;
    int seconds = 0;
    // Each tick stands for one second. The loop stops at 100 ticks so a state that never calls
    // cannot loop forever.
    while (recorder.calls == before && seconds < 100) {
        state.tick();
        ++seconds;
    }
    return seconds;
}

} // namespace

TEST(WallUnitState, ALostUnitIsCalledAgainAfterGrowingPausesCountedDownOnItsTiles)
{
    EnsureApplication();
    WallUnitState state;
    Recorder recorder(state);
    EXPECT_EQ(state.caption(), QStringLiteral("Connecting"));
    state.connected();
    EXPECT_EQ(state.caption(), QStringLiteral("Live"));

    std::vector<int> waited;
    for (int attempt = 0; attempt < 7; ++attempt) {
        state.lost();
        state.lost(); // reported twice (error, then close): one loss
        EXPECT_EQ(state.phase(), Phase::Reconnecting);
        // Each attempt is lost again without a connected call, so the pause keeps growing: 1, 2,
        // 4, 8, 16, then 30 twice.
        waited.push_back(SecondsUntilCall(state, recorder));
        EXPECT_EQ(state.phase(), Phase::Connecting);
    }
    EXPECT_EQ(waited, (std::vector<int>{1, 2, 4, 8, 16, 30, 30}));

    // Back: the next loss starts from one second again.
    state.connected();
    recorder.captions.clear();
    state.lost();
    EXPECT_EQ(SecondsUntilCall(state, recorder), 1);
    // Three losses in a row: the third waits four seconds, counted down on the tiles.
    state.connected();
    state.lost();
    // After connected, the first two losses wait 1 and then 2 seconds, so the third loss shows 4.
    SecondsUntilCall(state, recorder);
    state.lost();
    SecondsUntilCall(state, recorder);
    state.lost();
    EXPECT_EQ(state.caption(), QStringLiteral("Unit lost: reconnecting in 4 seconds"));
    recorder.captions.clear();
    EXPECT_EQ(SecondsUntilCall(state, recorder), 4);
    // The countdown goes 3, 2, 1, with "second" singular at 1, then "Connecting" when the call
    // goes out.
    EXPECT_EQ(recorder.captions,
              (QStringList{QStringLiteral("Unit lost: reconnecting in 3 seconds"),
                           QStringLiteral("Unit lost: reconnecting in 2 seconds"),
                           QStringLiteral("Unit lost: reconnecting in 1 second"), QStringLiteral("Connecting")}));
}

TEST(WallUnitState, ARefusedLoginAsksOnceAndIsNotCalledAgainByItself)
{
    EnsureApplication();
    WallUnitState state;
    Recorder recorder(state);
    state.loginRefused();
    EXPECT_EQ(state.caption(), QStringLiteral("Login refused"));
    EXPECT_EQ(recorder.questions, 1);
    EXPECT_TRUE(state.questionPending());
    // Every tile's channel and the close that follows the refusal: still one question, no countdown.
    state.loginRefused();
    state.lost();
    // 40 ticks are more than the longest pause of 30, so any countdown would have called by now.
    for (int i = 0; i < 40; ++i)
        state.tick();
    EXPECT_EQ(recorder.questions, 1);
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_EQ(state.phase(), Phase::LoginRefused);

    // Cancelled: the unit stays refused, without calls.
    state.answerLoginQuestion(false);
    EXPECT_FALSE(state.questionPending());
    EXPECT_EQ(state.phase(), Phase::LoginRefused);
    EXPECT_EQ(recorder.calls, 0);

    // The operator tries again with other credentials: refused again, asked again, once.
    state.connecting();
    state.loginRefused();
    state.loginRefused();
    EXPECT_EQ(recorder.questions, 2);
    // A yes calls the unit once and moves it to Connecting.
    state.answerLoginQuestion(true);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(state.phase(), Phase::Connecting);
    state.connected();
    EXPECT_EQ(state.phase(), Phase::Live);
}

TEST(WallUnitState, AStoppedUnitStaysLostAndTheTimerCountsRealSeconds)
{
    EnsureApplication();
    WallUnitState state;
    Recorder recorder(state);
    state.connected();
    state.lost();
    // stop after a loss leaves "Unit lost" with no countdown, and ticks then make no call.
    state.stop();
    EXPECT_EQ(state.caption(), QStringLiteral("Unit lost"));
    for (int i = 0; i < 3; ++i)
        state.tick();
    EXPECT_EQ(recorder.calls, 0);

    // Started again and lost: the state's own timer ends the one-second pause.
    state.connected();
    state.lost();
    // No ticks are called here; the one-second pause has up to 5000 ms of real time to end.
    EXPECT_TRUE(WaitFor([&] { return recorder.calls == 1; }, 5000));
    EXPECT_EQ(state.phase(), Phase::Connecting);
}

TEST(WallUnitState, EveryPhaseHasItsCaption)
{
    const struct
    {
        Phase phase;
        // Seconds matter only for Reconnecting, where 1 gives the singular "second".
        int seconds;
        const char* caption;
    } rows[] = {
        {Phase::Connecting, 0, "Connecting"},
        {Phase::Live, 0, "Live"},
        {Phase::LoginRefused, 0, "Login refused"},
        {Phase::UnitLost, 0, "Unit lost"},
        {Phase::Reconnecting, 30, "Unit lost: reconnecting in 30 seconds"},
        {Phase::Reconnecting, 1, "Unit lost: reconnecting in 1 second"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WallUnitState::Caption(row.phase, row.seconds), QLatin1String(row.caption));
}
