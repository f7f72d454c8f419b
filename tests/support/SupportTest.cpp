// The shared test helpers themselves: waits that see other threads, the log capture's order and its
// negative checks, the hand-driven clock.
#include "diagnostics/DebugLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestClock.h"
#include "tests/support/WaitFor.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// The writer thread posts no event to this thread, so only WaitFor's periodic wake-up lets it
// notice the flag.
TEST(WaitFor, SeesConditionsOtherThreadsChangeAndGivesUpAtTheDeadline)
{
    EnsureApplication();
    std::atomic<bool> set{false};
    std::unique_ptr<QThread> writer(QThread::create([&set] { set = true; }));
    writer->start();
    EXPECT_TRUE(WaitFor([&] { return set.load(); }));
    writer->wait();

    int asked = 0;
    // The condition is always false here, so after the 20 ms deadline WaitFor must return false.
    EXPECT_FALSE(WaitFor(
        [&] {
            ++asked;
            return false;
        },
        20));
    EXPECT_GT(asked, 1) << "the condition is asked again while waiting";
}

TEST(WaitFor, ServesTimersAndQueuedCalls)
{
    EnsureApplication();
    bool fired = false;
    QObject context;
    // The timer fires only if WaitFor serves this thread's events while it waits.
    QTimer::singleShot(10, &context, [&fired] { fired = true; });
    EXPECT_TRUE(WaitFor([&] { return fired; }));

    bool queued = false;
    // The queued lambda runs before ServePostedEvents' own queued sentinel, so it must have run by
    // the time that call returns true.
    QMetaObject::invokeMethod(
        &context, [&queued] { queued = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(ServePostedEvents());
    EXPECT_TRUE(queued);
}

// Lines written by the main thread and by another thread end up in one list, in the order they
// were written.
TEST(LogCapture, KeepsLinesInWritingOrderFromEveryThread)
{
    EnsureApplication();
    LogCapture log;
    WriteDebugLine(Diagnostics::General, QStringLiteral("first"));
    std::unique_ptr<QThread> writer(QThread::create([] {
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("from a thread"));
        WriteDebugLine(Diagnostics::General, QStringLiteral("sentinel"));
    }));
    writer->start();
    // Waiting for the thread's last line ensures both of its lines are captured before the order
    // is checked.
    ASSERT_TRUE(log.waitForLine(QStringLiteral("sentinel")));
    writer->wait();
    EXPECT_TRUE(log.inOrder({QStringLiteral("first"), QStringLiteral("from a thread"), QStringLiteral("sentinel")}));
    EXPECT_TRUE(log.contains(Diagnostics::Messages, QStringLiteral("from a thread")));
    // The category is part of the match: the line was written under Messages, so a check under
    // General does not find it.
    EXPECT_FALSE(log.contains(Diagnostics::General, QStringLiteral("from a thread")));
    EXPECT_EQ(log.lines().size(), 3);

    // Negative checks against the sentinel.
    EXPECT_TRUE(log.cameBefore(QStringLiteral("from a thread"), QStringLiteral("sentinel")));
    // Written after the sentinel, this line counts as coming too late for a cameBefore check
    // against it.
    WriteDebugLine(Diagnostics::General, QStringLiteral("late"));
    EXPECT_FALSE(log.cameBefore(QStringLiteral("late"), QStringLiteral("sentinel")));
    EXPECT_FALSE(log.cameBefore(QStringLiteral("never"), QStringLiteral("sentinel")));
    // When the sentinel was never logged, cameBefore returns true even for a line that exists.
    EXPECT_TRUE(log.cameBefore(QStringLiteral("late"), QStringLiteral("no such sentinel")))
        << "without the sentinel nothing is shown";
    EXPECT_FALSE(log.waitForLine(QStringLiteral("never"), 10));
}

// A capture records only what is written while it exists, and it keeps dialogs apart from log
// lines.
TEST(LogCapture, CapturesOnlyWhileItLivesAndRecordsDialogs)
{
    EnsureApplication();
    WriteDebugLine(Diagnostics::General, QStringLiteral("before"));
    LogCapture log;
    // The dialog's text is matched by dialogShown, and its caption is kept in dialogs().
    Diagnostics::DebugLog::instance().writeDialog(QStringLiteral("Vidora"), QStringLiteral("Unit not found"));
    EXPECT_TRUE(log.dialogShown(QStringLiteral("Unit not found")));
    ASSERT_EQ(log.dialogs().size(), 1);
    EXPECT_EQ(log.dialogs().front().caption, QStringLiteral("Vidora"));
    EXPECT_FALSE(log.contains(QStringLiteral("before")));
    EXPECT_TRUE(log.lines().isEmpty()) << "a dialog is not a log line";
}

// Nothing moves the clock except advance(); a single advance of 1500 ms moves both the wall time
// and the monotonic count by 1500.
TEST(TestClock, MovesOnlyWhenAdvanced)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0));
    TestClock clock(start);
    EXPECT_EQ(clock.now(), start);
    EXPECT_EQ(clock.elapsedMs(), 0);
    clock.advance(1500);
    EXPECT_EQ(clock.now(), start.addMSecs(1500));
    EXPECT_EQ(clock.elapsedMs(), 1500);
}
