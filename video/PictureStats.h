#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>

// Counters of the picture path, from socket to painted tile. Written by the GUI thread and the display
// workers, read at exit for the statistics file. Once the stream has ended and the workers are done, every
// picture received has been decoded or dropped.
struct PictureStats
{
    std::atomic<quint64> received{0};   // Image messages taken off the video channel
    std::atomic<quint64> handedOver{0}; // given to the display thread
    std::atomic<quint64> decoded{0};    // decoded by a display worker
    std::atomic<quint64> painted{0};    // painted into at least one tile
    // Too short to hand over, replaced by a newer picture of their camera before a worker took them, or
    // not decodable.
    std::atomic<quint64> dropped{0};
    std::atomic<double> displayThreadCpuSeconds{0.0}; // the display workers' CPU, summed over the workers
    // Moments on the machine's monotonic clock in nanoseconds (0: not yet), so that a benchmark that started
    // the viewer can time its start-up and its connect: the main window's first paint, the latest Connect
    // (pressed, or a session from the command line) and the first picture shown in a tile after it.
    std::atomic<qint64> windowShownNs{0};
    std::atomic<qint64> connectStartedNs{0};
    std::atomic<qint64> firstPictureNs{0};

    static qint64 MonotonicNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void markConnectStarted()
    {
        firstPictureNs.store(0);
        connectStartedNs.store(MonotonicNs());
    }
    // Called on every painted picture; keeps only the first after the latest Connect.
    void markPictureShown()
    {
        if (firstPictureNs.load(std::memory_order_relaxed) == 0 &&
            connectStartedNs.load(std::memory_order_relaxed) != 0)
            firstPictureNs.store(MonotonicNs());
    }

    static PictureStats& instance()
    {
        static PictureStats stats;
        return stats;
    }
};
