#pragma once

#include "export/container/ContainerFormat.h"
#include "export/container/PictureGeometry.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <utility>

// One camera's track in a container file, and the sound beside it when the camera's pictures carry some.
struct ContainerTrack
{
    int camera = 0;
    QSize size;                    // from the first picture's frame header
    PictureGeometry::Ratio aspect; // sample aspect
    QString title;                 // the camera's title: the track's name
    int soundRate = 0;             // samples per second of the camera's sound; 0: none
};

// One Matroska or MP4 file written through FFmpeg's libavformat: each track's pictures go in as Motion JPEG
// packets exactly as received (no re-encoding), each at its own time in milliseconds, so gaps stay gaps.
// A picture is held until the next of its track arrives, which gives it its duration. The sound is
// 16-bit PCM in Matroska; in MP4, which has no PCM, it is ALAC (lossless, at the unit's own rate). The file is written
// under a temporary name beside its final name (SafeFile) and renamed only by commit() after finish(); a failure or
// discard() removes the temporary and leaves an existing file of that name as it was.
class ContainerFile
{
public:
    using Metadata = QList<std::pair<QByteArray, QByteArray>>;

    ContainerFile();
    ~ContainerFile();
    ContainerFile(const ContainerFile&) = delete;
    ContainerFile& operator=(const ContainerFile&) = delete;

    bool open(const QString& finalName, ContainerFormat format, const QList<ContainerTrack>& tracks,
              const Metadata& metadata);
    // False when writing failed (errorString() says why); the file is then given up.
    bool writePicture(int track, QByteArrayView jpeg, qint64 ptsMs);
    // Mono 16-bit little-endian PCM of the camera's sound starting at ptsMs; passed over when the track
    // has no sound stream.
    bool writeSound(int track, QByteArrayView pcm, qint64 ptsMs);
    // Writes the held pictures and the index and closes the file, still under its temporary name.
    bool finish();
    // Renames the finished file into place.
    bool commit();
    void discard();

    bool isOpen() const { return bool(m_ff); }
    bool hasSound(int track) const;
    QString finalName() const { return m_file.finalName(); }
    QString errorString() const { return m_error; }
    qint64 bytesWritten() const { return m_bytes; }

    // Test seam for a full disk: writes fail with "No space left on device" past this many bytes (-1: never).
    qint64 failAfterBytes = -1;

private:
    struct FFmpeg;
    static int WritePacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    bool fail(const QString& why);
    bool writeHeld(int track, qint64 durationMs);
    bool queueSound(int track, QByteArrayView pcm, qint64 ptsMs);
    bool encodeSound(int track, int samples);
    bool drainSound(int track);

    SafeFile m_file;
    QFile m_out; // the temporary SafeFile created, written through FFmpeg's I/O callbacks
    std::unique_ptr<FFmpeg> m_ff;
    QString m_error;
    qint64 m_bytes = 0;
};
