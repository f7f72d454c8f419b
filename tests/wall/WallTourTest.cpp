#include "wall/WallTour.h"

#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct PageLog
{
    explicit PageLog(WallTour& tour)
    {
        QObject::connect(&tour, &WallTour::pageChanged, &context, [this](int page) {
            pages.push_back(page);
            times.push_back(clock.elapsed());
        });
        clock.start();
    }
    QObject context;
    std::vector<int> pages;
    std::vector<qint64> times;
    QElapsedTimer clock;
};

} // namespace

TEST(WallTour, ShowsThePagesInTurnAndStartsOverAfterTheLast)
{
    EnsureApplication();
    WallTour tour;
    PageLog log(tour);
    tour.setPageCount(3);
    tour.setIntervalSeconds(10);
    tour.start();
    EXPECT_TRUE(tour.isTurning());
    EXPECT_EQ(tour.interval(), 10s);
    for (int i = 0; i < 5; ++i)
        tour.advance();
    EXPECT_EQ(log.pages, (std::vector<int>{1, 2, 0, 1, 2}));

    // The operator picks a page: the tour goes on from there.
    tour.showPage(0);
    tour.advance();
    EXPECT_EQ(log.pages, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
    // A page removed under the current one: the last page is shown.
    tour.setPageCount(1);
    EXPECT_EQ(log.pages.back(), 0);
    EXPECT_FALSE(tour.isTurning()); // one page: nothing to turn
    tour.advance();
    EXPECT_EQ(log.pages.size(), 8u);
}

TEST(WallTour, NoIntervalOrNoStartMeansNoTour)
{
    EnsureApplication();
    WallTour tour;
    tour.setPageCount(4);
    tour.setIntervalSeconds(5);
    EXPECT_FALSE(tour.isTurning());
    tour.start();
    EXPECT_TRUE(tour.isTurning());
    tour.setIntervalSeconds(0);
    EXPECT_FALSE(tour.isTurning());
    tour.setIntervalSeconds(5);
    tour.stop();
    EXPECT_FALSE(tour.isTurning());
}

// With a short interval: the pages turn on their own, never sooner than the interval, and a pause holds
// the page for as long as the operator works it.
TEST(WallTour, TurnsByItselfAndHoldsWhileTheOperatorWorksAPage)
{
    EnsureApplication();
    WallTour tour;
    PageLog log(tour);
    tour.setPageCount(2);
    tour.setInterval(50ms);
    tour.start();
    ASSERT_TRUE(WaitFor([&] { return log.pages.size() >= 3; }));
    EXPECT_EQ(log.pages[0], 1);
    EXPECT_EQ(log.pages[1], 0);
    EXPECT_EQ(log.pages[2], 1);
    EXPECT_GE(log.times[0], 50 - 5); // timers may fire a few milliseconds early
    EXPECT_GE(log.times[1] - log.times[0], 45);

    tour.pause();
    EXPECT_TRUE(tour.isPaused());
    EXPECT_FALSE(tour.isTurning());
    const size_t held = log.pages.size();
    // Three intervals and more without a change (a negative check: waits for a time that passes anyway).
    QElapsedTimer paused;
    paused.start();
    WaitFor([&] { return paused.elapsed() >= 200; }, 1000);
    EXPECT_EQ(log.pages.size(), held);

    const qint64 resumedAt = log.clock.elapsed();
    tour.resume();
    ASSERT_TRUE(WaitFor([&] { return log.pages.size() > held; }));
    EXPECT_GE(log.times[held] - resumedAt, 45); // a whole interval for the page after the pause
}
