#pragma once

#include <QtGlobal>
#include <atomic>

// Counters of the picture path, from socket to painted tile. Written by the GUI and display threads,
// read at exit for the statistics file.
struct PictureStats
{
    std::atomic<quint64> received{0};   // Image messages taken off the video channel
    std::atomic<quint64> handedOver{0}; // given to the display thread
    std::atomic<quint64> decoded{0};    // decoded by the display thread
    std::atomic<quint64> painted{0};    // painted into at least one tile
    std::atomic<quint64> dropped{0};    // overwritten before the display thread took them, or not shown
    std::atomic<double> displayThreadCpuSeconds{0.0};

    static PictureStats& instance()
    {
        static PictureStats stats;
        return stats;
    }
};
