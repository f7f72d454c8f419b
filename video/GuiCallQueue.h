#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QSocketNotifier;

// Calls from the display workers into the GUI thread, served there in the order they were queued, all
// that are pending at one wake-up. The GUI thread is woken through an eventfd watched by its event loop
// rather than by posting a Qt event, once for all the calls queued until it takes them; the calls
// themselves pass under one mutex, which orders them for ThreadSanitizer too.
//
// A call is posted without waiting for it, except that at most MaxPending wait, so that a slow GUI thread
// holds the decoding back; a synchronous call waits until served. Once abandoned (the display thread
// stops), nothing queued runs any more and no caller waits, until the queue is opened again.
class GuiCallQueue
{
public:
    static constexpr size_t MaxPending = 2;

    // On the GUI thread.
    GuiCallQueue();
    ~GuiCallQueue();
    GuiCallQueue(const GuiCallQueue&) = delete;
    GuiCallQueue& operator=(const GuiCallQueue&) = delete;

    // Any thread but the GUI thread. False when the queue is abandoned (or the GUI thread cannot be woken).
    bool post(std::function<void()> work);
    // Whether a post() now would wait for the GUI thread to make room.
    bool full() const;
    // Runs the work on the GUI thread and waits for it; false when it was abandoned.
    bool call(std::function<void()> work);

    // GUI thread: runs the pending calls now.
    void serve();
    // GUI thread: drops the calls not yet taken and releases every waiting caller.
    void abandon();
    // GUI thread: takes calls again after abandon().
    void open();

private:
    bool post(std::function<void()> work, quint64* posted);

    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;             // a call served, or room in the queue
    std::vector<std::function<void()>> m_calls; // pending, oldest first
    quint64 m_posted = 0;                       // sequence number of the last call queued
    quint64 m_served = 0;                       // and of the last one the GUI thread ran
    bool m_abandoned = false;
    std::vector<std::function<void()>> m_serving; // GUI thread: the calls being run
    bool m_servingCalls = false;                  // GUI thread: serve() is running
};
