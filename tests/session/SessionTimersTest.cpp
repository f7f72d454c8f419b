/*
 * Tests SessionTimers' once-a-second countdown sweep by stopping its real timer and calling the
 * tick slot by hand. The fixture counts serviceCheckExpired signals, and the log capture lets
 * tests check the content and order of the lines each tick writes. The tests cover the order in
 * which request countdowns and the service check are visited, that the service check expires once,
 * and that disarming stops everything.
 */
#include "session/SessionTimers.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The tick is driven by hand.
class SessionTimersTest : public ::testing::Test
{
protected:
    SessionTimersTest()
    {
        // Stopped so countdowns move only when the test calls tick().
        timers.timerGeneralMessageTimout().stop();
        QObject::connect(&timers, &SessionTimers::serviceCheckExpired, &timers, [this] { ++expired; });
    }
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i)
            timers.timerGeneralMessageTimoutTimer();
    }

    // Declared before timers, so capture is already active when timers is built and is still
    // active while timers is destroyed.
    LogCapture log;
    SessionTimers timers;
    int expired = 0;
};

// Request kinds register when their feature is built, after the session's timers: the service check is
// still visited after every one of them.
TEST_F(SessionTimersTest, ServiceCheckIsVisitedAfterEveryRequestKind)
{
    RequestCountdowns& countdowns = timers.countdowns();
    // Each countdown starts at its initial count and logs under its label; the two remaining
    // fields are left empty.
    const auto filter = countdowns.add({31, QStringLiteral("Event Filter Timeout = "), {}, {}});
    const auto rights = countdowns.add({11, QStringLiteral("Update access rights reply Timeout = "), {}, {}});
    timers.armServiceCheck();
    // Armed in the reverse of registration order, yet the log expects the filter line first:
    // visiting follows registration, not arming.
    countdowns.arm(rights);
    countdowns.arm(filter);
    tick();
    EXPECT_TRUE(log.inOrder({QStringLiteral("Event Filter Timeout = 31/31"),
                             QStringLiteral("Update access rights reply Timeout = 11/11"),
                             QStringLiteral("UDP Service Timeout = 6/6")}));
    // The service-check line appears once per tick, not once per request kind.
    EXPECT_EQ(log.count(QStringLiteral("UDP Service Timeout = 6/6")), 1);
}

TEST_F(SessionTimersTest, ServiceCheckExpiresOnTheSixthTickOnce)
{
    timers.armServiceCheck();
    tick(SessionTimers::ServiceCheckSeconds - 1);
    EXPECT_EQ(expired, 0);
    // With six seconds, five ticks leave one second on the service check.
    EXPECT_EQ(timers.serviceCheckValue(), 1);
    tick();
    EXPECT_EQ(expired, 1);
    EXPECT_TRUE(log.contains(4, QStringLiteral("Timed out waiting for UDP Service Reply")));
    EXPECT_EQ(timers.serviceCheckValue(), 0);
    // A further full period adds no second expiry, because the check does not rearm itself after
    // reaching zero.
    tick(SessionTimers::ServiceCheckSeconds);
    EXPECT_EQ(expired, 1);
}

TEST_F(SessionTimersTest, SessionEndDisarmsTheServiceCheckAndEveryRequest)
{
    const auto filter = timers.countdowns().add({31, QStringLiteral("Event Filter Timeout = "), {}, {}});
    timers.countdowns().arm(filter);
    timers.armServiceCheck();
    timers.disarmAll();
    EXPECT_FALSE(timers.countdowns().isArmed(filter));
    EXPECT_EQ(timers.serviceCheckValue(), 0);
    // After disarming, a whole period of ticks emits no expiry.
    tick(SessionTimers::ServiceCheckSeconds);
    EXPECT_EQ(expired, 0);
}

} // namespace
