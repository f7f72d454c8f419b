#include "video/PixelBufferPool.h"

struct PixelBufferPool::Lease
{
    std::shared_ptr<PixelBufferPool> pool;
    std::unique_ptr<uchar[]> data;
    qsizetype bytes = 0;
};

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int maxFree)
{
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(maxFree));
}

uchar* PixelBufferPool::PlacePixels(uchar* memory)
{
    // libjpeg-turbo's SIMD colour conversion writes a row that starts on a 32-byte boundary with
    // streaming stores, which bypass the cache: the tile's paint, which reads the picture right after,
    // then fetches all of it from main memory, and the decode itself is slower (measured: about 15 % at
    // 704x576). Rows of pictures whose width is a multiple of 8 are all placed alike, so the first row
    // is put 16 bytes past a 32-byte boundary: the conversion takes its cached path.
    const auto address = reinterpret_cast<quintptr>(memory);
    const quintptr offset = (RowPlacement + 32 - address % 32) % 32;
    return memory + offset;
}

QImage PixelBufferPool::take(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();

    auto lease = std::make_unique<Lease>();
    lease->pool = shared_from_this();
    lease->bytes = bytes;
    {
        std::lock_guard lock(m_mutex);
        // Newest first: the buffer given back last is the likeliest to be still in the cache.
        for (auto it = m_free.rbegin(); it != m_free.rend(); ++it) {
            if (it->bytes == bytes) {
                lease->data = std::move(it->data);
                m_free.erase(std::next(it).base());
                break;
            }
        }
        if (!lease->data)
            ++m_allocations;
    }
    if (!lease->data)
        lease->data = std::make_unique_for_overwrite<uchar[]>(size_t(bytes + RowPlacementSlack));

    uchar* pixels = PlacePixels(lease->data.get());
    // From here the image owns the lease and gives it back through giveBack.
    return QImage(pixels, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, &PixelBufferPool::giveBack,
                  lease.release());
}

void PixelBufferPool::giveBack(void* info)
{
    std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    lease->pool->put(std::move(lease->data), lease->bytes);
}

void PixelBufferPool::put(std::unique_ptr<uchar[]> data, qsizetype bytes)
{
    std::unique_ptr<uchar[]> oldest; // freed outside the lock
    std::lock_guard lock(m_mutex);
    m_free.push_back({bytes, std::move(data)});
    if (int(m_free.size()) > m_maxFree) {
        oldest = std::move(m_free.front().data);
        m_free.erase(m_free.begin());
    }
}

int PixelBufferPool::freeCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_free.size());
}

quint64 PixelBufferPool::allocations() const
{
    std::lock_guard lock(m_mutex);
    return m_allocations;
}
