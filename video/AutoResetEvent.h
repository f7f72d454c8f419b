#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that lets exactly one wait through per set() and then resets itself; a set() with nobody
// waiting is kept for the next wait. Built on the standard mutex and condition variable (pthread
// underneath), which ThreadSanitizer understands, so every hand-off it orders is visible to it.
class AutoResetEvent
{
public:
    void set();
    // True when the event was set (and is now reset), false when the timeout passed first.
    bool wait(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_set = false;
};
