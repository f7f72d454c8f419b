#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

// What the player reads of an open archive: per camera, its pictures in time order (times in unit
// milliseconds, seconds * 1000 + the picture's milliseconds), and each picture's whole image record. The
// pictures of a camera may still be growing while the archive is being indexed; what is there stays.
class ArchivePictures
{
public:
    virtual ~ArchivePictures() = default;

    // Bit n-1 for camera n, for every camera the archive holds.
    virtual quint32 cameraMask() const = 0;
    // The span of the archive: the times of its first and last pictures.
    virtual qint64 firstMs() const = 0;
    virtual qint64 lastMs() const = 0;
    // Pictures of the camera known so far (0 for a camera the archive lacks or outside 1..16).
    virtual int count(int camera) const = 0;
    // Time of the camera's picture `index` (0 <= index < count(camera)).
    virtual qint64 timeOf(int camera, int index) const = 0;
    // The camera's last picture at or before `timeMs`; nothing when all of them are later.
    virtual std::optional<int> pictureAt(int camera, qint64 timeMs) const = 0;
    // The image record of picture `index`; valid while the archive is open, empty when it cannot be read.
    virtual QByteArrayView record(int camera, int index) const = 0;
};
