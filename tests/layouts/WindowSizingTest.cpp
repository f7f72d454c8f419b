/*
 * Table-driven checks of the sizing rules, with no widgets. The tests cover CanResize's decision
 * for a requested size, RestoreSize's proportional restore, and FirstStartSize's share of the work
 * area. Each failure prints the inputs of its case.
 */
#include "layouts/WindowSizing.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSizingTest, ResizeRuleTable)
{
    struct Case
    {
        QSize requested;
        bool loggedIn;
        bool fullScreen;
        WindowSizing::ResizeDecision expected;
    };
    // Below 780x580 without a session, the size is forced to the minimum. With a session and not
    // yet full screen, the size is taken and full screen is asked for.
    const std::vector<Case> cases{
        {{800, 600}, false, false, {{800, 600}, false}},
        {{780, 580}, true, false, {{780, 580}, false}},
        {{779, 600}, false, false, {{780, 580}, false}}, // no session: forced back
        {{900, 579}, false, false, {{780, 580}, false}},
        {{400, 300}, true, false, {{400, 300}, true}}, // session: pictures only, size accepted
        {{400, 300}, true, true, {{400, 300}, false}}, // already full screen
        {{400, 300}, false, true, {{400, 300}, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowSizing::CanResize(c.requested, c.loggedIn, c.fullScreen), c.expected)
            << c.requested.width() << "x" << c.requested.height() << " session " << c.loggedIn << " full "
            << c.fullScreen;
}

TEST(WindowSizingTest, RestoreKeepsTheProportion)
{
    EXPECT_EQ(WindowSizing::RestoreSize({1560, 300}), QSize(780, 580));
    EXPECT_EQ(WindowSizing::RestoreSize({1560, 900}), QSize(1560, 1160));
    // 1000 * 580 / 780 = 743.6, and the result drops the fraction to 743.
    EXPECT_EQ(WindowSizing::RestoreSize({1000, 2000}), QSize(1000, 743));
    EXPECT_EQ(WindowSizing::RestoreSize({500, 2000}), QSize(780, 580));
}

// A first start takes three quarters of the screen's work area, within the window's limits.
TEST(WindowSizingTest, FirstStartTakesAShareOfTheScreen)
{
    // 3840x2110 times three quarters gives 2880x1582.5, which becomes 1582. For 1366x728, three
    // quarters gives 1024x546, and the height is raised to 580.
    const std::pair<QSize, QSize> cases[] = {
        {{3840, 2110}, {2880, 1582}}, {{1920, 1040}, {1440, 780}}, {{1366, 728}, {1024, 580}},
        {{1024, 768}, {780, 580}},    {{800, 600}, {780, 580}},    {{640, 480}, {780, 580}}, // smaller than the window
        {{0, 0}, {780, 580}},
    };
    for (const auto& [available, expected] : cases)
        EXPECT_EQ(WindowSizing::FirstStartSize(available), expected) << available.width() << "x" << available.height();
}

} // namespace
