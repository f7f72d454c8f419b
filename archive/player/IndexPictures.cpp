#include "archive/player/IndexPictures.h"

#include "archive/ArchiveIndex.h"

#include <limits>

quint32 IndexPictures::cameraMask() const
{
    return m_index->cameraMask();
}

qint64 IndexPictures::firstMs() const
{
    return m_index->firstMs();
}

qint64 IndexPictures::lastMs() const
{
    return m_index->lastMs();
}

int IndexPictures::count(int camera) const
{
    // More pictures of one camera than an int counts cannot be played through one anyway.
    return int(std::min<qsizetype>(m_index->pictureCount(camera), std::numeric_limits<int>::max()));
}

qint64 IndexPictures::timeOf(int camera, int index) const
{
    const std::optional<ArchivePicture> picture = m_index->picture(camera, index);
    return picture ? picture->timeMs : std::numeric_limits<qint64>::max();
}

std::optional<int> IndexPictures::pictureAt(int camera, qint64 timeMs) const
{
    // The last picture at or before the time, by halving over the pictures indexed when asked.
    int low = 0;
    int high = count(camera);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (timeOf(camera, middle) <= timeMs)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return std::nullopt;
    return low - 1;
}

QByteArrayView IndexPictures::record(int camera, int index) const
{
    const std::optional<ArchivePicture> picture = m_index->picture(camera, index);
    return picture ? m_index->recordOf(*picture) : QByteArrayView();
}
