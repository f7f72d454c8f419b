#pragma once

#include "archive/player/ArchivePictures.h"

#include <memory>

class ArchiveIndex;

// An archive's index as the player reads it: pictures by their number in each camera's time order. The
// index may still be growing on its worker; every answer comes from what it holds at that moment.
class IndexPictures final : public ArchivePictures
{
public:
    explicit IndexPictures(std::shared_ptr<const ArchiveIndex> index) : m_index(std::move(index)) {}

    quint32 cameraMask() const override;
    qint64 firstMs() const override;
    qint64 lastMs() const override;
    int count(int camera) const override;
    qint64 timeOf(int camera, int index) const override;
    std::optional<int> pictureAt(int camera, qint64 timeMs) const override;
    QByteArrayView record(int camera, int index) const override;

private:
    std::shared_ptr<const ArchiveIndex> m_index;
};
