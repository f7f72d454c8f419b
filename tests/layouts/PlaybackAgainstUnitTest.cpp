// The play-state and go-to rules against a running vidora-unit: the requests they build start recorded
// pictures where the rules say.
#include "layouts/PlayState.h"
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "session/GotoTime.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestClock.h"
#include "tests/support/VideoTestSession.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <gtest/gtest.h>

namespace {

constexpr quint32 Mask = 0x1;
constexpr quint32 ImageType = 6;
constexpr quint32 NudgeType = 7;

qint32 PictureTime(const QByteArray& image)
{
    const QByteArray record = Messages::ReadImage(Wire::MessageView(image, Wire::ByteOrder::Wire)).record;
    const auto info = ImageRecord::ReadInfoBlock(record);
    return info ? info->time.seconds : 0;
}

struct VideoSession : VideoTestSession
{
    // What the connect reply handling sends on the video channel to open a recorded session.
    void play(const Messages::ImageControlRequest& request)
    {
        Messages::PlayRequest body;
        body.cameraMask = request.cameraMask;
        body.playMode = request.resolutionOrPlayMode;
        body.speed = request.speed;
        body.from = request.from;
        body.to = request.to;
        client.send(Messages::BuildPlayRequest(client.channelId(), body));
    }
    // The time of the first picture of the stream as the last request left it: the unit starts or changes
    // a stream with a keep-alive, and its clock moves one picture period for the picture.
    std::optional<qint32> nextPictureTime(TestClock& clock)
    {
        if (!client.takeThrough(NudgeType).has_value())
            return std::nullopt;
        clock.advance(100);
        const auto image = client.waitFor(ImageType);
        return image ? std::optional<qint32>(PictureTime(*image)) : std::nullopt;
    }
};

TEST(PlaybackAgainstUnitTest, FirstPlayStartsTenMinutesBackAndRewindAtThePresent)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10"}, &clock);
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    PlayState state;

    // Play from live: the reopened session's connect reply carries the unit's time.
    state.PlayCommand(Mask, true);
    VideoSession first;
    ASSERT_TRUE(first.open(unit));
    const UnitClock::UnitTime unitTime = unit.unit().state().now();
    state.TakeRecordedSessionStart(unitTime, false);
    first.play(state.SessionPlayRequest(Mask));
    const auto firstTime = first.nextPictureTime(clock);
    ASSERT_TRUE(firstTime.has_value());
    EXPECT_LE(std::abs(*firstTime - (unitTime.seconds - 600)), 2);

    // Rewind from live starts at the unit's present time and goes backwards.
    state.Live(true, false);
    state.RewindCommand(Mask, true);
    VideoSession second;
    ASSERT_TRUE(second.open(unit));
    const UnitClock::UnitTime now = unit.unit().state().now();
    state.TakeRecordedSessionStart(now, false);
    const Messages::ImageControlRequest rewind = state.SessionPlayRequest(Mask);
    EXPECT_EQ(rewind.speed, -6);
    second.play(rewind);
    const auto early = second.nextPictureTime(clock);
    ASSERT_TRUE(early.has_value());
    EXPECT_LE(std::abs(*early - now.seconds), 2);
    // A second and a half later (three seconds of recording at 2x) the stream is further back.
    clock.advance(1500);
    const auto laterImage = second.client.waitFor(ImageType);
    ASSERT_TRUE(laterImage.has_value());
    const std::optional<qint32> later = PictureTime(*laterImage);
    ASSERT_TRUE(later.has_value());
    EXPECT_LT(*later, *early);
}

TEST(PlaybackAgainstUnitTest, GotoLandsOnTheTypedTime)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10"}, &clock);
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    PlayState state;
    state.PlayCommand(Mask, true);
    VideoSession session;
    ASSERT_TRUE(session.open(unit));
    state.TakeRecordedSessionStart(unit.unit().state().now(), false);
    session.play(state.SessionPlayRequest(Mask));
    ASSERT_TRUE(session.nextPictureTime(clock).has_value());

    // The operator types a time three days back, as the unit's clock shows it, in day/month/year order.
    const qint32 target = unit.unit().state().now().seconds - 3 * 86400;
    const UnitClock::Tm cal = UnitClock::TimeTToTm(target);
    const QString time = QString::asprintf("%02d:%02d:%02d", cal.hour, cal.min, cal.sec);
    const QString date = QString::asprintf("%02d/%02d/%02d", cal.mday, cal.mon + 1, cal.year % 100);
    const GotoTime::Result typed = GotoTime::GetTimeTFromGotoFields(time, date, GotoTime::DayMonthYear);
    ASSERT_EQ(typed.failure, GotoTime::Failure::None);
    EXPECT_EQ(typed.timeT, target);

    const PlayState::TransportAction action = state.Goto(Mask, GotoTime::GotoStartTime(typed.timeT));
    ASSERT_TRUE(action.request.has_value());
    session.control(unit, *action.request);
    ASSERT_TRUE(session.udp.waitFor(10).has_value());
    const auto landed = session.nextPictureTime(clock);
    ASSERT_TRUE(landed.has_value());
    EXPECT_LE(std::abs(*landed - target), 2);

    // Choosing the camera again asks once more with from 0: the stream stays where the go-to put it.
    session.control(unit, state.RecordedRequest(Mask));
    ASSERT_TRUE(session.udp.waitFor(10).has_value());
    const auto after = session.nextPictureTime(clock);
    ASSERT_TRUE(after.has_value());
    EXPECT_LE(std::abs(*after - target), 3);

    // The thirty-first of February is the second of March.
    const GotoTime::Result leap = GotoTime::GetTimeTFromGotoFields(QStringLiteral("10:20:30"),
                                                                   QStringLiteral("31/02/04"), GotoTime::DayMonthYear);
    ASSERT_EQ(leap.failure, GotoTime::Failure::None);
    session.control(unit, *state.Goto(Mask, GotoTime::GotoStartTime(leap.timeT)).request);
    ASSERT_TRUE(session.udp.waitFor(10).has_value());
    const auto march = session.nextPictureTime(clock);
    ASSERT_TRUE(march.has_value());
    const UnitClock::Tm shown = UnitClock::TimeTToTm(*march);
    EXPECT_EQ(shown.year + 1900, 2004);
    EXPECT_EQ(shown.mon + 1, 3);
    EXPECT_EQ(shown.mday, 2);
    EXPECT_EQ(shown.hour, 10);
}

} // namespace
