#include "archive/player/DisplayThreadSink.h"

#include "video/PictureStats.h"
#include "video/TDisplayThread.h"

DisplayThreadSink::DisplayThreadSink(TDisplayThread& thread, PictureStats& stats) : m_thread(thread), m_stats(stats) {}

bool DisplayThreadSink::handOver(QByteArrayView record)
{
    // The thread's finished pictures are painted first, so that it is free for this one sooner.
    m_thread.servePendingCall();
    const bool taken = m_thread.handOver(record);
    if (taken)
        m_stats.handedOver.fetch_add(1, std::memory_order_relaxed);
    return taken;
}
