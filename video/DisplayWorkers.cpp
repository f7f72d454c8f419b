#include "video/DisplayWorkers.h"

#include "diagnostics/DebugLog.h"
#include "video/JpegDecoder.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Decoding keeps pace with the pictures when it is served before the program's other work: the calling
// thread's nice value one below the process's. Linux refuses it to a user without the right to raise
// priorities; the thread then runs at normal priority, which only costs pictures under load.
bool RaiseCallingThreadOneStep()
{
    errno = 0;
    const int normal = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (normal == -1 && errno != 0)
        return false;
    return setpriority(PRIO_PROCESS, id_t(gettid()), normal - 1) == 0;
}

} // namespace

int DisplayWorkers::CountFor(const QByteArray& setting, int idealThreadCount)
{
    bool ok = false;
    const int forced = setting.trimmed().toInt(&ok);
    if (ok && forced >= 1 && forced <= MaxCount)
        return forced;
    return std::clamp(idealThreadCount, 1, MaxCount);
}

std::shared_ptr<DisplayWorkers> DisplayWorkers::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<DisplayWorkers> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<DisplayWorkers> workers = current.lock();
    if (!workers) {
        const int count = CountFor(qgetenv(CountVariable), QThread::idealThreadCount());
        workers = std::make_shared<DisplayWorkers>(count);
        current = workers;
    }
    return workers;
}

DisplayWorkers::DisplayWorkers(int count) : m_count(std::clamp(count, 1, MaxCount))
{
    m_running.assign(size_t(m_count), nullptr);
    m_threads.reserve(size_t(m_count));
    for (int i = 0; i < m_count; ++i)
        m_threads.emplace_back([this, i] { run(i); });
}

DisplayWorkers::~DisplayWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void DisplayWorkers::schedule(Client& client)
{
    std::lock_guard lock(m_mutex);
    m_tickets.push_back(&client);
    wakeIfNeeded();
}

void DisplayWorkers::wakeIfNeeded()
{
    // Awake: busy and not waiting for another thread, or about to look for a ticket (every worker looks
    // before it sleeps).
    const int awake = m_count - m_sleeping + m_woken - m_waiting;
    if (m_sleeping > m_woken && m_tickets.size() > size_t(std::max(0, awake))) {
        ++m_woken;
        m_work.notify_one();
    }
}

namespace {
// The pool the calling thread works for, null on other threads.
thread_local DisplayWorkers* t_workers = nullptr;
} // namespace

DisplayWorkers::Waiting::Waiting() : m_workers(t_workers)
{
    if (!m_workers)
        return;
    std::lock_guard lock(m_workers->m_mutex);
    ++m_workers->m_waiting;
    m_workers->wakeIfNeeded();
}

DisplayWorkers::Waiting::~Waiting()
{
    if (!m_workers)
        return;
    std::lock_guard lock(m_workers->m_mutex);
    --m_workers->m_waiting;
}

void DisplayWorkers::withdraw(Client& client)
{
    std::unique_lock lock(m_mutex);
    std::erase(m_tickets, &client);
    m_idle.wait(lock, [&] { return std::find(m_running.begin(), m_running.end(), &client) == m_running.end(); });
}

void DisplayWorkers::run(int index)
{
    const bool raised = RaiseCallingThreadOneStep();
    if (raised)
        ++m_raised;
    else
        WriteDebugLine(Diagnostics::General, QStringLiteral("Display thread : running at normal priority"));
    if (++m_tried == count())
        m_priority = m_raised.load() == count() ? Priority::Raised : Priority::Normal;

    t_workers = this;
    JpegDecoder decoder;
    std::unique_lock lock(m_mutex);
    while (true) {
        while (!m_quit && m_tickets.empty()) {
            ++m_sleeping;
            m_work.wait(lock);
            --m_sleeping;
            // Woken on purpose or not, this worker is awake now and looks for a ticket.
            m_woken = std::max(0, m_woken - 1);
        }
        if (m_quit)
            return;
        Client* client = m_tickets.front();
        m_tickets.pop_front();
        m_running[size_t(index)] = client;
        lock.unlock();
        client->decodeNext(decoder);
        lock.lock();
        m_running[size_t(index)] = nullptr;
        m_idle.notify_all();
    }
}
