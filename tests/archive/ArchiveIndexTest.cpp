#include "archive/ArchiveIndex.h"

#include "archive/ArchiveIndexBuilder.h"
#include "archive/ArchiveSeries.h"
#include "tests/archive/ArchiveFixture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using ArchiveFixture::Shot;

namespace {

constexpr qint32 T = 1700000000;
constexpr qint64 T0 = qint64(T) * 1000;

// Two cameras at 4 pictures a second for three seconds (whole seconds only, so their moments are spread),
// split after the first second and a half into a second file.
class ArchiveIndexing : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString first = dir.filePath(QStringLiteral("site.qxi"));
    std::shared_ptr<ArchiveSeries> series = std::make_shared<ArchiveSeries>();

    void SetUp() override
    {
        QList<Shot> one, two;
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 4; ++k)
                for (int camera : {2, 5}) {
                    const Shot shot{.camera = camera,
                                    .seconds = T + s,
                                    .title = camera == 2 ? QByteArray("Gate") : QByteArray("Till")};
                    (s * 4 + k < 6 ? one : two) << shot;
                }
        ASSERT_TRUE(ArchiveFixture::Write(first, ArchiveFixture::Records(one)));
        ASSERT_TRUE(ArchiveFixture::Write(first + QStringLiteral("0001"), ArchiveFixture::Records(two)));
        ASSERT_TRUE(series->open(first));
    }
};

} // namespace

TEST_F(ArchiveIndexing, KnowsTheCamerasTitlesAndSpan)
{
    ArchiveIndex index(series);
    index.indexAll();
    EXPECT_TRUE(index.isComplete());
    EXPECT_EQ(index.cameras(), (QList<int>{2, 5}));
    EXPECT_EQ(index.cameraMask(), 0x12u);
    EXPECT_EQ(index.title(2), QStringLiteral("Gate"));
    EXPECT_EQ(index.title(5), QStringLiteral("Till"));
    EXPECT_EQ(index.title(3), QString());
    EXPECT_EQ(index.firstMs(), T0);
    EXPECT_EQ(index.lastMs(), T0 + 2750);
    EXPECT_EQ(index.pictureCount(), 24);
    EXPECT_EQ(index.pictureCount(5), 12);
    EXPECT_EQ(index.skippedBytes(), 0);
    EXPECT_DOUBLE_EQ(index.progress(), 1.0);
}

TEST_F(ArchiveIndexing, PictureAtIsTheLastAtOrBeforeATime)
{
    ArchiveIndex index(series);
    index.indexAll();
    const struct
    {
        qint64 at;
        std::optional<qint64> found;
    } cases[] = {
        {T0 - 1, std::nullopt},  {T0, T0},
        {T0 + 249, T0},          {T0 + 250, T0 + 250},
        {T0 + 1999, T0 + 1750},  {T0 + 2750, T0 + 2750},
        {T0 + 99999, T0 + 2750},
    };
    for (const auto& c : cases) {
        const auto picture = index.pictureAt(5, c.at);
        EXPECT_EQ(picture ? std::optional<qint64>(picture->timeMs) : std::nullopt, c.found) << c.at - T0;
    }
    EXPECT_FALSE(index.pictureAt(1, T0 + 500)); // a camera the archive does not hold
    EXPECT_FALSE(index.pictureAt(99, T0 + 500));
}

TEST_F(ArchiveIndexing, NeighboursStepAcrossThePartsBothWays)
{
    ArchiveIndex index(series);
    index.indexAll();
    // Camera 2's pictures 0..5 lie in the first file, 6..11 in the second.
    const auto sixth = index.picture(2, 5);
    const auto seventh = index.picture(2, 6);
    ASSERT_TRUE(sixth && seventh);
    EXPECT_EQ(sixth->part, 0);
    EXPECT_EQ(seventh->part, 1);
    EXPECT_EQ(index.next(2, *sixth), seventh);
    EXPECT_EQ(index.previous(2, *seventh), sixth);
    EXPECT_EQ(index.neighbour(2, *sixth, 3), index.picture(2, 8));
    EXPECT_EQ(index.neighbour(2, *seventh, -6), index.picture(2, 0));

    const auto first = index.picture(2, 0);
    const auto last = index.picture(2, 11);
    EXPECT_FALSE(index.previous(2, *first));
    EXPECT_FALSE(index.next(2, *last));
    EXPECT_FALSE(index.neighbour(2, *first, -100));

    // A moment between pictures steps to the pictures on either side of it.
    ArchivePicture between = *sixth;
    between.timeMs += 10;
    between.offset = -1;
    EXPECT_EQ(index.next(2, between), seventh);
    EXPECT_EQ(index.previous(2, between), sixth);

    // Each picture's record is the bytes its scan found, within its own file.
    const QByteArrayView record = index.recordOf(*seventh);
    EXPECT_EQ(record.size(), seventh->size);
    EXPECT_EQ(record.first(2), QByteArrayView("\xFF\xD8", 2));
    EXPECT_EQ(record.data(), series->part(1).data() + seventh->offset);
    ArchivePicture outside = *seventh;
    outside.offset = series->part(1).size() - 2;
    EXPECT_TRUE(index.recordOf(outside).isEmpty());
}

TEST(ArchiveIndexEmpty, AnEmptyArchiveHasNoPicturesAndIsComplete)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty.qxi"));
    ASSERT_TRUE(ArchiveFixture::Write(file, QByteArray()));
    auto series = std::make_shared<ArchiveSeries>();
    ASSERT_TRUE(series->open(file));
    ArchiveIndex index(series);
    EXPECT_TRUE(index.isEmpty());
    EXPECT_TRUE(index.isComplete());
    EXPECT_TRUE(index.cameras().isEmpty());
    EXPECT_FALSE(index.firstPicture());
    EXPECT_FALSE(index.pictureAt(1, 0));
    EXPECT_FALSE(index.indexMore(1000));
}

// A picture out of time order (a damaged archive) goes to its place in time.
TEST(ArchiveIndexOrder, APictureOutOfOrderIsPlacedInTime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("order.qxi"));
    ASSERT_TRUE(ArchiveFixture::Write(file, ArchiveFixture::Records({{1, T + 2, 0}, {1, T, 500}, {1, T + 1, 0}})));
    auto series = std::make_shared<ArchiveSeries>();
    ASSERT_TRUE(series->open(file));
    ArchiveIndex index(series);
    index.indexAll();
    std::vector<qint64> times;
    for (qsizetype n = 0; n < index.pictureCount(1); ++n)
        times.push_back(index.picture(1, n)->timeMs - T0);
    EXPECT_EQ(times, (std::vector<qint64>{500, 1000, 2000}));
    EXPECT_EQ(index.firstMs(), T0 + 500);
    EXPECT_EQ(index.lastMs(), T0 + 2000);
}

namespace {

// 16 cameras at 5 pictures a second for 150 seconds, whole seconds only: several times what opening reads.
constexpr int LongSeconds = 150;
constexpr int LongPerSecond = 5;

std::shared_ptr<ArchiveSeries> LongArchive(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("long.qxi"));
    QByteArray bytes;
    for (int s = 0; s < LongSeconds; ++s)
        for (int k = 0; k < LongPerSecond; ++k)
            for (int camera = 1; camera <= 16; ++camera)
                bytes += ArchiveFixture::Record({.camera = camera,
                                                 .seconds = T + s,
                                                 .title = "Cam " + QByteArray::number(camera),
                                                 .entropyBytes = 2000});
    EXPECT_GT(bytes.size(), 2 * ArchiveIndex::OpeningBytes);
    EXPECT_TRUE(ArchiveFixture::Write(file, bytes));
    auto series = std::make_shared<ArchiveSeries>();
    EXPECT_TRUE(series->open(file));
    return series;
}

} // namespace

// Opening a long archive reads only its beginning and its end: the first picture, the span and the cameras
// are there before the index is, and the index built afterwards agrees with them.
TEST(ArchiveIndexOpening, TheFirstPictureAndTheSpanAreKnownBeforeTheIndex)
{
    QTemporaryDir dir;
    ArchiveIndex index(LongArchive(dir));
    EXPECT_FALSE(index.isComplete());
    EXPECT_LT(index.progress(), 0.5);
    ASSERT_TRUE(index.firstPicture());
    EXPECT_EQ(index.firstPicture()->offset, 0);
    EXPECT_EQ(index.firstCamera(), 1);
    EXPECT_EQ(index.firstMs(), T0);
    const qint64 last = T0 + (LongSeconds - 1) * 1000 + 800;
    EXPECT_EQ(index.lastMs(), last);
    EXPECT_EQ(index.cameras().size(), 16);
    EXPECT_EQ(index.title(16), QStringLiteral("Cam 16"));
    EXPECT_TRUE(index.covers(T0 + 500));
    EXPECT_FALSE(index.covers(last));
    const auto early = index.pictureAt(16, T0 + 999);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->timeMs, T0 + 800);

    index.indexAll();
    EXPECT_TRUE(index.isComplete());
    EXPECT_EQ(index.pictureCount(), LongSeconds * LongPerSecond * 16);
    EXPECT_EQ(index.lastMs(), last);
    EXPECT_TRUE(index.covers(last));
    EXPECT_EQ(index.pictureAt(3, last + 5)->timeMs, last);
}

// The builder indexes on its own thread while readers ask; it reports its progress and its end.
TEST(ArchiveIndexBuilding, TheBuilderIndexesWhileReadersAsk)
{
    EnsureApplication();
    QTemporaryDir dir;
    auto index = std::make_shared<ArchiveIndex>(LongArchive(dir));
    ASSERT_FALSE(index->isComplete());
    ArchiveIndexBuilder builder(index);
    bool finished = false;
    double lastFraction = 0;
    QObject receiver;
    QObject::connect(&builder, &ArchiveIndexBuilder::finished, &receiver, [&] { finished = true; });
    QObject::connect(&builder, &ArchiveIndexBuilder::progressed, &receiver,
                     [&](double fraction, qint64) { lastFraction = fraction; });
    builder.start();
    qint64 seen = 0;
    while (!index->isComplete()) {
        // What readers see only grows, and what is covered is answered.
        const qint64 count = index->pictureCount();
        EXPECT_GE(count, seen);
        seen = count;
        const qint64 until = index->indexedUntilMs();
        if (until >= T0) {
            EXPECT_TRUE(index->pictureAt(7, until).has_value());
        }
    }
    ASSERT_TRUE(WaitFor([&] { return finished; }, 30000));
    EXPECT_DOUBLE_EQ(lastFraction, 1.0);
    EXPECT_EQ(index->pictureCount(), LongSeconds * LongPerSecond * 16);
    EXPECT_FALSE(builder.isRunning());
}
