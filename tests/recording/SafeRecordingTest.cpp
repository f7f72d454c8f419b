// Clips and snapshots never leave a broken file under the chosen name, nor spoil a file already there: a
// clip is written under a temporary name and renamed when complete, a snapshot is committed whole, and
// temporaries of a killed viewer are removed the next time a clip is written to their folder.
#include "recording/AviWriter.h"
#include "recording/RecordingControl.h"
#include "recording/SnapshotFramer.h"
#include "recording/SnapshotJpeg.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QImage Frame(int n)
{
    return SnapshotFramer::Frame(SolidPicture({352, 144}, QColor(20 * (n % 10), 60, 200)), 1.0,
                                 QStringLiteral("Camera 1"), QStringLiteral("10:00:00 01/01/2026"));
}

const auto Mjpeg = [](QSize) {
    return std::optional<AviCompression>(AviCompression{QStringLiteral("mjpeg"), 50});
};

// The pid of a process that has ended (and been reaped), for temporaries left by a killed viewer.
qint64 DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Files of this process may not grow past `bytes` while it lives: writes beyond fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }

private:
    rlimit m_saved{};
    void (*m_previous)(int) = nullptr;
};

TEST(SafeClip, TheClipTakesItsNameOnlyWhenClosedAndReplacesTheOldOneThen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("yard.AVI"));
    ASSERT_TRUE(TestFiles::Write(file, "the clip of yesterday"));
    {
        AviWriter avi(file, 352, 388);
        ASSERT_TRUE(avi.Open({352, 144}, Mjpeg));
        for (int n = 0; n < 5; ++n)
            ASSERT_TRUE(avi.WriteFrame(Frame(n), std::chrono::milliseconds(40 * n)));
        // While it records: the old clip untouched, the new one beside it under its temporary name.
        EXPECT_EQ(TestFiles::Read(file), QByteArray("the clip of yesterday"));
        EXPECT_TRUE(QFile::exists(avi.partName()));
        EXPECT_EQ(QFileInfo(avi.partName()).dir(), QFileInfo(file).dir());
        avi.Close();
        EXPECT_FALSE(QFile::exists(avi.partName()));
    }
    EXPECT_EQ(ReadClip(file).keyFrames, 5);
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("yard.AVI")});
}

TEST(SafeClip, AClipWithoutFramesOrACancelledOneLeavesNothing)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.AVI"));
    ASSERT_TRUE(TestFiles::Write(kept, "an older clip"));
    struct Case
    {
        const char* name;
        QString file;
        bool cancel;
    };
    const Case cases[] = {
        {"stopped before a frame, no file there", dir.filePath(QStringLiteral("empty.AVI")), false},
        {"stopped before a frame, a file there", kept, false},
        {"compression cancelled", kept, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviWriter avi(c.file, 352, 388);
        const bool opened =
            avi.Open({352, 144}, [&](QSize size) { return c.cancel ? std::optional<AviCompression>() : Mjpeg(size); });
        EXPECT_EQ(opened, !c.cancel);
        avi.Close();
        EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("kept.AVI")});
        EXPECT_EQ(TestFiles::Read(kept), QByteArray("an older clip"));
    }
}

TEST(SafeClip, AClipCutShortByAFullDiskIsNotKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("full.AVI"));
    ASSERT_TRUE(TestFiles::Write(file, "an older clip"));
    {
        AviWriter avi(file, 352, 388);
        ASSERT_TRUE(avi.Open({352, 144}, [](QSize) { return AviCompression{QStringLiteral("rawvideo"), 50}; }));
        // Uncompressed frames of about 400 kB: the third one does not fit in a megabyte.
        FileSizeLimit full(1024 * 1024);
        int written = 0;
        while (written < 20 && avi.WriteFrame(Frame(written), std::chrono::milliseconds(40 * written)))
            ++written;
        avi.Close();
        EXPECT_LT(written, 20);
        EXPECT_FALSE(avi.active());
    }
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("full.AVI")});
    EXPECT_EQ(TestFiles::Read(file), QByteArray("an older clip"));
}

TEST(SafeClip, TemporariesOfAKilledViewerGoWhenTheNextClipStartsInTheirFolder)
{
    QTemporaryDir dir;
    const QString stale = dir.filePath(QStringLiteral(".yard.AVI.%1.part").arg(DeadPid()));
    ASSERT_TRUE(TestFiles::Write(stale, "half a clip"));
    AviWriter avi(dir.filePath(QStringLiteral("gate.AVI")), 352, 388);
    ASSERT_TRUE(avi.Open({352, 144}, Mjpeg));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(avi.partName()));
}

TEST(SafeSnapshot, ASnapshotThatCannotBeWrittenLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("shot.jpg"));
    // One full-view tile, and the save dialog's answer.
    struct OneTile final : RecordingControl::Screen, RecordingControl::Dialogs
    {
        QString chosen;
        bool fullView() const override { return true; }
        quint32 layoutCameras() const override { return 1; }
        quint32 failedCameras() const override { return 0; }
        int firstTileOf(int) const override { return 1; }
        RecordingControl::TileShot tile(int) const override
        {
            return {SnapshotJpeg::Encode(SolidPicture({704, 288}, Qt::blue), 90), QStringLiteral("Camera 1"),
                    QStringLiteral("09:30:00 13/12/2026"), 1.0};
        }
        void setRecording(bool) override {}
        QString chooseFile(const QString&) override { return chosen; }
        std::optional<AviCompression> chooseCompression(QSize) override { return std::nullopt; }
    } window;
    window.chosen = dir.filePath(QStringLiteral("shot.jpg"));
    RecordingControl control(window, window);

    ASSERT_TRUE(TestFiles::Write(saved, "an older snapshot"));
    {
        FileSizeLimit full(1024);
        control.mnuSaveJPEGClick();
    }
    EXPECT_EQ(TestFiles::Read(saved), QByteArray("an older snapshot"));
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("shot.jpg")});

    // With room, the new snapshot replaces it whole.
    control.mnuSaveJPEGClick();
    QImage image;
    ASSERT_TRUE(image.load(saved, "JPG"));
    EXPECT_EQ(image.size(), QSize(704, 676));
    EXPECT_EQ(TestFiles::Entries(dir.path()), QStringList{QStringLiteral("shot.jpg")});
}

} // namespace
