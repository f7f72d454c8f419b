#pragma once

#include <functional>

// The one way tests wait: serves the thread's events (sockets, timers, queued calls) until the condition
// holds or the time is up, and returns the condition. It wakes on every event and at least every few
// milliseconds (for conditions another thread changes), so a test never waits longer than needed and
// never for a fixed time. Needs the application object (EnsureApplication() or a test main's).
bool WaitFor(std::function<bool()> condition, int timeoutMs = 5000);

// Serves the thread's events until everything posted to this thread before the call (queued calls from
// other threads included) has been handled; false on time-out. The sentinel for negative checks on queued
// calls: whatever was queued before it has run once this returns.
bool ServePostedEvents(int timeoutMs = 5000);
