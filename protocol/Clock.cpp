/*
 * Supplies the program-wide clock, a single SystemClock built on first use that reads local wall
 * time and counts milliseconds from its construction.
 */
#include "protocol/Clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_started.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};

} // namespace

Clock::~Clock() = default;

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}
