/*
 * The default start is the current local time; the elapsed count starts at zero.
 */
#include "tests/support/TestClock.h"

TestClock::TestClock() : TestClock(QDateTime::currentDateTime()) {}

TestClock::TestClock(const QDateTime& start) : m_start(start) {}
