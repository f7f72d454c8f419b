#pragma once

#include "platform/SafeFile.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What the compression dialog chooses: an FFmpeg encoder by name and, for a lossy one, its quality.
struct AviCompression
{
    QString encoder = QStringLiteral("mjpeg");
    int quality = 75; // 1 (smallest) .. 100 (best)
};

// An encoder the dialog offers.
struct AviEncoder
{
    QString name;        // FFmpeg's encoder name, e.g. "mjpeg"
    QString description; // FFmpeg's long name
    bool hasQuality = false;
};

// TQXAVI: one AVI clip through FFmpeg's libavformat and libavcodec. Every frame has the size fixed at
// creation and is a key frame. The clip plays in real time: a stream of a constant 50 frames per second
// (what every player reads) with each picture at the frame of the moment it was taken, counted from the
// first picture; the frames between two pictures are empty chunks, AVI's "repeat the previous frame", so
// a picture stays on screen until the next one. A picture that falls on the frame of the one before is
// dropped. The stream format is set from the first frame; destruction finishes the file. The clip is
// written under a temporary name in its folder (see SafeFile) and takes its name when it is closed with
// at least one frame and no failure; otherwise the temporary is removed and a file already under that
// name is left as it was.
class AviWriter
{
public:
    static constexpr int FramesPerSecond = 50;

    // The encoders FFmpeg on this machine offers for AVI that open for frames of this size, uncompressed
    // first, then Motion JPEG.
    static QList<AviEncoder> AvailableEncoders(QSize frameSize);

    AviWriter(const QString& fileName, int width, int height);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Asks for the compression (nothing: cancelled), creates the temporary file and prepares the encoder. A
    // folder that cannot take the clip fails before the question; a cancelled choice creates nothing; a later
    // failure removes the temporary; each clears active and answers false.
    using CompressionChooser = std::function<std::optional<AviCompression>(QSize frameSize)>;
    bool Open(QSize picture, const CompressionChooser& choose);
    // Writes one framed picture taken at `taken` (any steady clock); false when refused (not active, no
    // image), when its size differs from the clip's or it falls on the previous picture's frame (dropped,
    // recording goes on) or when writing fails (active cleared).
    bool WriteFrame(const QImage& frame, std::chrono::milliseconds taken);
    // Waits for a frame being written and finishes the file; later frames are refused. Idempotent. With
    // the moment recording stopped (same clock), the last picture is held until then, so the clip lasts
    // as long as it was recorded.
    void Close(std::optional<std::chrono::milliseconds> stopped = std::nullopt);

    bool active() const { return m_active.load(); }
    bool busy() const { return m_busy.load(); }
    qint64 frameCount() const { return m_frameCount; }
    QString fileName() const { return m_fileName; }
    // Where the frames go until the clip is closed.
    QString partName() const { return m_partName; }
    QSize frameSize() const { return {m_width, m_height}; }
    QSize pictureSize() const { return m_picture; }
    QString encoder() const { return m_encoder; }

private:
    struct FFmpeg;
    bool open(QSize picture, const CompressionChooser& choose);
    bool fail(const QString& why);
    bool startStream();
    bool drain(bool flush);
    bool encode(qint64 frame);
    // The stream frame of a moment, counted from the first picture's.
    qint64 frameAt(std::chrono::milliseconds moment) const;

    QString m_fileName;
    QString m_partName;
    SafeFile m_file; // the temporary, renamed over the file name when the clip is complete
    int m_width = 0;
    int m_height = 0;
    QSize m_picture;
    QString m_encoder;
    qint64 m_frameCount = 0;
    std::chrono::milliseconds m_start{0}; // when the first picture was taken
    qint64 m_lastFrame = -1;              // the stream frame of the last picture written
    std::atomic<bool> m_active{true};
    std::atomic<bool> m_busy{false};
    bool m_headerWritten = false;
    bool m_failed = false; // the clip is not complete: it is not kept
    std::mutex m_writing;  // held while a frame is written and while the file is finished
    std::unique_ptr<FFmpeg> m_ff;
};
