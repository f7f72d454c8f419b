// An archive opened from its files, split ones included, played through its real index: the cameras,
// titles and span known at once, frame steps across the parts, go-to, and playing to its end.
#include "archive/player/OpenArchive.h"

#include "archive/player/ArchivePlayer.h"
#include "archive/player/PictureSink.h"
#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordReader.h"
#include "tests/archive_player/ArchiveFiles.h"
#include "tests/support/TestClock.h"
#include "tests/support/WaitFor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 First = 1'700'000'000'000;
constexpr qint64 Period = 100;

// What reached the display: camera and time of each record handed over.
class RecordingSink final : public PictureSink
{
public:
    bool handOver(QByteArrayView record) override
    {
        const auto info = ImageRecordReader::FindInfoBlock(record);
        if (!info)
            return false;
        const qint64 ms = qint64(info->time.seconds) * 1000 + ImageRecord::ReadMilliseconds(record).value_or(0);
        shown.push_back({info->cameraByte, ms});
        return true;
    }
    ArchiveFiles::Shot last() const { return shown.empty() ? ArchiveFiles::Shot{0, 0} : shown.back(); }
    std::vector<ArchiveFiles::Shot> shown;
};

Messages::ImageControlRequest Request(quint32 mask, quint32 playMode, qint32 speed, qint32 fromSeconds = 0)
{
    Messages::ImageControlRequest request = Messages::RecordedImageControl(mask, playMode, speed);
    if (fromSeconds != 0)
        request.from = UnitClock::UnitTime{fromSeconds, 0};
    return request;
}

class OpenArchiveTest : public ::testing::Test
{
protected:
    // Cameras 2 and 5 every 100 ms for 4 s, split into three parts: the second starts at 1.5 s, the third at 3 s.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::vector<ArchiveFiles::Shot> shots = ArchiveFiles::Every(First, Period, 40, {2, 5});
        ASSERT_TRUE(ArchiveFiles::Write(first, shots, {30, 60}));
    }
    std::unique_ptr<OpenArchive> open(const QString& path)
    {
        QString error;
        std::unique_ptr<OpenArchive> archive = OpenArchive::Open(path, sink, clock, &error);
        EXPECT_TRUE(archive) << error.toStdString();
        if (archive) {
            EXPECT_TRUE(WaitFor([&] { return archive->indexComplete(); }));
        }
        return archive;
    }

    QTemporaryDir dir;
    QString first = dir.filePath(QStringLiteral("site.qxi"));
    RecordingSink sink;
    TestClock clock;
};

TEST_F(OpenArchiveTest, AnyPartOpensTheWholeSeries)
{
    for (const QString& path : {first, first + QStringLiteral("0002")}) {
        const std::unique_ptr<OpenArchive> archive = open(path);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->displayName(), QStringLiteral("site.qxi"));
        EXPECT_EQ(archive->partCount(), 3);
        EXPECT_EQ(archive->cameraMask(), 0x12u);
        EXPECT_EQ(archive->cameraCount(), 5);
        EXPECT_EQ(archive->titles()[1], QStringLiteral("Camera 2"));
        EXPECT_EQ(archive->titles()[4], QStringLiteral("Camera 5"));
        EXPECT_TRUE(archive->titles()[0].isEmpty());
        EXPECT_EQ(archive->firstMs(), First);
        EXPECT_EQ(archive->lastMs(), First + 39 * Period);
    }
}

TEST_F(OpenArchiveTest, WhatCannotBePlayedSaysWhy)
{
    const QString empty = dir.filePath(QStringLiteral("empty.qxi"));
    ASSERT_TRUE(ArchiveFiles::Write(empty, {}));
    for (const QString& path : {dir.filePath(QStringLiteral("missing.qxi")), empty}) {
        QString error;
        EXPECT_FALSE(OpenArchive::Open(path, sink, clock, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(OpenArchiveTest, FrameStepsCrossThePartsBothWays)
{
    const std::unique_ptr<OpenArchive> archive = open(first);
    ASSERT_TRUE(archive);
    ArchivePlayer& player = archive->player();
    // The last picture of camera 2 in the first part is at 1.4 s; the first of the second part at 1.5 s.
    player.imageControl(Request(0x2, Messages::PlayPauseOrStep, 0, qint32(First / 1000 + 1)));
    ASSERT_EQ(sink.last().timeMs, First + 1000);
    const qint64 expected[] = {1100, 1200, 1300, 1400, 1500, 1600, 1500, 1400, 1300};
    const qint32 steps[] = {1, 1, 1, 1, 1, 1, -1, -1, -1};
    for (size_t i = 0; i < std::size(steps); ++i) {
        player.imageControl(Request(0x2, Messages::PlayPauseOrStep, steps[i]));
        EXPECT_EQ(sink.last().camera, 2) << i;
        EXPECT_EQ(sink.last().timeMs, First + expected[i]) << i;
    }
}

TEST_F(OpenArchiveTest, PlaysAcrossThePartsToTheEnd)
{
    const std::unique_ptr<OpenArchive> archive = open(first);
    ASSERT_TRUE(archive);
    ArchivePlayer& player = archive->player();
    QSignalSpy ends(&player, &ArchivePlayer::endReached);
    player.imageControl(Request(0x12, Messages::PlayForward, 5));
    for (int ms = 0; ms < 4200; ms += 50) {
        clock.advance(50);
        player.tick();
    }
    // Every picture of both cameras, in time order, camera 2 before camera 5 at each moment.
    ASSERT_EQ(sink.shown.size(), 80u);
    for (size_t i = 0; i < sink.shown.size(); ++i) {
        EXPECT_EQ(sink.shown[i].timeMs, First + qint64(i / 2) * Period) << i;
        EXPECT_EQ(sink.shown[i].camera, i % 2 == 0 ? 2 : 5) << i;
    }
    EXPECT_EQ(ends.size(), 1);
}

} // namespace
