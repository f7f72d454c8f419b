#pragma once

#include <QByteArray>
#include <deque>
#include <mutex>

// The sound output's queue: decoded blocks waiting to be played, oldest first, at most Capacity of them.
// The display thread appends; the output's reader takes bytes from the front and a block leaves the queue
// once it is played out, so blocks finish in the order they were queued. Guarded by one lock, held for
// each append and each read.
class AudioBlockQueue
{
public:
    static constexpr int Capacity = 16;

    struct Block
    {
        QByteArray pcm; // 16-bit signed mono, little-endian
        int rate = 0;   // output rate in Hz
    };

    // False when Capacity blocks are waiting: this block is not heard.
    bool push(Block block);
    // Copies up to maxBytes of the front blocks that play at `rate`, freeing each block played out; stops
    // at a block of another rate. Returns the bytes copied.
    qint64 read(char* data, qint64 maxBytes, int rate);
    // The rate of the oldest waiting block, 0 when none waits.
    int frontRate() const;
    int size() const;
    // The most blocks that ever waited at once, and the blocks refused for a full queue.
    int peakSize() const;
    qint64 refused() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<Block> m_blocks;
    qint64 m_frontOffset = 0; // bytes of the front block already read
    int m_peak = 0;
    qint64 m_refused = 0;
};
