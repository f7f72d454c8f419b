#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <mutex>
#include <vector>

// Recycles the pixel memory of decoded pictures. An image made by take() shares its memory with every
// copy of it (the tiles paint that very memory); when the last copy is gone, whichever thread drops it,
// the memory comes back here under the pool's mutex, which orders the last read of the pixels before
// the next write into them. The pool outlives its owner as long as images of it are alive.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool>
{
public:
    static std::shared_ptr<PixelBufferPool> create(int maxFree = 8);

    // A Format_RGB32 image of the given size, not shared with anyone yet: the caller may write its pixels
    // until it hands out the first copy. A null image when the size is empty.
    QImage take(QSize size);

    int freeCount() const;
    quint64 allocations() const;

    // Every image's first row starts RowPlacement bytes past a 32-byte boundary (see PlacePixels).
    static constexpr quintptr RowPlacement = 16;
    static constexpr qsizetype RowPlacementSlack = 32;
    // The place of the first row in memory of at least RowPlacementSlack more bytes than the image.
    static uchar* PlacePixels(uchar* memory);

private:
    struct Lease;

    explicit PixelBufferPool(int maxFree) : m_maxFree(maxFree) {}
    static void giveBack(void* lease);
    void put(std::unique_ptr<uchar[]> data, qsizetype bytes);

    const int m_maxFree;
    mutable std::mutex m_mutex;
    struct FreeBuffer
    {
        qsizetype bytes = 0;
        std::unique_ptr<uchar[]> data;
    };
    std::vector<FreeBuffer> m_free; // oldest first
    quint64 m_allocations = 0;
};
