// The archive player's rules against an archive in memory: pacing by its own clock at each speed, the order
// of due pictures, frame steps both ways, go-to time, the ends of the archive and a busy display.
#include "archive/player/ArchivePlayer.h"

#include "archive/player/ArchivePictures.h"
#include "archive/player/PictureSink.h"
#include "protocol/UnitClock.h"
#include "tests/support/TestClock.h"

#include <QSignalSpy>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <vector>

namespace {

// Start is a whole number of seconds, so a go-to given in seconds (Start / 1000 + n) lands exactly
// on Start + n * 1000.
constexpr qint64 Start = 1'700'000'000'000; // unit milliseconds of the first picture

// Pictures per camera at given times; a record is the camera and index as text, so the sink can tell them.
class FakePictures final : public ArchivePictures
{
public:
    // Each camera's times must be ascending for pictureAt's binary search and non-empty for
    // firstMs and lastMs.
    void add(int camera, std::vector<qint64> times) { m_times[camera] = std::move(times); }

    quint32 cameraMask() const override
    {
        quint32 mask = 0;
        for (const auto& [camera, times] : m_times)
            mask |= 1u << (camera - 1);
        return mask;
    }
    qint64 firstMs() const override
    {
        qint64 first = std::numeric_limits<qint64>::max();
        for (const auto& [camera, times] : m_times)
            first = std::min(first, times.front());
        return first;
    }
    qint64 lastMs() const override
    {
        // The search starts from 0, which is below every time used here.
        qint64 last = 0;
        for (const auto& [camera, times] : m_times)
            last = std::max(last, times.back());
        return last;
    }
    int count(int camera) const override
    {
        const auto it = m_times.find(camera);
        return it == m_times.end() ? 0 : int(it->second.size());
    }
    qint64 timeOf(int camera, int index) const override { return m_times.at(camera).at(size_t(index)); }
    std::optional<int> pictureAt(int camera, qint64 timeMs) const override
    {
        const auto it = m_times.find(camera);
        if (it == m_times.end())
            return std::nullopt;
        // upper_bound finds the first time after timeMs, so the index before it is the last
        // picture at or before that time. For example, Start + 50 on camera 1 gives index 1 (Start
        // + 40). A time before the camera's first picture gives none.
        const auto after = std::upper_bound(it->second.begin(), it->second.end(), timeMs);
        if (after == it->second.begin())
            return std::nullopt;
        return int(after - it->second.begin()) - 1;
    }
    QByteArrayView record(int camera, int index) const override
    {
        // Records are kept in a deque because push_back there leaves earlier elements in place, so
        // every view returned stays valid while the fake lives.
        m_records.push_back(QByteArray::number(camera) + '/' + QByteArray::number(index));
        return m_records.back();
    }

private:
    std::map<int, std::vector<qint64>> m_times;
    mutable std::deque<QByteArray> m_records;
};

class FakeSink final : public PictureSink
{
public:
    // Refuses the next `refuse` hand-overs, then takes and keeps copies of the records in the
    // order they came.
    bool handOver(QByteArrayView record) override
    {
        if (refuse > 0) {
            --refuse;
            return false;
        }
        taken.push_back(record.toByteArray());
        return true;
    }
    QByteArray last() const { return taken.empty() ? QByteArray() : taken.back(); }
    int refuse = 0;
    std::vector<QByteArray> taken;
};

std::vector<qint64> Every(qint64 first, qint64 period, int count)
{
    std::vector<qint64> times;
    for (int i = 0; i < count; ++i)
        times.push_back(first + i * period);
    return times;
}

// A fromSeconds of 0 means no go-to: the request's time is cleared, so the player continues from
// its own clock.
Messages::ImageControlRequest Request(quint32 mask, quint32 playMode, qint32 speed, qint64 fromSeconds = 0)
{
    Messages::ImageControlRequest request =
        Messages::RecordedImageControl(mask, playMode, speed, UnitClock::UnitTime{qint32(fromSeconds), 0});
    if (fromSeconds == 0)
        request.from = {};
    return request;
}

class ArchivePlayerTest : public ::testing::Test
{
protected:
    ArchivePlayerTest()
    {
        // Camera 1 every 40 ms for 10 s; camera 2 every 40 ms, 20 ms later.
        pictures.add(1, Every(Start, 40, 250));
        pictures.add(2, Every(Start + 20, 40, 250));
    }
    // The player is made on first use, so a test can prepare the fake pictures and sink before it
    // exists.
    ArchivePlayer& player()
    {
        if (!m_player)
            m_player = std::make_unique<ArchivePlayer>(pictures, sink, clock);
        return *m_player;
    }
    // Only the test clock moves time; tick is where the player hands over whatever has fallen due.
    void advance(qint64 ms)
    {
        clock.advance(ms);
        player().tick();
    }

    FakePictures pictures;
    FakeSink sink;
    TestClock clock;
    std::unique_ptr<ArchivePlayer> m_player;
};

TEST_F(ArchivePlayerTest, PlaysEachCamerasPictureWhenItFallsDue)
{
    // Playing starts by handing over the picture at the current position at once: camera 1's
    // first, at Start.
    player().imageControl(Request(0x1, Messages::PlayForward, 5));
    EXPECT_EQ(sink.taken, std::vector<QByteArray>{"1/0"});
    advance(39);
    EXPECT_EQ(sink.taken.size(), 1u) << "nothing is due before the next picture's time";
    advance(1);
    EXPECT_EQ(sink.last(), "1/1");
    advance(400);
    // At Start + 440 the due picture is 440 / 40 = 11; pictures 2 to 10 are never handed over.
    EXPECT_EQ(sink.last(), "1/11") << "pictures between two ticks are passed over, as a unit's playback does";
    EXPECT_EQ(player().shownMs(), Start + 440);
}

TEST_F(ArchivePlayerTest, SpeedsMoveTheClockAsAUnitsPlaybackDoes)
{
    struct Case
    {
        quint32 playMode;
        qint32 speed;
        qint64 movedPerSecond;
    };
    const Case cases[] = {
        {Messages::PlayForward, 5, 1000},     {Messages::PlayFastForward, 6, 2000},
        {Messages::PlayFastForward, 8, 8000}, {Messages::PlayFastForward, 11, 64000},
        {Messages::PlayRewind, -6, -2000},    {Messages::PlayRewind, -7, -4000},
        {Messages::PlayPauseOrStep, 0, 0},
    };
    for (const Case& c : cases) {
        const qint64 from = Start + 2000;
        // Each case first pauses with a go-to to Start + 2000, so every speed is measured from the
        // same position.
        player().imageControl(Request(0x3, Messages::PlayPauseOrStep, 0, from / 1000));
        const qint64 before = player().clockMs();
        player().imageControl(Request(0x3, c.playMode, c.speed));
        clock.advance(100);
        // The clock is read without a tick; 100 ms of wall time moves it a tenth of the per-second
        // figure, for example 6400 ms at fast-forward speed 11.
        EXPECT_EQ(player().clockMs() - before, c.movedPerSecond / 10) << "speed " << c.speed;
    }
}

TEST_F(ArchivePlayerTest, DuePicturesGoOverInTheOrderOfPlay)
{
    // At Start + 4000, camera 1's picture 100 is exactly on the time, while camera 2's latest is
    // 99 at Start + 3980.
    player().imageControl(Request(0x3, Messages::PlayForward, 5, (Start + 4000) / 1000));
    // At a whole second both cameras have a picture at or before it: camera 2's is the older one.
    EXPECT_EQ(sink.taken, (std::vector<QByteArray>{"2/99", "1/100"}));
    sink.taken.clear();
    player().imageControl(Request(0x3, Messages::PlayRewind, -6));
    EXPECT_EQ(sink.taken, (std::vector<QByteArray>{"1/100", "2/99"})) << "rewinding, the newer goes first";
}

TEST_F(ArchivePlayerTest, FrameStepsLandOnTheNeighbouringPictures)
{
    struct Step
    {
        quint32 mask;
        qint32 speed;
        QByteArray shown;
        qint64 shownMs;
    };
    // From a go-to to 4 s: camera 1 shows picture 100 (4000 ms), camera 2 picture 99 (3980 ms).
    const Step steps[] = {
        {0x1, 1, "1/101", Start + 4040},
        {0x1, 1, "1/102", Start + 4080},
        {0x1, -1, "1/101", Start + 4040},
        {0x1, -1, "1/100", Start + 4000},
        {0x1, -1, "1/99", Start + 3960},
        // With both cameras shown, a step goes to the nearest picture of either.
        {0x3, 1, "2/99", Start + 3980},
        {0x3, 1, "1/100", Start + 4000},
        {0x3, 1, "2/100", Start + 4020},
        {0x3, -1, "1/100", Start + 4000},
    };
    // The go-to pauses on camera 1's picture 100; the steps below start from there and each starts
    // from the last.
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, 0, (Start + 4000) / 1000));
    EXPECT_EQ(sink.last(), "1/100");
    int i = 0;
    for (const Step& s : steps) {
        player().imageControl(Request(s.mask, Messages::PlayPauseOrStep, s.speed));
        // The player's clock follows the picture a step lands on.
        EXPECT_EQ(player().clockMs(), s.shownMs) << "step " << i;
        EXPECT_TRUE(std::find(sink.taken.begin(), sink.taken.end(), s.shown) != sink.taken.end()) << "step " << i;
        EXPECT_EQ(player().rate(), 0) << "a step leaves the player paused";
        ++i;
    }
}

TEST_F(ArchivePlayerTest, StepsStopAtTheEndsOfTheArchive)
{
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, 0));
    EXPECT_EQ(sink.last(), "1/0");
    // Stepping back from the first picture stays at Start and shows nothing new.
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, -1));
    EXPECT_EQ(player().clockMs(), Start);
    EXPECT_EQ(sink.last(), "1/0");
    // 250 pictures every 40 ms end at Start + 9960, so a go-to to Start + 20000 lands on picture
    // 249.
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, 0, (Start + 20'000) / 1000));
    EXPECT_EQ(sink.last(), "1/249") << "a go-to past the end shows the last picture";
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, 1));
    EXPECT_EQ(sink.last(), "1/249");
}

TEST_F(ArchivePlayerTest, GotoShowsThePictureAtOrBeforeTheTime)
{
    struct Case
    {
        qint64 seconds;
        QByteArray shown;
    };
    const Case cases[] = {
        {Start / 1000 + 3, "1/75"},   // exactly on a picture
        {Start / 1000 - 60, "1/0"},   // before the archive: its start
        {Start / 1000 + 99, "1/249"}, // after it: its end
    };
    for (const Case& c : cases) {
        // A go-to while playing still shows the picture at or before the time first: for example,
        // Start + 3000 gives 3000 / 40 = 75.
        player().imageControl(Request(0x1, Messages::PlayForward, 5, c.seconds));
        EXPECT_EQ(sink.last(), c.shown) << c.seconds;
    }
}

TEST_F(ArchivePlayerTest, PlayingStopsAtTheEndAndSaysSo)
{
    QSignalSpy ends(&player(), &ArchivePlayer::endReached);
    // From Start + 9000, fast-forward 11 moves 6400 ms every 100 ms, so the first advance already
    // passes the last picture at Start + 9960.
    player().imageControl(Request(0x1, Messages::PlayFastForward, 11, (Start + 9000) / 1000));
    advance(100);
    advance(100);
    EXPECT_EQ(sink.last(), "1/249");
    EXPECT_EQ(player().clockMs(), pictures.lastMs());
    EXPECT_EQ(player().rate(), 0);
    ASSERT_EQ(ends.size(), 1);
    // In this test, the signal's argument is false at the end of the archive and true at its
    // start.
    EXPECT_FALSE(ends.at(0).at(0).toBool());
    advance(100);
    EXPECT_EQ(ends.size(), 1) << "said once";

    player().imageControl(Request(0x1, Messages::PlayRewind, -11));
    // Rewinding at speed -11 for 200 ms moves back 12800 ms, past Start, which stops the player at
    // the first picture.
    advance(200);
    EXPECT_EQ(sink.last(), "1/0");
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends.at(1).at(0).toBool());
}

TEST_F(ArchivePlayerTest, APictureTheDisplayRefusesIsOfferedAgain)
{
    // Only the first hand-over is refused, so the paused first picture is offered again on the
    // next tick.
    sink.refuse = 1;
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, 0));
    EXPECT_TRUE(sink.taken.empty());
    player().tick();
    EXPECT_EQ(sink.taken, std::vector<QByteArray>{"1/0"});
    player().tick();
    EXPECT_EQ(sink.taken.size(), 1u) << "once taken, not again while paused";
}

TEST_F(ArchivePlayerTest, ANewRequestShowsItsCamerasAgainAndLiveIsIgnored)
{
    player().imageControl(Request(0x1, Messages::PlayPauseOrStep, 0));
    player().imageControl(Request(0x3, Messages::PlayPauseOrStep, 0));
    // The layout changed and its tiles were cleared: every camera of the request is shown again.
    EXPECT_EQ(sink.taken, (std::vector<QByteArray>{"1/0", "1/0"}));
    // A live request must not change the shown cameras or hand over anything.
    player().imageControl(Messages::LiveImageControl(0x3, 2));
    EXPECT_EQ(player().cameraMask(), 0x3u);
    EXPECT_EQ(sink.taken.size(), 2u);
}

} // namespace
