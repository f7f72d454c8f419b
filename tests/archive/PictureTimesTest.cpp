/*
 * Checks that a picture's unit milliseconds go into an image record and read back, that only a
 * well-formed millisecond word is read and that out-of-range values are not stored. Records
 * written to a temporary archive are then read through ArchiveSeries and ArchiveScanner. The
 * scanner spreads pictures stamped with whole seconds evenly over their second, per camera, and
 * keeps the unit's own milliseconds. Archive order is kept throughout, and a run of identically
 * stamped pictures still comes out in full.
 */
#include "archive/ArchiveScanner.h"
#include "archive/ArchiveSeries.h"
#include "protocol/ImageRecord.h"
#include "protocol/Wire.h"
#include "tests/archive/ArchiveFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using ArchiveFixture::Shot;

namespace {

// Base unit second for every record here; the expected times below are milliseconds after T *
// 1000.
constexpr qint32 T = 1700000000;
// Byte position of the millisecond word in a fixture record, so raw words can be written there
// without going through the Patch functions.
constexpr qsizetype MillisecondsAt =
    ImageRecordLayout::Info::UsualPosition + ImageRecordLayout::Info::MillisecondsOffset;

} // namespace

TEST(PictureTimes, TheUnitsMillisecondsGoIntoTheRecordAndComeBack)
{
    QByteArray record = ArchiveFixture::Record({.camera = 3, .seconds = T});
    // A fixture record stamped with whole seconds only carries no milliseconds.
    EXPECT_EQ(ImageRecord::ReadMilliseconds(record), std::nullopt);

    // The moment 1700000000960 ms is split into second T and millisecond 960. The info block's
    // time keeps a zero second fraction, so the milliseconds are read only from their own word.
    ImageRecord::PatchPictureMoment(record, qint64(T) * 1000 + 960, 5);
    EXPECT_EQ(ImageRecord::ReadMilliseconds(record), 960);
    const auto info = ImageRecord::ReadInfoBlock(record);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->time, (UnitClock::UnitTime{T, 0}));
    EXPECT_EQ(info->cameraByte, 5);

    // A picture patched again without them is back to whole seconds.
    ImageRecord::PatchPicture(record, {T + 1, 0}, 5);
    EXPECT_EQ(ImageRecord::ReadMilliseconds(record), std::nullopt);
    // Neither the send stamp nor the milliseconds disturb the other.
    ImageRecord::PatchPicture(record, {T + 1, 0}, 5, 7);
    // An all-ones send stamp checks that writing it does not touch the millisecond word written
    // just before.
    ImageRecord::PatchSendStamp(record, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(ImageRecord::ReadMilliseconds(record), 7);
    EXPECT_EQ(ImageRecord::ReadSendStamp(record), 0xFFFFFFFFFFFFFFFFull);
}

TEST(PictureTimes, OnlyAWellFormedMillisecondWordCounts)
{
    const struct
    {
        quint16 word;
        std::optional<int> read;
    } cases[] = {
        {0x0000, std::nullopt}, {0x8000, 0}, {0x83E7, 999}, {0x83E8, std::nullopt}, // 1000 is not within a second
        {0x0005, std::nullopt},                                                     // no flag
        {0x8405, std::nullopt},                                                     // a bit that no writer sets
    };
    QByteArray record = ArchiveFixture::Record({.seconds = T});
    for (const auto& c : cases) {
        Wire::WriteBE16(record, MillisecondsAt, c.word);
        // The word is streamed in hex so a failing case names the raw value.
        EXPECT_EQ(ImageRecord::ReadMilliseconds(record), c.read) << std::hex << c.word;
    }
    // Out-of-range values are not written as given.
    for (int bad : {-1, 1000, 65535}) {
        // The values -1, 1000 and 65535 each leave the record reading as having no milliseconds.
        ImageRecord::PatchPicture(record, {T, 0}, 1, bad);
        EXPECT_EQ(ImageRecord::ReadMilliseconds(record), std::nullopt) << bad;
    }
}

// Pictures with whole seconds only are spread evenly over their second, per camera; the unit's milliseconds
// are kept where given.
TEST(PictureTimes, PicturesOfASecondAreSpreadOverItUnlessTheUnitTimedThem)
{
    const std::optional<int> none;
    struct Case
    {
        const char* name;
        QList<Shot> shots;
        std::vector<qint64> expected; // ms after T, in archive order
    };
    const Case cases[] = {
        {"four of one camera", {{1, T, none}, {1, T, none}, {1, T, none}, {1, T, none}}, {0, 250, 500, 750}},
        {"two cameras interleaved, then the next second",
         {{1, T, none}, {2, T, none}, {1, T, none}, {2, T, none}, {1, T + 1, none}, {2, T + 1, none}},
         {0, 0, 500, 500, 1000, 1000}},
        {"three, then one alone in the last second",
         {{4, T, none}, {4, T, none}, {4, T, none}, {4, T + 1, none}},
         {0, 333, 666, 1000}},
        {"the unit's milliseconds kept", {{1, T, 40}, {1, T, 80}, {1, T, 999}}, {40, 80, 999}},
        {"timed and untimed cameras side by side",
         {{1, T, 100}, {2, T, none}, {1, T, 600}, {2, T, none}, {2, T, none}},
         {100, 0, 600, 333, 666}},
        {"a camera that stops does not hold the others back",
         {{1, T, none}, {1, T, none}, {2, T + 1, none}, {2, T + 2, none}},
         {0, 500, 1000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own archive into a fresh temporary directory.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("spread.qxi"));
        ASSERT_TRUE(ArchiveFixture::Write(file, ArchiveFixture::Records(c.shots)));
        ArchiveSeries series;
        ASSERT_TRUE(series.open(file));
        ArchiveScanner scanner(series);
        std::vector<qint64> times;
        std::vector<qint64> offsets;
        ArchiveRecord record;
        while (scanner.next(record)) {
            // Times are kept relative to T * 1000; for example, four untimed pictures of one
            // camera at T come out as 0, 250, 500 and 750.
            times.push_back(record.timeMs - qint64(T) * 1000);
            offsets.push_back(record.offset);
        }
        EXPECT_EQ(times, c.expected);
        // The spread only sets times: the records must come out in the order of their byte
        // offsets, never reordered by time.
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end())) << "archive order kept";
    }
}

// A second that never ends (damage: thousands of pictures of one camera stamped alike) is closed after a
// bounded look-ahead; every picture still comes out, in order.
TEST(PictureTimes, TheLookAheadIsBounded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stuck.qxi"));
    const QByteArray one = ArchiveFixture::Record({.camera = 1, .seconds = T, .entropyBytes = 8});
    // One more than a hundred beyond MaxPending pictures with one camera and one second, so the
    // scanner has to close the second before it has seen its end.
    const int count = int(PictureTimeSpread::MaxPending) + 100;
    ASSERT_TRUE(ArchiveFixture::Write(file, one.repeated(count)));
    ArchiveSeries series;
    ASSERT_TRUE(series.open(file));
    ArchiveScanner scanner(series);
    ArchiveRecord record;
    int read = 0;
    qint64 lastOffset = -1;
    while (scanner.next(record)) {
        EXPECT_GT(record.offset, lastOffset);
        lastOffset = record.offset;
        // However the second is closed early, each picture's time must stay inside second T.
        EXPECT_GE(record.timeMs, qint64(T) * 1000);
        EXPECT_LT(record.timeMs, qint64(T + 1) * 1000);
        ++read;
    }
    // No picture is dropped by the bounded look-ahead.
    EXPECT_EQ(read, count);
}
