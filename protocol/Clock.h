#pragma once

#include <QDateTime>
#include <QtGlobal>

// Where time-dependent code reads the time: the local wall time and a monotonic millisecond count. The
// program uses the system clock; tests hand in a clock they move by hand, so that what depends on time
// can be checked exactly instead of against elapsed wall time.
class Clock
{
public:
    virtual ~Clock();

    // The local wall time.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never jumps; only differences between two readings mean anything.
    virtual qint64 elapsedMs() const = 0;

    // The real clock of the machine, shared by the whole program.
    static const Clock& system();
};
