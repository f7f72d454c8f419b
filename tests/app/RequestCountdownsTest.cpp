/*
 * Tests RequestCountdowns and SilenceWatchdog. A countdown kind is added with a start count, a
 * progress-line prefix, an expiry message and an optional action. arm starts a kind, or restarts
 * it if already armed, and tick advances armed kinds. On expiry the message is logged and the
 * action runs; a kind without an action is disarmed instead. Per-kind retry counts let an action
 * re-send a limited number of times. The watchdog counts silence against a limit passed on each
 * tick, which ImageTimeoutOption derives from its mode, custom text and the unit's value.
 */
#include "session/RequestCountdowns.h"

#include "session/SilenceWatchdog.h"
#include "tests/support/LogCapture.h"

#include <QStringList>
#include <gtest/gtest.h>

// For each start count N, N - 1 ticks leave the countdown armed and quiet, and tick N runs the
// action once. The action disarms kind 0, so the extra tick shows that a disarmed countdown does
// not fire again.
TEST(RequestCountdowns, ExpiresOnTheNthTickAfterArming)
{
    for (int start : {1, 6, 11, 21, 31}) {
        RequestCountdowns countdowns;
        int expired = 0;
        const auto id = countdowns.add({start, QStringLiteral("X Timeout = "), QStringLiteral("Timed out"), [&] {
                                            ++expired;
                                            countdowns.disarm(0);
                                        }});
        countdowns.arm(id);
        for (int tick = 1; tick < start; ++tick)
            countdowns.tick();
        EXPECT_EQ(expired, 0) << start;
        EXPECT_TRUE(countdowns.isArmed(id));
        countdowns.tick();
        EXPECT_EQ(expired, 1) << start;
        EXPECT_FALSE(countdowns.isArmed(id));
        countdowns.tick();
        EXPECT_EQ(expired, 1) << "a disarmed countdown never expires again";
    }
}

TEST(RequestCountdowns, ProgressAndExpiryLines)
{
    LogCapture log;
    RequestCountdowns countdowns;
    const auto id = countdowns.add(
        {6, QStringLiteral("UDP Service Timeout = "), QStringLiteral("Timed out waiting for UDP Service Reply"), {}});
    countdowns.arm(id);
    for (int i = 0; i < 6; ++i)
        countdowns.tick();
    // Progress lines for 6/6 and 2/6 appear, but none for 1/6.
    EXPECT_TRUE(log.contains(16, QStringLiteral("UDP Service Timeout = 6/6")));
    EXPECT_TRUE(log.contains(16, QStringLiteral("UDP Service Timeout = 2/6")));
    EXPECT_FALSE(log.contains(16, QStringLiteral("UDP Service Timeout = 1/6")));
    EXPECT_TRUE(log.contains(4, QStringLiteral("Timed out waiting for UDP Service Reply")));
    EXPECT_FALSE(countdowns.isArmed(id)) << "without an action an expired countdown is disarmed";
}

TEST(RequestCountdowns, ReplyRearmsAndDisarm)
{
    RequestCountdowns countdowns;
    int expired = 0;
    const auto events = countdowns.add({21, QStringLiteral("Events Timeout = "), {}, [&] {
                                            ++expired;
                                            countdowns.disarm(0);
                                        }});
    countdowns.arm(events);
    for (int i = 0; i < 19; ++i)
        countdowns.tick();
    // Arming an armed countdown restarts it: after this, the full 21 ticks are needed, 20 quiet
    // and the 21st firing.
    countdowns.arm(events); // an EventReply on the 20th second
    for (int i = 0; i < 20; ++i)
        countdowns.tick();
    EXPECT_EQ(expired, 0);
    countdowns.tick();
    EXPECT_EQ(expired, 1);

    countdowns.arm(events);
    // disarmAll stops even a freshly armed countdown.
    countdowns.disarmAll();
    for (int i = 0; i < 30; ++i)
        countdowns.tick();
    EXPECT_EQ(expired, 1);
}

// The events kind: re-sends the filter request (arming another kind) until the retry count passes 2,
// so the request goes out four times in all.
TEST(RequestCountdowns, RetriesUntilTheFourthExpiry)
{
    RequestCountdowns countdowns;
    int sends = 1;
    bool gaveUp = false;
    // Both ids are captured by reference, so the action reads the values add returns below, not
    // -1.
    RequestCountdowns::KindId filter = -1;
    RequestCountdowns::KindId events = -1;
    filter = countdowns.add({31,
                             QStringLiteral("Event Filter Timeout = "),
                             QStringLiteral("Timed out waiting for Event Filter Reply"),
                             {}});
    events = countdowns.add(
        {21, QStringLiteral("Events Timeout = "), QStringLiteral("Timed out waiting for Events Reply"), [&] {
             // Once mayRetry refuses, the action gives up and resets the retry count, which is why
             // it reads 0 at the end.
             if (!countdowns.mayRetry(events)) {
                 countdowns.disarm(events);
                 countdowns.resetRetries(events);
                 gaveUp = true;
                 return;
             }
             // Each retry counts a send and arms the filter kind. The loop clears it before the
             // next tick and re-arms events, so the filter's own 31 never counts down.
             countdowns.addRetry(events);
             ++sends;
             countdowns.arm(filter);
             countdowns.disarm(events);
         }});
    int ticks = 0;
    countdowns.arm(events);
    // The 1000-tick bound ends the loop if the action never gives up.
    while (!gaveUp && ticks < 1000) {
        // A unit that answers the filter at once and then never sends the events.
        if (countdowns.isArmed(filter)) {
            countdowns.disarm(filter);
            countdowns.arm(events);
        }
        countdowns.tick();
        ++ticks;
    }
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(sends, 4);
    // Sends start at 1 for the first request. Expiries one to three each retry (sends 2, 3, 4) and
    // the fourth gives up. Each expiry takes 21 ticks, so 84 ticks in all.
    EXPECT_EQ(ticks, 4 * 21);
    EXPECT_EQ(countdowns.retryCount(events), 0);
}

// dropTick is the tick on which watchdog.tick first returned true, and secondsAtDrop is what
// seconds() reads then.
struct WatchdogCase
{
    const char* name;
    ImageTimeoutOption::Mode mode;
    const char* customText;
    quint32 unitLimit;
    int dropTick; // 0: never within 40 ticks
    quint32 secondsAtDrop;
};

class VideoWatchdog : public ::testing::TestWithParam<WatchdogCase>
{};

TEST_P(VideoWatchdog, DropsOnTheExpectedTick)
{
    const WatchdogCase c = GetParam();
    SilenceWatchdog watchdog(QStringLiteral("MaxMsgTimeout = "));
    ImageTimeoutOption option;
    option.setMode(c.mode);
    option.setCustomText(QString::fromLatin1(c.customText));
    int dropped = 0;
    for (int tick = 1; tick <= 40 && !dropped; ++tick) {
        // The limit is fetched anew on each tick. An empty optional, as with Ignore, means the
        // watchdog is not ticked at all.
        const auto limit = option.limit(c.unitLimit);
        if (limit && watchdog.tick(*limit))
            dropped = tick;
    }
    EXPECT_EQ(dropped, c.dropTick);
    if (c.dropTick) {
        EXPECT_EQ(watchdog.seconds(), c.secondsAtDrop);
    }
}

// In these rows the count reads 0 on tick 1 and rises by 5 a tick, and the drop comes on the first
// tick whose count passes the limit. Custom 40 drops at 45 on tick 10, and a unit limit of 10 at
// 15 on tick 4. A unit limit of 0, or a custom text that is not a number, drops at 5 on tick 2.
INSTANTIATE_TEST_SUITE_P(Options, VideoWatchdog,
                         ::testing::Values(WatchdogCase{"custom40", ImageTimeoutOption::UseCustom, "40", 5, 10, 45},
                                           WatchdogCase{"defaultZero", ImageTimeoutOption::UseDefault, "40", 0, 2, 5},
                                           WatchdogCase{"default10", ImageTimeoutOption::UseDefault, "40", 10, 4, 15},
                                           WatchdogCase{"ignore", ImageTimeoutOption::Ignore, "40", 0, 0, 0},
                                           WatchdogCase{"customNotANumberUsesUnit", ImageTimeoutOption::UseCustom,
                                                        "abc", 0, 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SilenceWatchdog, ResetStartsTheCountAgainAndLevelsFollowTheSilence)
{
    LogCapture log;
    SilenceWatchdog watchdog(QStringLiteral("DataMaxMsgTimeout = "));
    EXPECT_FALSE(watchdog.tick(30));
    EXPECT_FALSE(watchdog.tick(30));
    // The first tick logs 0/30 and the second 5/30, at different levels.
    EXPECT_TRUE(log.contains(16, QStringLiteral("DataMaxMsgTimeout = 0/30")));
    EXPECT_TRUE(log.contains(4, QStringLiteral("DataMaxMsgTimeout = 5/30")));
    watchdog.reset();
    EXPECT_EQ(watchdog.seconds(), 0u);
}
