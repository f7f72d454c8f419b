#include "recording/AviWriter.h"

#include "recording/SnapshotFramer.h"
#include "tests/recording/RecordingTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using std::chrono::milliseconds;

// The framed pictures of a 352 x 144 field of square pixels: 352 x 388 frames.
QImage Frame(int n, QSize picture = {352, 144})
{
    return SnapshotFramer::Frame(SolidPicture(picture, QColor(20 * (n % 10), 60, 200)), 1.0, QStringLiteral("Camera 1"),
                                 QStringLiteral("10:00:%1 01/01/2026").arg(n, 2, 10, QLatin1Char('0')));
}

// The moments of pictures taken `interval` apart, in milliseconds from the first.
QList<qint64> Moments(int pictures, qint64 interval)
{
    QList<qint64> moments;
    for (int n = 0; n < pictures; ++n)
        moments << interval * n;
    return moments;
}

} // namespace

TEST(AviWriter, OffersUncompressedAndMotionJpegFirst)
{
    const QList<AviEncoder> encoders = AviWriter::AvailableEncoders({352, 388});
    ASSERT_GE(encoders.size(), 2);
    EXPECT_EQ(encoders[0].name, QStringLiteral("rawvideo"));
    EXPECT_FALSE(encoders[0].hasQuality);
    EXPECT_EQ(encoders[1].name, QStringLiteral("mjpeg"));
    EXPECT_TRUE(encoders[1].hasQuality);
}

// Every encoder offered: 30 pictures taken a tenth of a second apart are 30 key frames at those moments of
// a 50 frames-per-second stream of the framed size, and the first decodes back to the framed picture
// (bands and all).
TEST(AviWriter, ThirtyPicturesAreThirtyKeyFramesAtTheirMomentsWithEveryEncoder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<AviEncoder> encoders = AviWriter::AvailableEncoders({352, 388});
    ASSERT_FALSE(encoders.isEmpty());
    for (const AviEncoder& encoder : encoders) {
        SCOPED_TRACE(encoder.name.toStdString());
        const QString file = dir.filePath(encoder.name + QStringLiteral(".AVI"));
        {
            AviWriter avi(file, 352, 388);
            ASSERT_TRUE(avi.Open({352, 144}, [&](QSize frame) {
                EXPECT_EQ(frame, QSize(352, 388));
                return AviCompression{encoder.name, 80};
            }));
            for (int n = 0; n < 30; ++n)
                ASSERT_TRUE(avi.WriteFrame(Frame(n), milliseconds(5000 + 100 * n))) << n;
            EXPECT_EQ(avi.frameCount(), 30);
        }
        const ClipContents clip = ReadClip(file);
        ASSERT_TRUE(clip.opened);
        EXPECT_EQ(clip.size, QSize(352, 388));
        EXPECT_EQ(clip.rateNum * 1, clip.rateDen * 50) << clip.rateNum << "/" << clip.rateDen;
        EXPECT_EQ(clip.pts, Moments(30, 100));
        EXPECT_EQ(clip.durationMs, 2920);
        EXPECT_EQ(clip.keyFrames, 30);
        ASSERT_FALSE(clip.firstPicture.isNull());
        EXPECT_EQ(clip.firstPicture.size(), QSize(352, 388));
        EXPECT_GT(WhitePixels(clip.firstPicture, 0, 50), 50);
        EXPECT_GT(WhitePixels(clip.firstPicture, 338, 388), 50);
        const QColor middle = clip.firstPicture.pixelColor(176, 194);
        EXPECT_NEAR(middle.blue(), 200, 40);
        EXPECT_NEAR(middle.red(), 0, 40);
    }
}

TEST(AviWriter, FramesOfAnotherSizeAreDroppedAndRecordingGoesOn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("resize.AVI"));
    {
        AviWriter avi(file, 352, 388);
        ASSERT_TRUE(avi.Open({352, 144}, [](QSize) { return AviCompression{QStringLiteral("mjpeg"), 50}; }));
        EXPECT_TRUE(avi.WriteFrame(Frame(0), milliseconds(0)));
        EXPECT_FALSE(avi.WriteFrame(Frame(1, {704, 288}), milliseconds(40)));
        EXPECT_TRUE(avi.active());
        EXPECT_FALSE(avi.busy());
        EXPECT_TRUE(avi.WriteFrame(Frame(2), milliseconds(80)));
        EXPECT_EQ(avi.frameCount(), 2);
    }
    EXPECT_EQ(ReadClip(file).pts, (QList<qint64>{0, 80}));
}

TEST(AviWriter, ACancelledCompressionChoiceWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cancelled.AVI"));
    AviWriter avi(file, 352, 388);
    EXPECT_FALSE(avi.Open({352, 144}, [](QSize) { return std::optional<AviCompression>(); }));
    EXPECT_FALSE(avi.active());
    EXPECT_FALSE(avi.WriteFrame(Frame(0), milliseconds(0)));
    avi.Close();
    // Not even an empty file: the open step's temporary went with the cancelled choice.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(avi.partName()));
}

TEST(AviWriter, AnUnknownEncoderOrAnUnwritableFileFailsTheOpen)
{
    QTemporaryDir dir;
    AviWriter unknown(dir.filePath(QStringLiteral("x.AVI")), 352, 388);
    EXPECT_FALSE(unknown.Open({352, 144}, [](QSize) { return AviCompression{QStringLiteral("no-such-codec"), 50}; }));
    AviWriter unwritable(dir.filePath(QStringLiteral("missing/folder/x.AVI")), 352, 388);
    bool asked = false;
    EXPECT_FALSE(unwritable.Open({352, 144}, [&](QSize) {
        asked = true;
        return AviCompression{};
    }));
    EXPECT_FALSE(asked);
}

// Stopping while a frame is being written (from another thread here) waits for it: every frame that was
// accepted is in the finished file, and none is accepted after.
TEST(AviWriter, CloseWaitsForAFrameBeingWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("busy.AVI"));
    AviWriter avi(file, 704, 676);
    ASSERT_TRUE(avi.Open({704, 288}, [](QSize) { return AviCompression{QStringLiteral("rawvideo"), 50}; }));
    const QImage frame = Frame(0, {704, 288});
    std::atomic<int> accepted{0};
    std::atomic<bool> refused{false};
    std::thread writer([&] {
        while (avi.WriteFrame(frame, milliseconds(40 * accepted.load())))
            ++accepted;
        refused = true;
    });
    while (accepted.load() < 3 && !refused.load())
        std::this_thread::yield();
    const bool wroteWhileRunning = !refused.load();
    avi.Close();
    writer.join();
    EXPECT_TRUE(wroteWhileRunning);
    EXPECT_TRUE(refused.load());
    EXPECT_FALSE(avi.busy());
    EXPECT_EQ(ReadClip(file).pts, Moments(accepted.load(), 40));
}

// Pictures come when the unit sends them: each is shown from the moment it was taken to the next, one on
// the frame of the picture before is dropped, and a stop holds the last picture until then, so the clip
// plays as long as it was recorded.
TEST(AviWriter, TheClipPlaysInRealTime)
{
    struct Case
    {
        const char* name;
        QList<qint64> taken;
        std::optional<qint64> stopped;
        QList<qint64> shown; // the picture frames' moments
        qint64 duration;
    };
    const Case cases[] = {
        {"IrregularPictures", {0, 40, 500, 530, 1710}, std::nullopt, {0, 40, 500, 540, 1720}, 1740},
        {"SameFrameIsDropped", {0, 5, 20, 100}, std::nullopt, {0, 20, 100}, 120},
        {"HeldUntilTheStop", {0, 500, 1000}, 12000, {0, 500, 1000, 11980}, 12000},
        {"StopOnTheLastFrame", {0, 500}, 510, {0, 500}, 520},
        {"TwelveSecondsAtTwoPerSecond", Moments(24, 500), 12000, Moments(24, 500) << 11980, 12000},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".AVI"));
        {
            AviWriter avi(file, 352, 388);
            ASSERT_TRUE(avi.Open({352, 144}, [](QSize) { return AviCompression{QStringLiteral("mjpeg"), 50}; }));
            // Any steady clock: the first picture's moment is the clip's start.
            const milliseconds start(987654);
            for (int n = 0; n < c.taken.size(); ++n)
                avi.WriteFrame(Frame(n), start + milliseconds(c.taken[n]));
            if (c.stopped)
                avi.Close(start + milliseconds(*c.stopped));
        }
        const ClipContents clip = ReadClip(file);
        EXPECT_EQ(clip.pts, c.shown);
        EXPECT_EQ(clip.keyFrames, c.shown.size());
        EXPECT_EQ(clip.durationMs, c.duration);
    }
}
