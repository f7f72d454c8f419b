#include "video/GuiCallQueue.h"

#include "diagnostics/DebugLog.h"

#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

GuiCallQueue::GuiCallQueue()
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("TDisplayThread: no wake-up channel, pictures not shown"));
        return;
    }
    m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
    QObject::connect(m_wakeNotifier.get(), &QSocketNotifier::activated, m_wakeNotifier.get(), [this] {
        eventfd_t count = 0;
        eventfd_read(m_wakeFd, &count);
        serve();
    });
}

GuiCallQueue::~GuiCallQueue()
{
    abandon();
    m_wakeNotifier.reset();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

bool GuiCallQueue::post(std::function<void()> work)
{
    return post(std::move(work), nullptr);
}

bool GuiCallQueue::post(std::function<void()> work, quint64* posted)
{
    bool wake = false;
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_calls.size() < MaxPending || m_abandoned; });
        if (m_abandoned)
            return false;
        // Calls already queued have woken the GUI thread, which takes them all, this one included.
        wake = m_calls.empty();
        m_calls.push_back(std::move(work));
        ++m_posted;
        if (posted)
            *posted = m_posted;
    }
    if (wake && (m_wakeFd < 0 || eventfd_write(m_wakeFd, 1) != 0)) {
        // No way to wake the GUI thread: nothing queued now will run.
        std::vector<std::function<void()>> dropped; // freed outside the lock
        std::lock_guard lock(m_mutex);
        dropped.swap(m_calls);
        return false;
    }
    return true;
}

bool GuiCallQueue::full() const
{
    std::lock_guard lock(m_mutex);
    return m_calls.size() >= MaxPending && !m_abandoned;
}

bool GuiCallQueue::call(std::function<void()> work)
{
    quint64 posted = 0;
    if (!post(std::move(work), &posted))
        return false;
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this, posted] { return m_served >= posted || m_abandoned; });
    // Abandoned when the stop came first: the GUI thread no longer finds it.
    return m_served >= posted;
}

void GuiCallQueue::serve()
{
    // A call that runs an event loop of its own may come back here; the outer pass serves the rest.
    if (m_servingCalls)
        return;
    quint64 last = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_calls.empty())
            return;
        std::swap(m_serving, m_calls);
        last = m_posted;
    }
    // The queue has room again: the workers may go on while these run.
    m_done.notify_all();
    m_servingCalls = true;
    for (std::function<void()>& work : m_serving)
        work();
    m_serving.clear();
    m_servingCalls = false;
    {
        std::lock_guard lock(m_mutex);
        m_served = std::max(m_served, last);
    }
    m_done.notify_all();
}

void GuiCallQueue::abandon()
{
    std::vector<std::function<void()>> abandoned; // freed outside the lock
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        // Not yet taken by the GUI thread: they never will be.
        abandoned.swap(m_calls);
    }
    m_done.notify_all();
}

void GuiCallQueue::open()
{
    std::lock_guard lock(m_mutex);
    m_abandoned = false;
}
