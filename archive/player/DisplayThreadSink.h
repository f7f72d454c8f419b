#pragma once

#include "archive/player/PictureSink.h"

class PictureStats;
class TDisplayThread;

// The display thread as the player's picture sink: the same entry as pictures coming off a video channel,
// counted as handed over (nothing was received from a unit).
class DisplayThreadSink final : public PictureSink
{
public:
    DisplayThreadSink(TDisplayThread& thread, PictureStats& stats);
    bool handOver(QByteArrayView record) override;

private:
    TDisplayThread& m_thread;
    PictureStats& m_stats;
};
