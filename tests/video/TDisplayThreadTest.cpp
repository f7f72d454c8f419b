#include "video/TDisplayThread.h"

#include "VideoTestSupport.h"
#include "video/DisplayWorkers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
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

// Forces the number of display workers started while it lives (they start with the first display thread).
class WorkerCount
{
public:
    explicit WorkerCount(const char* count) : m_before(qgetenv(DisplayWorkers::CountVariable))
    {
        qputenv(DisplayWorkers::CountVariable, count);
    }
    ~WorkerCount()
    {
        if (m_before.isNull())
            qunsetenv(DisplayWorkers::CountVariable);
        else
            qputenv(DisplayWorkers::CountVariable, m_before);
    }
    WorkerCount(const WorkerCount&) = delete;
    WorkerCount& operator=(const WorkerCount&) = delete;

private:
    QByteArray m_before;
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

TEST(TDisplayThread, TheNewestPictureOfACameraReplacesTheOneWaiting)
{
    Harness h;
    h.thread.setLayout(Layout(0, {1}, {704, 576}));
    EXPECT_FALSE(h.thread.handOver(QByteArray(20, 'x'))); // 20 bytes or less never reach the workers
    for (const QByteArray title : {"first", "second", "third"})
        ASSERT_TRUE(h.thread.handOver(Record(1, title)));
    EXPECT_EQ(h.stats.dropped.load(), 2u); // replaced while waiting, never decoded

    h.thread.start();
    ASSERT_TRUE(WaitFor([&] { return !h.shown.empty(); }));
    EXPECT_EQ(h.shown.front().details.title, QStringLiteral("third"));
    ASSERT_TRUE(h.thread.handOver(Record(1, "fourth")));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 2; }));
    EXPECT_EQ(h.shown.back().details.title, QStringLiteral("fourth"));
    EXPECT_EQ(h.stats.decoded.load(), 2u);
}

TEST(TDisplayThread, EachCameraHasOneWaitingPictureTakenInArrivalOrder)
{
    const WorkerCount one("1");
    Harness h;
    TileLayoutSnapshot sixteen = Layout(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {176, 144});
    h.thread.setLayout(sixteen);
    const quint8 order[] = {5, 16, 1, 9, 3};
    for (const quint8 camera : order)
        ASSERT_TRUE(h.thread.handOver(Record(camera))) << int(camera);
    EXPECT_TRUE(h.thread.handOver(Record(9, "newer"))); // replaces camera 9's, keeping its place
    EXPECT_TRUE(h.thread.handOver(Record(0x43)));       // no valid camera: one shared place
    EXPECT_TRUE(h.thread.handOver(Record(0)));
    EXPECT_TRUE(h.thread.handOver(Record(200)));
    EXPECT_EQ(h.stats.dropped.load(), 3u);

    h.thread.start();
    ASSERT_EQ(h.thread.workerCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 5 && h.stats.decoded.load() == 6; }));
    std::vector<int> shownOrder;
    for (const DecodedPicture& picture : h.shown)
        shownOrder.push_back(picture.camera);
    EXPECT_EQ(shownOrder, (std::vector<int>{5, 16, 1, 9, 3}));
    EXPECT_EQ(h.shown[3].details.title, QStringLiteral("newer"));
}

TEST(TDisplayThread, WorkersDecodeSideBySideAndEachCameraStaysInOrder)
{
    const WorkerCount four("4");
    Harness h;
    h.thread.setLayout(Layout(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {88, 72}));
    h.thread.start();
    ASSERT_EQ(h.thread.workerCount(), 4);
    // Each camera's pictures carry their sequence number as their time.
    constexpr int PerCamera = 12;
    quint64 handed = 0;
    for (int sequence = 1; sequence <= PerCamera; ++sequence) {
        for (quint8 camera = 1; camera <= 16; ++camera) {
            QByteArray record = Record(camera, "Camera", 0, 0, SmallJpeg());
            ImageRecord::PatchPicture(record, UnitClock::TimeTToUnitTime(sequence), camera);
            handed += h.thread.handOver(record) ? 1 : 0;
        }
        h.thread.servePendingCall();
    }
    EXPECT_EQ(handed, quint64(16 * PerCamera));
    // Every picture handed over is decoded or replaced, and every decoded one of a tile's camera is shown.
    ASSERT_TRUE(WaitFor([&] { return h.stats.decoded.load() + h.stats.dropped.load() == handed; }));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == h.stats.decoded.load(); }));
    std::array<qint32, 17> last{};
    for (const DecodedPicture& picture : h.shown) {
        const auto info = ImageRecord::ReadInfoBlock(picture.jpeg);
        ASSERT_TRUE(info);
        EXPECT_GT(info->time.seconds, last[size_t(picture.camera)]) << picture.camera;
        last[size_t(picture.camera)] = info->time.seconds;
    }
    // The last picture of every camera is never lost: it has nothing newer to be replaced by.
    for (int camera = 1; camera <= 16; ++camera)
        EXPECT_EQ(last[size_t(camera)], PerCamera) << camera;
}

TEST(TDisplayThread, HandingOverNeverWaitsForTheWorkers)
{
    const WorkerCount two("2");
    Harness h;
    h.thread.setLayout(Layout(1, {1, 2, 3, 4}, {352, 288}));
    h.thread.start();
    // Leaving full view empties the POS window once, in a call that waits for the GUI thread: served here.
    ASSERT_TRUE(h.thread.handOver(Record(1)));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == 1; }));
    // From here the GUI thread serves nothing: the workers fill the queue of calls into it (two calls) and
    // then each waits with one more picture.
    for (quint8 camera = 1; camera <= 4; ++camera)
        ASSERT_TRUE(h.thread.handOver(Record(camera)));
    const QDeadlineTimer deadline(5000);
    while (h.stats.decoded.load() < 5 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_EQ(h.stats.decoded.load(), 5u);
    // Both workers are stuck behind the GUI thread; hand-overs still go through, replacing what waits.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(h.thread.handOver(Record(quint8(1 + i % 4), QByteArray::number(i))));
    EXPECT_EQ(h.stats.decoded.load(), 5u);
    // Served at last, the newest picture of every camera reaches its tile.
    ASSERT_TRUE(WaitFor([&] { return h.stats.decoded.load() + h.stats.dropped.load() == 205; }));
    ASSERT_TRUE(WaitFor([&] { return h.shown.size() == h.stats.decoded.load(); }));
    // The last picture each camera showed is its newest: picture i was camera 1 + i % 4.
    std::array<QString, 5> newest;
    for (const DecodedPicture& picture : h.shown)
        newest[size_t(picture.camera)] = picture.details.title;
    for (int camera = 1; camera <= 4; ++camera)
        EXPECT_EQ(newest[size_t(camera)], QString::number(195 + camera)) << camera;
}

TEST(TDisplayThread, ChannelsShareTheWorkersAndOneStopsWithoutTheOther)
{
    const WorkerCount two("2");
    Harness first;
    Harness second;
    for (Harness* h : {&first, &second}) {
        h->thread.setLayout(Layout(0, {1}, {352, 288}));
        h->thread.start();
    }
    EXPECT_EQ(DisplayWorkers::shared()->count(), 2); // the same two workers serve both channels
    ASSERT_TRUE(first.thread.handOver(Record(1, "one")));
    ASSERT_TRUE(second.thread.handOver(Record(1, "two")));
    ASSERT_TRUE(WaitFor([&] { return first.shown.size() == 1 && second.shown.size() == 1; }));
    EXPECT_EQ(first.shown.front().details.title, QStringLiteral("one"));
    EXPECT_EQ(second.shown.front().details.title, QStringLiteral("two"));

    first.thread.stop();
    EXPECT_FALSE(first.thread.isRunning());
    ASSERT_TRUE(first.thread.handOver(Record(1, "kept"))); // waits for a start
    ASSERT_TRUE(second.thread.handOver(Record(1, "still")));
    ASSERT_TRUE(WaitFor([&] { return second.shown.size() == 2; }));
    EXPECT_EQ(second.shown.back().details.title, QStringLiteral("still"));
    ASSERT_TRUE(ServePostedEvents());
    EXPECT_EQ(first.shown.size(), 1u);
    first.thread.start();
    ASSERT_TRUE(WaitFor([&] { return first.shown.size() == 2; }));
    EXPECT_EQ(first.shown.back().details.title, QStringLiteral("kept"));
}

namespace {

// A client whose first decode holds its worker until released, as a worker waiting for the GUI thread does.
class HoldingClient : public DisplayWorkers::Client
{
public:
    // `saysItWaits`: it holds DisplayWorkers::Waiting meanwhile, as a worker waiting for the GUI thread does.
    explicit HoldingClient(bool saysItWaits = false) : m_saysItWaits(saysItWaits) {}
    void decodeNext(JpegDecoder&) override
    {
        std::optional<DisplayWorkers::Waiting> waiting;
        if (m_saysItWaits)
            waiting.emplace();
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    bool waitStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_started >= count; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    const bool m_saysItWaits;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_released = false;
};

class CountingClient : public DisplayWorkers::Client
{
public:
    void decodeNext(JpegDecoder&) override { ++decoded; }
    std::atomic<int> decoded{0};
};

} // namespace

// A sleeping worker is woken only when more pictures wait than the busy workers will take next; then it is,
// so that a worker held up never holds back more than the one picture behind it.
TEST(DisplayWorkers, ASecondWorkerTakesOverWhenMorePicturesWaitThanTheBusyOneWillTake)
{
    DisplayWorkers workers(2);
    HoldingClient held;
    CountingClient other;
    workers.schedule(held);
    ASSERT_TRUE(held.waitStarted(1));
    workers.schedule(other);
    workers.schedule(other);
    EXPECT_TRUE(WaitFor([&] { return other.decoded.load() == 2; }));
    held.release();
    workers.withdraw(held);
    workers.withdraw(other);
}

// A worker waiting for the GUI thread holds back nothing: the one picture behind it gets the other worker.
TEST(DisplayWorkers, APictureBehindAWorkerWaitingForTheGuiThreadGoesToAnother)
{
    DisplayWorkers workers(2);
    HoldingClient held(true);
    CountingClient other;
    workers.schedule(held);
    ASSERT_TRUE(held.waitStarted(1));
    workers.schedule(other);
    EXPECT_TRUE(WaitFor([&] { return other.decoded.load() == 1; }));
    held.release();
    workers.withdraw(held);
    workers.withdraw(other);
}

TEST(DisplayWorkers, OnePerCoreUnlessTheEnvironmentSaysOtherwise)
{
    struct Case
    {
        const char* setting;
        int cores;
        int expected;
    };
    const Case cases[] = {
        {"", 2, 2},
        {"", 0, 1},
        {"", 1000, DisplayWorkers::MaxCount},
        {"3", 2, 3},
        {" 1 ", 8, 1},
        {"0", 2, 2},
        {"-4", 2, 2},
        {"99999999999", 2, 2},
        {"abc", 4, 4},
        {"33", 2, 2},
        {"32", 2, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayWorkers::CountFor(c.setting, c.cores), c.expected) << c.setting << " " << c.cores;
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
    const int workers = h.thread.workerCount();
    ASSERT_GE(workers, 1);
    ASSERT_TRUE(WaitFor([&] { return h.thread.priority() != TDisplayThread::Priority::Pending; }));
    const std::vector<int> nice = ThreadNiceValues();
    if (allowed) {
        EXPECT_EQ(h.thread.priority(), TDisplayThread::Priority::Raised);
        EXPECT_EQ(std::count(nice.begin(), nice.end(), normal - 1), workers);
    } else {
        // Without the right, the thread runs all the same, at normal priority.
        EXPECT_EQ(h.thread.priority(), TDisplayThread::Priority::Normal);
        EXPECT_TRUE(h.thread.isRunning());
    }
    h.thread.stop();
}
