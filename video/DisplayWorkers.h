#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class JpegDecoder;

// The display workers: one decoding thread per core, shared by every display thread of the process (one per
// video channel), each with its own JPEG decoder. A display thread hands in one ticket per picture that is
// ready to be decoded; a free worker takes the oldest ticket and asks its display thread to decode its next
// picture. Which picture that is, and that a camera is never decoded by two workers at once, is the display
// thread's business: the workers only lend it a thread and a decoder.
//
// The object owns its threads: the destructor ends and joins them.
class DisplayWorkers
{
public:
    // What the workers serve: a display thread.
    class Client
    {
    public:
        // Runs on a worker: decodes the client's next ready picture, if it still has one.
        virtual void decodeNext(JpegDecoder& decoder) = 0;

    protected:
        ~Client() = default;
    };

    enum class Priority
    {
        Pending, // not every worker has tried yet
        Normal,
        Raised
    };

    // The environment variable that forces the number of workers (tests, benchmarks, measurements).
    static constexpr const char* CountVariable = "VIDORA_DISPLAY_WORKERS";
    static constexpr int MaxCount = 32;

    // The number of workers for a setting of CountVariable (empty when unset) on a machine with
    // `idealThreadCount` cores: the setting when it is a number from 1 to MaxCount, else one per core, at
    // least one and at most MaxCount.
    static int CountFor(const QByteArray& setting, int idealThreadCount);

    // The process's workers, started when the first display thread asks for them and ended when the last
    // one lets go; their number is read from the environment when they start.
    static std::shared_ptr<DisplayWorkers> shared();

    explicit DisplayWorkers(int count);
    ~DisplayWorkers();
    DisplayWorkers(const DisplayWorkers&) = delete;
    DisplayWorkers& operator=(const DisplayWorkers&) = delete;

    int count() const { return m_count; }
    Priority priority() const { return m_priority.load(); }

    // The client has one more picture ready. Any thread; never waits for a decoder. A sleeping worker is
    // woken only when more tickets wait than the workers already awake will take next: waking a thread
    // costs more than a picture waiting for the end of the decode in hand, and a worker that keeps going
    // keeps its caches.
    void schedule(Client& client);
    // Held by a worker while it waits for another thread (the GUI thread to take or run a call): it then
    // counts as asleep, so that a picture behind it gets a worker of its own. Does nothing on a thread that
    // is not a display worker.
    class Waiting
    {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        DisplayWorkers* m_workers;
    };

    // Takes back every ticket of the client and waits until no worker decodes for it any more. Not from a
    // worker; whatever the client's decoding may wait for must not wait for the caller.
    void withdraw(Client& client);

private:
    void run(int index);
    // Under m_mutex: wakes a sleeping worker when more tickets wait than the awake workers will take next.
    void wakeIfNeeded();

    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_work; // a ticket, or the end
    std::condition_variable m_idle; // a worker finished a picture
    std::deque<Client*> m_tickets;  // oldest first
    std::vector<Client*> m_running; // per worker: the client it decodes for, or null
    int m_sleeping = 0;             // workers waiting for a ticket
    int m_woken = 0;                // of those, woken and not yet back
    int m_waiting = 0;              // busy workers waiting for another thread (Waiting)
    bool m_quit = false;

    std::atomic<int> m_tried{0};
    std::atomic<int> m_raised{0};
    std::atomic<Priority> m_priority{Priority::Pending};
    std::vector<std::thread> m_threads;
};
