#pragma once

#include "protocol/Clock.h"

#include <QDateTime>
#include <atomic>

// A clock that moves only when the test moves it: hand it to code with a clock seam (e.g.
// RunningUnit(arguments, &clock)) and check time-dependent results exactly after advance(). The wall time
// starts at the real local time of its creation unless set; the monotonic count starts at 0.
class TestClock : public Clock
{
public:
    TestClock();
    explicit TestClock(const QDateTime& start);

    QDateTime now() const override { return m_start.addMSecs(m_elapsedMs.load()); }
    qint64 elapsedMs() const override { return m_elapsedMs.load(); }

    // Moves both readings forward.
    void advance(qint64 ms) { m_elapsedMs += ms; }

private:
    QDateTime m_start;
    std::atomic<qint64> m_elapsedMs{0}; // read from any thread
};
