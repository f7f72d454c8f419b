/*
 * The flag changes only under the mutex; set() notifies after unlocking, and a successful wait
 * clears the flag it consumed.
 */
#include "video/AutoResetEvent.h"

void AutoResetEvent::set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_condition.notify_one();
}

bool AutoResetEvent::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_condition.wait_for(lock, timeout, [this] { return m_set; }))
        return false;
    // Clearing under the lock consumes the set, so any second waiter keeps waiting for the next
    // set().
    m_set = false;
    return true;
}
