#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace {

// Wakes the event dispatcher now and then: another thread may change the condition without posting an
// event to this one.
constexpr int WakeUpMs = 2;

} // namespace

bool WaitFor(std::function<bool()> condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (condition())
        return true;
    QTimer wakeUp;
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(WakeUpMs);
    while (!deadline.hasExpired()) {
        // Blocks until at least one event arrived (the wake-up timer bounds the block).
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (condition())
            return true;
    }
    return condition();
}

bool ServePostedEvents(int timeoutMs)
{
    QObject context; // lives in this thread: the call below is queued behind what is already posted
    bool reached = false;
    QMetaObject::invokeMethod(
        &context, [&reached] { reached = true; }, Qt::QueuedConnection);
    return WaitFor([&] { return reached; }, timeoutMs);
}
