/*
 * Runs a unit in-process through RunningUnit and checks the video stream a viewer receives.
 * Covered are live JPEG pictures and their information block, picture size by resolution and
 * standard, and nudges for failed cameras. Playback speed, pause and frame steps, go-to, live
 * image control and the end of a session are covered too. Most tests open a VideoTestSession, send
 * a live or play request over TCP and image controls through the session's UDP peer, then read
 * image (type 6) and nudge (type 7) messages back. ThroughKeepAlives gathers whole stretches of
 * stream between keep-alives so a test can count what came between them.
 */
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/JpegCheck.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestClock.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/VideoTestSession.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <gtest/gtest.h>

namespace {

// Every message here is read in wire byte order, so all parsing goes through this one view.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// The record holds the information block ahead of the picture data.
QByteArray RecordOf(const QByteArray& image)
{
    return Messages::ReadImage(View(image)).record;
}

ImageRecord::PictureInfo InfoOf(const QByteArray& image)
{
    // A record without a readable block yields camera 0 and time 0, which fail the tests'
    // comparisons rather than stopping on an empty optional.
    return ImageRecord::ReadInfoBlock(RecordOf(image)).value_or(ImageRecord::PictureInfo{0, {}, 0, 0, 0, {}});
}

using Session = VideoTestSession;

constexpr quint32 ImageType = 6;
constexpr quint32 NudgeType = 7;

// Messages up to a keep-alive nudge, `keepAlives` times over; nothing when one does not come. The unit
// sends a keep-alive when a stream starts or changes and then every third of its interval, so with
// --interval 3 the window of three keep-alives after a change spans at least a second of the stream.
std::optional<QList<QByteArray>> ThroughKeepAlives(UnitTestClient& client, int keepAlives)
{
    QList<QByteArray> all;
    for (int i = 0; i < keepAlives; ++i) {
        // takeThrough returns every message up to and including the first that matches, or nothing
        // after 3 s.
        const auto part = client.takeThrough(
            [](const QByteArray& m) {
                // Camera-failure nudges are also type 7; they are skipped here, so only
                // keep-alives end a part.
                return UnitTestClient::TypeOf(m) == NudgeType &&
                       Messages::ReadNudge(View(m)).kind != Messages::CameraFailureNudge;
            },
            3000);
        if (!part)
            return std::nullopt;
        // Parts are appended in arrival order, so the result is the stream exactly as it came.
        all << *part;
    }
    return all;
}

} // namespace

TEST(UnitStream, LivePicturesDecodeAndCarryTheirInformationBlock)
{
    // Mask 0x5 below asks for cameras 1 and 3; --title gives camera 3 its title while camera 1
    // keeps "Camera 1".
    RunningUnit unit({"--user", "u:p", "--cameras", "4", "--fps", "10", "--title", "3:Back door"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    Session s;
    ASSERT_TRUE(s.open(unit));
    // Resolution 2 gives 704 by 576 without --ntsc.
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x5, 2}));
    const QList<QByteArray> images = s.client.waitForCount(ImageType, 8);
    ASSERT_GE(images.size(), 8);
    // Read after the pictures arrived; a picture stamped within 2 s of it counts as live.
    const qint32 now = unit.unit().state().now().seconds;
    QSet<int> cameras;
    QSet<QByteArray> camera1Records;
    int previousCamera = 0;
    for (const QByteArray& image : images) {
        EXPECT_EQ(View(image).header().channelId, s.client.channelId());
        const QByteArray record = RecordOf(image);
        EXPECT_EQ(DecodeJpegSize(record), QSize(704, 576));
        const auto info = ImageRecord::ReadInfoBlock(record);
        ASSERT_TRUE(info.has_value());
        EXPECT_NE(info->infoWord, 0u);
        EXPECT_TRUE(info->cameraByte == 1 || info->cameraByte == 3) << int(info->cameraByte);
        EXPECT_EQ(info->title, info->cameraByte == 3 ? QByteArray("Back door") : QByteArray("Camera 1"));
        EXPECT_LE(std::abs(info->time.seconds - now), 2);
        // With two cameras streaming, consecutive pictures alternate 1, 3, 1, 3, so two equal
        // neighbours fail.
        EXPECT_NE(int(info->cameraByte), previousCamera); // the cameras take turns
        previousCamera = info->cameraByte;
        cameras << info->cameraByte;
        if (info->cameraByte == 1)
            camera1Records << record.sliced(ImageRecord::InfoBlockBodyOffset + ImageRecord::InfoBlockSize);
    }
    EXPECT_EQ(cameras, (QSet<int>{1, 3}));
    EXPECT_GE(camera1Records.size(), 2) << "live pictures of a camera should move";
}

TEST(UnitStream, PictureSizeFollowsResolutionAndStandard)
{
    struct Case
    {
        bool ntsc;
        quint32 resolution;
        QSize size;
    };
    // Resolution 0 is 352 wide, 1 is 704 wide at the same height, 2 is 704 at full height; full
    // height is 576 without --ntsc and 480 with it, half height 288 or 240.
    for (const Case& c : {Case{false, 0, {352, 288}}, Case{false, 1, {704, 288}}, Case{true, 2, {704, 480}},
                          Case{true, 0, {352, 240}}}) {
        RunningUnit unit(c.ntsc ? RunningUnit::ToList({"--no-login", "--ntsc"}) : RunningUnit::ToList({"--no-login"}));
        ASSERT_TRUE(unit.ok());
        UnitTestClient client;
        ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
        // These units run with --no-login, so a plain connect opens the channel, and the reply's
        // header gives its id.
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        const auto reply = client.waitFor(66);
        ASSERT_TRUE(reply.has_value());
        // The connect reply reports the standard: 0 without --ntsc, 1 with it.
        EXPECT_EQ(Messages::ReadFeatureConnectReply(View(*reply)).unit.videoStandard, c.ntsc ? 1u : 0u);
        client.send(Messages::BuildLiveRequest(View(*reply).header().channelId, {0x1, c.resolution}));
        const auto image = client.waitFor(6);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(DecodeJpegSize(RecordOf(*image)), c.size) << c.ntsc << " " << c.resolution;
    }
}

TEST(UnitStream, FailedCamerasSendNudgesInsteadOfPictures)
{
    // --failed 0x2 marks camera 2 as failed; --interval 3 brings a keep-alive every second, while
    // --fps 10 sends pictures far more often.
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--failed", "0x2", "--interval", "3", "--fps", "10"});
    ASSERT_TRUE(unit.ok());
    Session s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x3, 0}));
    // The stream's start brings a keep-alive and a camera-fail nudge; each keep-alive after it (every second
    // with --interval 3) comes with the camera-fail nudge again, and only camera 1 sends pictures between.
    const auto stream = ThroughKeepAlives(s.client, 3);
    ASSERT_TRUE(stream.has_value());
    QList<Messages::Nudge> nudges;
    for (const QByteArray& n : UnitTestClient::OfType(*stream, NudgeType))
        nudges << Messages::ReadNudge(View(n));
    bool keepAlive = false, cameraFail = false;
    for (const Messages::Nudge& n : nudges) {
        keepAlive = keepAlive || n.kind != Messages::CameraFailureNudge;
        cameraFail = cameraFail || (n.kind == Messages::CameraFailureNudge && n.cameraMask == 0x2);
    }
    EXPECT_TRUE(keepAlive);
    EXPECT_TRUE(cameraFail);
    const QList<QByteArray> images = UnitTestClient::OfType(*stream, ImageType);
    // Three keep-alive windows span at least a second, which at 10 pictures a second from camera 1
    // alone makes 5 a safe floor.
    EXPECT_GE(images.size(), 5);
    for (const QByteArray& image : images)
        EXPECT_EQ(InfoOf(image).cameraByte, 1);
}

TEST(UnitStream, PlaybackTimeMovesAtTheSpeedAsked)
{
    struct Case
    {
        quint32 playMode;
        qint32 speed;
        qint64 rate; // recorded milliseconds per real millisecond
    };
    // The unit's time stands still but for the test's steps: each step of one picture period (100 ms at
    // 10 pictures a second) sends one picture, stamped with the recording's position then (a second
    // picture for a step would be taken by the next step and show the wrong time).
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10"}, &clock);
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    // Mode 0 plays at rate 1 whatever the speed; mode 2 runs 8 times for speed 8 and 64 times for
    // 11 and 40; mode 1 runs backward, 4 times for -7 and once for 5. For mode 2 speed 11 at step
    // 3 the position is from*1000 + 3*100*64 ms, 19.2 s on, shown as from+19.
    for (const Case& c : {Case{0, 5, 1}, Case{0, 3, 1}, Case{2, 8, 8}, Case{2, 11, 64}, Case{2, 40, 64},
                          Case{1, -7, -4}, Case{1, 5, -1}}) {
        Session s;
        ASSERT_TRUE(s.open(unit));
        // Two hours back, so even 10 steps at 64 times (64 s) stay well before now.
        const qint32 from = unit.unit().state().now().seconds - 7200;
        Messages::PlayRequest play;
        play.cameraMask = 0x1;
        play.playMode = c.playMode;
        play.speed = c.speed;
        play.from = UnitClock::TimeTToUnitTime(from);
        s.client.send(Messages::BuildPlayRequest(s.client.channelId(), play));
        // The stream's keep-alive: the unit has taken the request (and its time) before the clock moves.
        ASSERT_TRUE(s.client.waitFor(NudgeType).has_value());
        for (qint64 step = 1; step <= 10; ++step) {
            // One picture period per step, so exactly one picture is due.
            clock.advance(100);
            const auto image = s.client.waitFor(ImageType);
            ASSERT_TRUE(image.has_value()) << "speed " << c.speed << " step " << step;
            // Integer division truncates: rate -4 at step 1 gives from*1000-400 ms, which divides
            // to from-1.
            const qint64 positionMs = qint64(from) * 1000 + step * 100 * c.rate;
            EXPECT_EQ(InfoOf(*image).time.seconds, qint32(positionMs / 1000))
                << "speed " << c.speed << " step " << step;
        }
    }
}

TEST(UnitStream, PauseStandsStillAndFrameStepsMoveOnePicture)
{
    // One picture per second: a step is 1 s.
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--fps", "1", "--interval", "3"});
    ASSERT_TRUE(unit.ok());
    Session s;
    ASSERT_TRUE(s.open(unit));
    const qint32 from = unit.unit().state().now().seconds - 600;
    Messages::PlayRequest pause;
    pause.cameraMask = 0x3;
    // Mode 3 with speed 0 starts the stream paused at from, so no picture follows until a step.
    pause.playMode = 3;
    pause.speed = 0;
    pause.from = UnitClock::TimeTToUnitTime(from);
    s.client.send(Messages::BuildPlayRequest(s.client.channelId(), pause));
    const auto paused = ThroughKeepAlives(s.client, 3);
    ASSERT_TRUE(paused.has_value());
    EXPECT_TRUE(UnitTestClient::OfType(*paused, ImageType).isEmpty());

    // A step of +1 for mask 0x3 moves both cameras one picture, which is one second at one picture
    // a second.
    s.control(unit, Messages::RecordedImageControl(0x3, 3, +1));
    ASSERT_TRUE(s.udp.waitFor(10).has_value()); // ImageControlReply at the viewer's udp_port
    auto stepped = ThroughKeepAlives(s.client, 3);
    ASSERT_TRUE(stepped.has_value());
    QList<QByteArray> step = UnitTestClient::OfType(*stepped, ImageType);
    // Exactly two pictures, one per camera; the paused stream takes no further step by itself.
    ASSERT_EQ(step.size(), 2);
    QSet<int> cameras;
    for (const QByteArray& image : step) {
        EXPECT_EQ(InfoOf(image).time.seconds, from + 1);
        cameras << InfoOf(image).cameraByte;
    }
    EXPECT_EQ(cameras, (QSet<int>{1, 2}));

    // Stepping back with mask 0x1 moves only camera 1, back to from.
    s.control(unit, Messages::RecordedImageControl(0x1, 3, -1));
    stepped = ThroughKeepAlives(s.client, 3);
    ASSERT_TRUE(stepped.has_value());
    step = UnitTestClient::OfType(*stepped, ImageType);
    ASSERT_EQ(step.size(), 1);
    EXPECT_EQ(InfoOf(step[0]).time.seconds, from);
    EXPECT_EQ(InfoOf(step[0]).cameraByte, 1);
}

TEST(UnitStream, GoToMovesTheRunningStream)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10"});
    ASSERT_TRUE(unit.ok());
    Session s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x1, 0}));
    ASSERT_TRUE(s.client.waitFor(ImageType).has_value());
    ASSERT_TRUE(s.client.takeThrough(NudgeType).has_value()); // the live stream's keep-alive
    // One day before now, reached from a stream that is still live.
    const qint32 target = unit.unit().state().now().seconds - 86400;
    UnitClock::UnitTime from = UnitClock::TimeTToUnitTime(target);
    // The go-to carries the DST-unknown flag, and the picture must still land within 2 s of
    // target.
    from.flags |= UnitClock::DstUnknownFlag;
    // The reply comes on UDP as type 10, as for the other image controls.
    s.control(unit, Messages::RecordedImageControl(0x1, 0, 5, from));
    ASSERT_TRUE(s.udp.waitFor(10).has_value());
    // Live pictures already on their way come before the moved stream's keep-alive.
    ASSERT_TRUE(s.client.takeThrough(NudgeType).has_value());
    const auto image = s.client.waitFor(ImageType);
    ASSERT_TRUE(image.has_value());
    EXPECT_LE(std::abs(InfoOf(*image).time.seconds - target), 2);
}

TEST(UnitStream, ImageControlChangesCamerasAndResolutionOfTheLiveStream)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "4", "--fps", "10"});
    ASSERT_TRUE(unit.ok());
    Session s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x1, 0}));
    // Mask 0x1 at resolution 0 gives 352 by 288 before the change.
    const auto before = s.client.waitFor(6);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(DecodeJpegSize(RecordOf(*before)), QSize(352, 288));
    // Switches the running stream to camera 4 (mask 0x8) at resolution 2.
    s.control(unit, Messages::LiveImageControl(0x8, 2));
    ASSERT_TRUE(s.udp.waitFor(10).has_value());
    // Pictures of camera 1 already on their way come before the changed stream's keep-alive.
    ASSERT_TRUE(s.client
                    .takeThrough([](const QByteArray& m) {
                        return UnitTestClient::TypeOf(m) == NudgeType && Messages::ReadNudge(View(m)).cameraMask == 0x8;
                    })
                    .has_value());
    const auto after = s.client.waitFor(ImageType);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(InfoOf(*after).cameraByte, 4);
    // The new resolution applies to the pictures after the change's keep-alive.
    EXPECT_EQ(DecodeJpegSize(RecordOf(*after)), QSize(704, 576));
}

TEST(UnitStream, ChannelCloseEndsTheSessionAndShutdownSaysDisconnect)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "1"});
    ASSERT_TRUE(unit.ok());
    Session closing;
    ASSERT_TRUE(closing.open(unit));
    closing.client.send(Messages::BuildLiveRequest(closing.client.channelId(), {0x1, 0}));
    ASSERT_TRUE(closing.client.waitFor(6).has_value());
    // The close is sent on UDP, yet it ends the viewer's TCP connection.
    closing.udp.send(Messages::BuildChannelClose(closing.client.channelId(), {0}), unit.address(), unit.port());
    EXPECT_TRUE(closing.client.waitClosed(3000));

    Session staying;
    ASSERT_TRUE(staying.open(unit));
    // Shutting the unit down sends each remaining viewer a type 8 message before its connection
    // closes.
    unit.unit().shutdown();
    EXPECT_TRUE(staying.client.waitFor(8).has_value());
    EXPECT_TRUE(staying.client.waitClosed(3000));
}
