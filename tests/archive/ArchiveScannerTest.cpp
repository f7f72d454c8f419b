/*
 * Tests the archive scanner over single files and split series built from fixture records. Each
 * test writes bytes, opens an ArchiveSeries on them and drains an ArchiveScanner through ScanAll.
 * ScanAll keeps each record's part, offset, camera, time and bytes, plus the scanner's
 * skipped-byte and damaged-stretch counts. Expected offsets are sums of the fixture record sizes
 * before them. The damage cases check that every byte ends up either in a record or skipped, and
 * the series tests check which numbered files form a series and in what order they are read.
 */
#include "archive/ArchiveScanner.h"

#include "archive/ArchiveSeries.h"
#include "export/ArchiveFiles.h"
#include "tests/archive/ArchiveFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using ArchiveFixture::Record;
using ArchiveFixture::Shot;

namespace {

// Where one record lies (its part and its offset within that part's file) and what it holds, as
// the scanner reports it.
struct Found
{
    int part = 0;
    qint64 offset = 0;
    int camera = 0;
    qint64 timeMs = 0;
    friend bool operator==(const Found&, const Found&) = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f)
{
    return out << "{part " << f.part << " @" << f.offset << " camera " << f.camera << " " << f.timeMs << "ms}";
}

struct Scan
{
    std::vector<Found> found;
    std::vector<QByteArray> bytes;
    qint64 skipped = 0;
    int stretches = 0;
};

Scan ScanAll(const ArchiveSeries& series)
{
    Scan scan;
    ArchiveScanner scanner(series);
    ArchiveRecord record;
    while (scanner.next(record)) {
        scan.found.push_back({record.part, record.offset, record.camera, record.timeMs});
        scan.bytes.push_back(record.bytes.toByteArray());
    }
    scan.skipped = scanner.skippedBytes();
    // Counted apart from the skipped bytes: one record cut across two parts gives two stretches,
    // as the cut-record test below expects.
    scan.stretches = scanner.damagedStretches();
    return scan;
}

class ArchiveScan : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A series of one file with these bytes, opened.
    std::unique_ptr<ArchiveSeries> single(const QByteArray& bytes)
    {
        // Each call rewrites the same name, replacing whatever an earlier call wrote.
        const QString file = path("site.qxi");
        EXPECT_TRUE(ArchiveFixture::Write(file, bytes));
        auto series = std::make_unique<ArchiveSeries>();
        EXPECT_TRUE(series->open(file)) << series->errorString().toStdString();
        return series;
    }
};

// Three shots at the edges the scanner must handle. Camera 1 is at a whole second. Camera 2 is at
// 40 ms with a longer title and picture. Camera 16, the top of the 1..16 range used below, is at
// 999 ms with nonzero flags and a small picture.
const Shot A{.camera = 1, .seconds = 1700000000, .milliseconds = 0};
const Shot B{.camera = 2, .seconds = 1700000000, .milliseconds = 40, .title = "Car park", .entropyBytes = 900};
const Shot C{.camera = 16, .seconds = 1700000001, .milliseconds = 999, .flags = 0x0006, .entropyBytes = 50};

} // namespace

TEST_F(ArchiveScan, FindsEveryRecordWithItsPlaceCameraTimeAndBlocks)
{
    const QByteArray a = Record(A), b = Record(B), c = Record(C);
    const auto series = single(a + b + c);
    const Scan scan = ScanAll(*series);
    const std::vector<Found> expected{
        {0, 0, 1, 1700000000000}, {0, a.size(), 2, 1700000000040}, {0, a.size() + b.size(), 16, 1700000001999}};
    EXPECT_EQ(scan.found, expected);
    EXPECT_EQ(scan.bytes, (std::vector<QByteArray>{a, b, c}));
    EXPECT_EQ(scan.skipped, 0);

    ArchiveScanner scanner(*series);
    ArchiveRecord record;
    // Two calls leave `record` holding B, the second record.
    ASSERT_TRUE(scanner.next(record) && scanner.next(record));
    EXPECT_EQ(record.title, QByteArrayView("Car park"));
    EXPECT_TRUE(record.millisecondsGiven);
    EXPECT_FALSE(record.hasAudio || record.hasText);
    ASSERT_TRUE(scanner.next(record));
    EXPECT_EQ(record.time, (UnitClock::UnitTime{1700000001, 0}));
    EXPECT_TRUE(record.hasAudio && record.hasText);
    EXPECT_FALSE(scanner.next(record));
    EXPECT_TRUE(scanner.atEnd());
}

// Damage anywhere is skipped up to the next record with an information block, counted and never crashes;
// what was read before it is kept.
TEST_F(ArchiveScan, SkipsDamageToTheNextRecordAndCountsIt)
{
    const QByteArray a = Record(A), b = Record(B), c = Record(C);
    const QByteArray plainJpeg = ArchiveFixture::Jpeg(300, 3);
    Shot noPicture = A;
    noPicture.infoWord = 0;
    Shot noCamera = A;
    noCamera.camera = 17;
    QByteArray longSegment = b;
    longSegment[5] = char(0xF0); // the JFIF segment's length now runs far past the record

    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<int> cameras;
        qint64 skipped;
    };
    // Each case names the cameras that must survive and the bytes that must be skipped. A damaged
    // stretch costs exactly its own bytes: for a record cut short, that is b.size() / 2.
    const Case cases[] = {
        {"junk between records", a + QByteArray("junk\xFF\xD8\xFFjunk", 11) + b, {1, 2}, 11},
        {"junk before the first record", QByteArray(100, '\x55') + a + b, {1, 2}, 100},
        {"a record cut short by the next", a + b.left(b.size() / 2) + c, {1, 16}, b.size() / 2},
        {"a truncated last record", a + b + c.left(c.size() - 3), {1, 2}, c.size() - 3},
        {"a JPEG without an information block", a + plainJpeg + b, {1, 2}, plainJpeg.size()},
        {"an information word of 0", a + Record(noPicture) + b, {1, 2}, Record(noPicture).size()},
        {"a camera outside 1..16", a + Record(noCamera) + b, {1, 2}, Record(noCamera).size()},
        {"a segment length that runs into the picture", a + longSegment + c, {1, 16}, longSegment.size()},
        {"a start of image only", QByteArray("\xFF\xD8", 2), {}, 2},
        {"a lone marker byte at the end", a + QByteArray("\xFF", 1), {1}, 1},
        {"an empty file", QByteArray(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto series = single(c.bytes);
        const Scan scan = ScanAll(*series);
        std::vector<int> cameras;
        for (const Found& f : scan.found)
            cameras.push_back(f.camera);
        EXPECT_EQ(cameras, c.cameras);
        EXPECT_EQ(scan.skipped, c.skipped);
        qint64 recordBytes = 0;
        for (const QByteArray& bytes : scan.bytes)
            recordBytes += bytes.size();
        // For the cut-short case, the sizes of a and c plus the b.size() / 2 skipped bytes add up
        // to the input.
        EXPECT_EQ(recordBytes + scan.skipped, c.bytes.size()) << "every byte is in a record or skipped";
    }
}

TEST_F(ArchiveScan, ASplitSeriesIsFoundFromAnyOfItsFilesAndReadInOrder)
{
    const QByteArray a = Record(A), b = Record(B), c = Record(C);
    const QString first = path("site.qxi");
    ASSERT_TRUE(ArchiveFixture::Write(first, a + b));
    ASSERT_TRUE(ArchiveFixture::Write(first + QStringLiteral("0001"), c));
    ASSERT_TRUE(ArchiveFixture::Write(first + QStringLiteral("0002"), a));
    // The series stops at the first missing number, so 0004, which follows the missing 0003, is
    // left out.
    ASSERT_TRUE(ArchiveFixture::Write(first + QStringLiteral("0004"), b)); // after a gap: not in the series

    // Opening any member must find the same first file and all three parts.
    for (const QString& given : {first, first + QStringLiteral("0001"), first + QStringLiteral("0002")}) {
        SCOPED_TRACE(given.toStdString());
        ArchiveSeries series;
        ASSERT_TRUE(series.open(given));
        ASSERT_EQ(series.partCount(), 3);
        EXPECT_EQ(series.firstPath(), first);
        EXPECT_EQ(series.partPath(2), first + QStringLiteral("0002"));
        // Part 2 repeats a, hence a's size counts twice.
        EXPECT_EQ(series.totalBytes(), 2 * a.size() + b.size() + c.size());
        // Part 1 starts where the first file ends, after a and b.
        EXPECT_EQ(series.partStart(1), a.size() + b.size());
        const Scan scan = ScanAll(series);
        // Offsets restart at 0 in each part, and records come in part order even though part 2's
        // time is earlier than part 1's.
        const std::vector<Found> expected{{0, 0, 1, 1700000000000},
                                          {0, a.size(), 2, 1700000000040},
                                          {1, 0, 16, 1700000001999},
                                          {2, 0, 1, 1700000000000}};
        EXPECT_EQ(scan.found, expected);
    }
    // The names are the ones an export writes.
    for (int k : {1, 2, 42, 9999})
        EXPECT_EQ(ArchiveSeries::PartPath(first, k), ArchiveFiles::SplitName(first, k));
}

TEST_F(ArchiveScan, ARecordNeverCrossesFromOnePartIntoTheNext)
{
    const QByteArray a = Record(A), b = Record(B), c = Record(C);
    const QString first = path("cut.qxi");
    // b is cut in half across the two files, so neither half is a whole record.
    const qsizetype half = b.size() / 2;
    ASSERT_TRUE(ArchiveFixture::Write(first, a + b.left(half)));
    ASSERT_TRUE(ArchiveFixture::Write(first + QStringLiteral("0001"), b.mid(half) + c));
    ArchiveSeries series;
    ASSERT_TRUE(series.open(first));
    const Scan scan = ScanAll(series);
    ASSERT_EQ(scan.found.size(), 2u);
    // C follows the tail of b in part 1, at offset b.size() - half.
    EXPECT_EQ(scan.found[1], (Found{1, b.size() - half, 16, 1700000001999}));
    // Both halves of b are skipped, one stretch at each side of the part boundary.
    EXPECT_EQ(scan.skipped, b.size());
    EXPECT_EQ(scan.stretches, 2);
}

TEST_F(ArchiveScan, AMissingFileIsRefusedWithItsName)
{
    ArchiveSeries series;
    EXPECT_FALSE(series.open(path("nothing.qxi")));
    EXPECT_TRUE(series.errorString().contains(QStringLiteral("nothing.qxi"))) << series.errorString().toStdString();
    EXPECT_EQ(series.partCount(), 0);
    // A folder path is refused as well.
    EXPECT_FALSE(series.open(dir.path())); // a folder is not an archive
}

// A name that merely ends in four digits is its own first file when the shorter name does not exist.
TEST_F(ArchiveScan, ANameEndingInDigitsWithoutAFirstFileIsItsOwnFirst)
{
    const QString own = path("camera2024");
    ASSERT_TRUE(ArchiveFixture::Write(own, Record(A)));
    // With no file named without the digits, the name ending in digits is itself the first file.
    EXPECT_EQ(ArchiveSeries::FirstFileOf(own), own);
    ArchiveSeries series;
    ASSERT_TRUE(series.open(own));
    EXPECT_EQ(ScanAll(series).found.size(), 1u);
}
