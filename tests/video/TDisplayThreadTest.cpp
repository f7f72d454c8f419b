#include "video/TDisplayThread.h"

#include "VideoTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VideoTest;

namespace {

TileLayoutSnapshot Layout(int mode, std::vector<int> cameras, QSize tileSize)
{
    TileLayoutSnapshot layout;
    layout.displayMode = mode;
    layout.tileCount = int(cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i) {
        layout.tileCameras[i] = cameras[i];
        layout.tileSizes[i] = tileSize;
    }
    return layout;
}

// A display thread with a recording sink, as the client display would wire it.
struct Harness
{
    PictureStats stats;
    TDisplayThread thread{stats};
    std::vector<DecodedPicture> shown;
    Qt::HANDLE sinkThread = nullptr;

    Harness()
    {
        thread.setDateTimeFormats(ImageRecordReader::DateTimeFormats{"%d/%m/%Y", "%H:%M:%S"});
        QObject::connect(&thread, &TDisplayThread::showPicture, &thread, [this](const DecodedPicture& picture) {
            sinkThread = QThread::currentThreadId();
            shown.push_back(picture);
        });
    }
};

std::vector<int> TilesOf(const DecodedPicture& picture)
{
    std::vector<int> tiles;
    for (size_t i = 0; i < picture.tiles.size(); ++i) {
        if (picture.tiles[i])
            tiles.push_back(int(i) + 1);
    }
    return tiles;
}

} // namespace

TEST(TDisplayThread, PictureReachesTheTilesOfItsCameraOnTheGuiThreadAtTheirScale)
{
    Harness h;
    h.thread.setLayout(Layout(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 3, 16}, {176, 144}));
    h.thread.start();
    ASSERT_TRUE(h.thread.handOver(Record(3, "Car park")));
    ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));

    const DecodedPicture& picture = h.shown.front();
    EXPECT_EQ(h.sinkThread, QThread::currentThreadId());
    EXPECT_EQ(picture.camera, 3);
    EXPECT_EQ(TilesOf(picture), (std::vector<int>{3, 15})); // a camera in two tiles is painted in both
    EXPECT_EQ(picture.image.size(), QSize(176, 144));       // sixteen tiles: quarter scale
    EXPECT_FALSE(picture.jpeg.isEmpty());
    EXPECT_EQ(picture.details.cameraNumber, QStringLiteral("3"));
    EXPECT_EQ(picture.details.title, QStringLiteral("Car park"));
    EXPECT_EQ(picture.details.statusText(), QStringLiteral("00:05:09 13/12/2025"));
    EXPECT_EQ(h.stats.decoded.load(), 1u);
    // Published once the picture's work, the GUI call included, is done: shortly after the paint.
    EXPECT_TRUE(WaitFor([&] { return h.stats.displayThreadCpuSeconds.load() > 0.0; }));
}

TEST(TDisplayThread, ScaleFollowsTheLargestTileShowingTheCamera)
{
    struct Case
    {
        TileLayoutSnapshot layout;
        QSize expected;
    };
    TileLayoutSnapshot fivePlusOne = Layout(2, {1, 2, 3, 4, 5, 1}, {120, 100});
    fivePlusOne.tileSizes[0] = {350, 280}; // the large tile
    // The picture comes at the size of the largest tile showing it, ready to be painted as it is.
    const Case cases[] = {
        {Layout(0, {1}, {704, 576}), {704, 576}},
        {Layout(0, {1}, {704, 512}), {704, 512}},
        {Layout(0, {1}, {}), {704, 576}}, // size not known: full picture
        {Layout(1, {1, 2, 3, 4}, {352, 288}), {352, 288}},
        {Layout(1, {1, 2, 3, 4}, {376, 288}), {376, 288}},
        {fivePlusOne, {350, 280}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.thread.setLayout(c.layout);
        h.thread.start();
        ASSERT_TRUE(h.thread.handOver(Record(1)));
        ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));
        EXPECT_EQ(h.shown.front().image.size(), c.expected) << c.layout.displayMode;
    }
}

TEST(TDisplayThread, CamerasOutsideTheLayoutOrOutOfRangeMatchNoTile)
{
    const quint8 cameras[] = {5, 0, 17, 3 | 0x40, 0xFF};
    for (const quint8 camera : cameras) {
        Harness h;
        h.thread.setLayout(Layout(1, {1, 2, 3, 4}, {352, 288}));
        h.thread.start();
        ASSERT_TRUE(h.thread.handOver(Record(camera)));
        ASSERT_TRUE(WaitFor([&] { return h.stats.decoded.load() == 1; })) << int(camera);
        // A picture of a camera in the layout comes after it: it is the first one shown.
        ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(Record(1, "sentinel")); }));
        ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); })) << int(camera);
        EXPECT_EQ(h.shown.size(), 1u) << int(camera); // decoded, painted nowhere, no label changed
        EXPECT_EQ(h.shown.front().details.title, QStringLiteral("sentinel")) << int(camera);
    }
}

TEST(TDisplayThread, FullViewShowsOnlyItsOwnCamera)
{
    Harness h;
    h.thread.setLayout(Layout(0, {2, 1, 1, 1}, {704, 576})); // the other entries belong to no tile in full view
    h.thread.start();
    ASSERT_TRUE(h.thread.handOver(Record(1)));
    ASSERT_TRUE(WaitFor([&] { return h.stats.decoded.load() == 1; }));
    ASSERT_TRUE(h.thread.handOver(Record(2)));
    ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));
    EXPECT_EQ(h.shown.front().camera, 2);
    EXPECT_EQ(TilesOf(h.shown.front()), std::vector<int>{1});
}

TEST(TDisplayThread, DamagedPictureOnlyUpdatesLabelsAndTheNextOneDecodes)
{
    Harness h;
    h.thread.setLayout(Layout(1, {1, 2, 3, 4}, {352, 288}));
    h.thread.start();
    QByteArray damaged = Record(2, "Gate");
    damaged.truncate(damaged.size() / 2);
    ASSERT_TRUE(h.thread.handOver(damaged));
    ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));
    EXPECT_TRUE(h.shown.back().image.isNull());
    EXPECT_EQ(h.shown.back().details.title, QStringLiteral("Gate"));
    EXPECT_EQ(h.stats.dropped.load(), 1u);
    EXPECT_EQ(h.stats.decoded.load(), 0u);

    ASSERT_TRUE(h.thread.handOver(Record(2, "Gate")));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 2; }));
    EXPECT_EQ(h.shown.back().image.size(), QSize(352, 288));
    EXPECT_EQ(h.stats.decoded.load(), 1u);
}

TEST(TDisplayThread, RecordsWithoutPictureInformationAreNotDecoded)
{
    Harness h;
    h.thread.setLayout(Layout(0, {1}, {704, 576}));
    h.thread.start();

    ImageRecord::PictureInfo info;
    info.infoWord = 0;
    info.cameraByte = 1;
    ASSERT_TRUE(h.thread.handOver(ImageRecord::BuildRecord(Jpeg704x576(), info)));
    ASSERT_TRUE(WaitFor([&] { return h.stats.dropped.load() == 1; }));
    // A plain JPEG: no information block at all.
    ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(Jpeg704x576()); }));
    ASSERT_TRUE(WaitFor([&] { return h.stats.dropped.load() == 2; }));
    EXPECT_EQ(h.stats.decoded.load(), 0u);
    // A proper record after them is the first picture shown.
    ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(Record(1, "sentinel")); }));
    ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));
    EXPECT_EQ(h.shown.size(), 1u);
    EXPECT_EQ(h.shown.front().details.title, QStringLiteral("sentinel"));
    EXPECT_EQ(h.stats.decoded.load(), 1u);
}

TEST(TDisplayThread, OnlyOnePictureWaitsAndNewerOnesAreNotHandedOver)
{
    Harness h;
    h.thread.setLayout(Layout(0, {1}, {704, 576}));
    EXPECT_FALSE(h.thread.handOver(QByteArray(20, 'x'))); // 20 bytes or less never reach the thread
    ASSERT_TRUE(h.thread.handOver(Record(1, "first")));
    EXPECT_FALSE(h.thread.handOver(Record(1, "second"))); // the first still waits
    EXPECT_FALSE(h.thread.handOver(Record(1, "third")));

    h.thread.start();
    ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));
    EXPECT_EQ(h.shown.front().details.title, QStringLiteral("first"));
    // Taken: the next picture is handed over again.
    ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(Record(1, "fourth")); }));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 2; }));
    EXPECT_EQ(h.shown.back().details.title, QStringLiteral("fourth"));
}

TEST(TDisplayThread, EachCameraHasOneWaitingPictureTakenInArrivalOrder)
{
    Harness h;
    TileLayoutSnapshot sixteen = Layout(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {176, 144});
    h.thread.setLayout(sixteen);
    const quint8 order[] = {5, 16, 1, 9, 3};
    for (const quint8 camera : order)
        ASSERT_TRUE(h.thread.handOver(Record(camera))) << int(camera);
    EXPECT_FALSE(h.thread.handOver(Record(9)));   // camera 9 already waits
    EXPECT_TRUE(h.thread.handOver(Record(0x43))); // no valid camera: one shared place
    EXPECT_FALSE(h.thread.handOver(Record(0)));
    EXPECT_FALSE(h.thread.handOver(Record(200)));

    h.thread.start();
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 5 && h.stats.decoded.load() == 6; }));
    std::vector<int> shownOrder;
    for (const DecodedPicture& picture : h.shown)
        shownOrder.push_back(picture.camera);
    EXPECT_EQ(shownOrder, (std::vector<int>{5, 16, 1, 9, 3}));
    // All taken: every camera may hand over again.
    for (const quint8 camera : order)
        EXPECT_TRUE(WaitFor([&] { return h.thread.handOver(Record(camera)); })) << int(camera);
}

TEST(TDisplayThread, StopDoesNotWaitForAGuiThreadThatIsNotServingCalls)
{
    Harness h;
    h.thread.setLayout(Layout(0, {1}, {704, 576}));
    h.thread.start();
    ASSERT_TRUE(h.thread.handOver(Record(1)));
    // The thread decodes and queues the picture for the GUI thread, which is busy here and serves
    // nothing: it only watches the counter.
    const QDeadlineTimer deadline(5000);
    while (h.stats.decoded.load() == 0 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_EQ(h.stats.decoded.load(), 1u);
    h.thread.stop();
    EXPECT_FALSE(h.thread.isRunning());
    // The abandoned call must not run later: everything queued before the stop has been served.
    ASSERT_TRUE(ServePostedEvents());
    EXPECT_TRUE(h.shown.empty());
}

TEST(TDisplayThread, StopIsPromptWhilePicturesKeepArriving)
{
    Harness h;
    h.thread.setLayout(Layout(1, {1, 2, 3, 4}, {352, 288}));
    h.thread.start();
    const QByteArray records[] = {Record(1), Record(2), Record(3), Record(4)};
    quint64 handed = 0;
    int next = 0;
    WaitFor(
        [&] {
            handed += h.thread.handOver(records[next++ % 4]) ? 1 : 0;
            return h.shown.size() >= 20;
        },
        20000);
    EXPECT_GE(h.shown.size(), 20u);
    EXPECT_GT(handed, 0u);
    h.thread.handOver(records[0]);
    h.thread.stop(); // joins; a hang here is the failure
    EXPECT_FALSE(h.thread.isRunning());
}

TEST(TDisplayThread, PosTextInFullViewAndClearedInMultiTileLayouts)
{
    Harness h;
    std::vector<QStringList> texts;
    int clears = 0;
    QObject::connect(&h.thread, &TDisplayThread::posText, &h.thread,
                     [&](const QStringList& lines) { texts.push_back(lines); });
    QObject::connect(&h.thread, &TDisplayThread::posTextCleared, &h.thread, [&] { ++clears; });
    h.thread.setLayout(Layout(0, {1}, {704, 576}));
    TDisplayThread::Options options;
    options.posTextAvailable = true;
    h.thread.setOptions(options);
    h.thread.start();

    QList<QByteArray> lines(20);
    lines[0] = "ITEM 1.00";
    lines[19] = "TOP";
    const QByteArray withText = WithSegment(Record(1, "Till", ImageRecord::TextPresentFlag), PosTextSegment(5, lines));
    ASSERT_TRUE(h.thread.handOver(withText));
    ASSERT_TRUE(WaitFor([&] { return texts.size() == 1 && h.shown.size() == 1; }));
    ASSERT_EQ(texts[0].size(), 20);
    EXPECT_EQ(texts[0].front(), QStringLiteral("TOP")); // slot 19 first
    EXPECT_EQ(texts[0].back(), QStringLiteral("ITEM 1.00"));
    EXPECT_EQ(h.shown.front().image.size(), QSize(704, 576)); // the extra segment does not disturb decoding

    // Same counter, change bit clear: the window is left alone.
    ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(withText); }));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 2; }));
    EXPECT_EQ(texts.size(), 1u);
    // Same counter with the change bit: new text.
    const QByteArray changed = WithSegment(
        Record(1, "Till", ImageRecord::TextPresentFlag, ImageRecord::PosTextChangedBit), PosTextSegment(5, lines));
    ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(changed); }));
    ASSERT_TRUE(WaitFor([&] { return texts.size() == 2; }));

    // Leaving full view empties the window once, whatever the pictures carry.
    const int clearsBefore = clears;
    h.thread.setLayout(Layout(1, {1, 2, 3, 4}, {352, 288}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(changed); }));
        ASSERT_TRUE(WaitFor([&] { return h.shown.size() == size_t(4 + i); }));
    }
    EXPECT_EQ(clears, clearsBefore + 1);
    EXPECT_EQ(texts.size(), 2u);
}

TEST(TDisplayThread, TheArmedKeywordPausesOnceOnThePictureWhoseTextFirstHoldsIt)
{
    Harness h;
    std::vector<qint32> pauses;
    std::vector<QStringList> texts;
    QObject::connect(&h.thread, &TDisplayThread::posText, &h.thread,
                     [&](const QStringList& lines) { texts.push_back(lines); });
    QObject::connect(&h.thread, &TDisplayThread::pausedOnKeyword, &h.thread, [&](UnitClock::UnitTime at) {
        // The text of that picture is on screen before the pause.
        EXPECT_FALSE(texts.empty());
        pauses.push_back(at.seconds);
    });
    h.thread.setLayout(Layout(0, {1}, {704, 576}));
    TDisplayThread::Options options;
    options.posTextAvailable = true;
    h.thread.setOptions(options);
    h.thread.start();
    const auto picture = [](qint32 seconds, quint32 counter, const QByteArray& newest) {
        QList<QByteArray> lines(20);
        lines[0] = newest;
        lines[1] = "MILK 1L";
        QByteArray record =
            WithSegment(Record(1, "Till", ImageRecord::TextPresentFlag), PosTextSegment(counter, lines));
        ImageRecord::PatchPicture(record, UnitClock::TimeTToUnitTime(seconds), 1);
        return record;
    };
    h.thread.posKeyword().arm(QStringLiteral("zebra cake"));
    const qint32 times[] = {1000, 1001, 1002, 1003};
    const QByteArray newest[] = {"BREAD", "2 x ZEBRA CAKE @1.99", "2 x ZEBRA CAKE @1.99", "TOTAL"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(picture(times[i], quint32(i + 1), newest[i])); }));
        ASSERT_TRUE(WaitFor([&] { return texts.size() == size_t(i + 1); }));
    }
    // The second picture held it first; the third, which holds it too, does not pause again.
    EXPECT_EQ(pauses, std::vector<qint32>{1001});
    EXPECT_FALSE(h.thread.posKeyword().armed());
    // Armed again, the next picture that holds it pauses.
    h.thread.posKeyword().arm(QStringLiteral("MILK"));
    ASSERT_TRUE(WaitFor([&] { return h.thread.handOver(picture(1004, 9, "CASH")); }));
    ASSERT_TRUE(WaitFor([&] { return pauses.size() == 2; }));
    EXPECT_EQ(pauses.back(), 1004);
}

TEST(TDisplayThread, AudioOnlyInFullViewWithSoundOn)
{
    struct Case
    {
        int mode;
        bool audioEnabled;
        bool heard;
    };
    const Case cases[] = {{0, true, true}, {0, false, false}, {1, true, false}};
    for (const Case& c : cases) {
        Harness h;
        std::atomic<int> blocks{0};
        std::atomic<quint32> rate{0};
        std::atomic<qsizetype> samples{0};
        h.thread.setAudioSink([&](const ImageRecordReader::AudioBlock& block) {
            rate = block.sampleRate;
            samples = block.samples.size();
            ++blocks;
        });
        h.thread.setLayout(c.mode == 0 ? Layout(0, {1}, {704, 576}) : Layout(1, {1, 2, 3, 4}, {352, 288}));
        TDisplayThread::Options options;
        options.audioEnabled = c.audioEnabled;
        h.thread.setOptions(options);
        h.thread.start();
        ASSERT_TRUE(h.thread.handOver(
            WithSegment(Record(1, "Door", ImageRecord::AudioPresentFlag), AudioSegment(22000, QByteArray(100, 'a')))));
        ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 1; }));
        EXPECT_EQ(blocks.load(), c.heard ? 1 : 0) << c.mode << c.audioEnabled;
        if (c.heard) {
            EXPECT_EQ(rate.load(), 22000u);
            EXPECT_EQ(samples.load(), 100);
        }
    }
}

namespace {

// The nice values of this process's threads, read from /proc (field 19 of each task's stat line).
std::vector<int> ThreadNiceValues()
{
    std::vector<int> values;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command name, which may itself hold spaces and brackets.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            values.push_back(fields[16].toInt());
    }
    return values;
}

// Whether this process may give a thread a nice value one below its own, tried on a scratch thread.
bool SystemAllowsOneStepUp()
{
    bool allowed = false;
    std::thread([&allowed] {
        const int normal = getpriority(PRIO_PROCESS, id_t(getpid()));
        allowed = setpriority(PRIO_PROCESS, id_t(gettid()), normal - 1) == 0;
    }).join();
    return allowed;
}

} // namespace

TEST(TDisplayThread, RunsOneStepAboveNormalWhereTheSystemAllowsIt)
{
    const int normal = getpriority(PRIO_PROCESS, id_t(getpid()));
    const bool allowed = SystemAllowsOneStepUp();
    Harness h;
    const std::vector<int> before = ThreadNiceValues();
    ASSERT_EQ(std::count(before.begin(), before.end(), normal - 1), 0);
    h.thread.start();
    ASSERT_TRUE(WaitFor([&] { return h.thread.priority() != TDisplayThread::Priority::Pending; }));
    const std::vector<int> nice = ThreadNiceValues();
    if (allowed) {
        EXPECT_EQ(h.thread.priority(), TDisplayThread::Priority::Raised);
        EXPECT_EQ(std::count(nice.begin(), nice.end(), normal - 1), 1);
    } else {
        // Without the right, the thread runs all the same, at normal priority.
        EXPECT_EQ(h.thread.priority(), TDisplayThread::Priority::Normal);
        EXPECT_TRUE(h.thread.isRunning());
    }
    h.thread.stop();
}
