#pragma once

#include "audio/AudioBlockQueue.h"

#include <QByteArrayView>
#include <atomic>

// The display thread's side of the audio player: decodes each audio block to 16-bit PCM at the block's
// rate and queues it for the sound output (at most AudioBlockQueue::Capacity blocks wait; a block arriving
// while the queue is full is not heard). Shared between the display thread and the output, which outlive
// each other in either order; it holds no Qt object.
class AudioFeed
{
public:
    // Whether the output is open; blocks are ignored while it is not.
    void setOpen(bool open) { m_open = open; }
    bool isOpen() const { return m_open.load(); }

    // The output rate for the block's sample-rate field (AudioRates); kept until the next call.
    void SetSampleRate(quint32 blockRate);
    int sampleRate() const { return m_rate.load(); }
    // Decodes `adpcm` from the block's starting state and queues it at the current rate; false when the
    // output is not open or the queue is full.
    bool PlayAdpcmBlock(QByteArrayView adpcm, int stepIndex, qint16 predictor);

    AudioBlockQueue& queue() { return m_queue; }
    const AudioBlockQueue& queue() const { return m_queue; }

private:
    std::atomic<bool> m_open{false};
    std::atomic<int> m_rate{8000};
    AudioBlockQueue m_queue;
};
