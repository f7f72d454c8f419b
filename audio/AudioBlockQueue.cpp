/*
 * A bounded FIFO of PCM blocks: a producer pushes whole blocks, and a reader pulls bytes.
 * m_frontOffset keeps the reader's place inside the front block, so one block can span several
 * reads. The peak and refusal counters change under the same lock as the deque.
 */
#include "audio/AudioBlockQueue.h"

#include <algorithm>
#include <cstring>

bool AudioBlockQueue::push(Block block)
{
    std::lock_guard lock(m_mutex);
    // With 16 blocks waiting, the new block is dropped and counted.
    if (int(m_blocks.size()) >= Capacity) {
        ++m_refused;
        return false;
    }
    m_blocks.push_back(std::move(block));
    m_peak = std::max(m_peak, int(m_blocks.size()));
    return true;
}

qint64 AudioBlockQueue::read(char* data, qint64 maxBytes, int rate)
{
    // Its destructor runs after the lock scope has closed, so the played blocks' memory is freed
    // without holding the lock.
    std::deque<Block> played; // freed outside the lock
    qint64 copied = 0;
    {
        std::lock_guard lock(m_mutex);
        // Example: a 160-byte front block with maxBytes 100 yields 100 bytes and offset 100. The
        // next read copies its last 60 bytes, frees it and goes on into the next block, unless
        // that block's rate differs.
        while (copied < maxBytes && !m_blocks.empty() && m_blocks.front().rate == rate) {
            const QByteArray& pcm = m_blocks.front().pcm;
            const qint64 n = std::min(maxBytes - copied, qint64(pcm.size()) - m_frontOffset);
            std::memcpy(data + copied, pcm.constData() + m_frontOffset, size_t(n));
            copied += n;
            m_frontOffset += n;
            if (m_frontOffset >= pcm.size()) {
                played.push_back(std::move(m_blocks.front()));
                m_blocks.pop_front();
                m_frontOffset = 0;
            }
        }
    }
    return copied;
}

int AudioBlockQueue::frontRate() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks.empty() ? 0 : m_blocks.front().rate;
}

int AudioBlockQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return int(m_blocks.size());
}

int AudioBlockQueue::peakSize() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

qint64 AudioBlockQueue::refused() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

void AudioBlockQueue::clear()
{
    // Declared before the lock, so the old blocks are destroyed after it is released; the peak and
    // refusal counts are kept.
    std::deque<Block> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_blocks);
    m_frontOffset = 0;
}
