#include "JpegCheck.h"
#include "RunningUnit.h"
#include "UnitTestClient.h"
#include "VideoTestSession.h"
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

QByteArray RecordOf(const QByteArray& image)
{
    return Messages::ReadImage(View(image)).record;
}

ImageRecord::PictureInfo InfoOf(const QByteArray& image)
{
    return ImageRecord::ReadInfoBlock(RecordOf(image)).value_or(ImageRecord::PictureInfo{0, {}, 0, 0, 0, {}});
}

using Session = VideoTestSession;

} // namespace

TEST(UnitStream, LivePicturesDecodeAndCarryTheirInformationBlock)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "4", "--fps", "10", "--title", "3:Back door"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    Session s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x5, 2}));
    const QList<QByteArray> images = s.client.collect(6, 900);
    ASSERT_GE(images.size(), 8);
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
    for (const Case& c : {Case{false, 0, {352, 288}}, Case{false, 1, {704, 288}}, Case{true, 2, {704, 480}},
                          Case{true, 0, {352, 240}}}) {
        RunningUnit unit(c.ntsc ? RunningUnit::ToList({"--no-login", "--ntsc"}) : RunningUnit::ToList({"--no-login"}));
        ASSERT_TRUE(unit.ok());
        UnitTestClient client;
        ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
        client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
        const auto reply = client.waitFor(66);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(Messages::ReadFeatureConnectReply(View(*reply)).unit.videoStandard, c.ntsc ? 1u : 0u);
        client.send(Messages::BuildLiveRequest(View(*reply).header().channelId, {0x1, c.resolution}));
        const auto image = client.waitFor(6);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(DecodeJpegSize(RecordOf(*image)), c.size) << c.ntsc << " " << c.resolution;
    }
}

TEST(UnitStream, FailedCamerasSendNudgesInsteadOfPictures)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--failed", "0x2", "--interval", "3", "--fps", "10"});
    ASSERT_TRUE(unit.ok());
    Session s;
    ASSERT_TRUE(s.open(unit));
    s.client.send(Messages::BuildLiveRequest(s.client.channelId(), {0x3, 0}));
    const auto failNudge = s.client.waitFor(7);
    ASSERT_TRUE(failNudge.has_value());
    QList<Messages::Nudge> nudges{Messages::ReadNudge(View(*failNudge))};
    for (const QByteArray& n : s.client.collect(7, 1300))
        nudges << Messages::ReadNudge(View(n));
    bool keepAlive = false, cameraFail = false;
    for (const Messages::Nudge& n : nudges) {
        keepAlive = keepAlive || n.kind != Messages::CameraFailureNudge;
        cameraFail = cameraFail || (n.kind == Messages::CameraFailureNudge && n.cameraMask == 0x2);
    }
    EXPECT_TRUE(keepAlive);
    EXPECT_TRUE(cameraFail);
    for (const QByteArray& image : s.client.collect(6, 300))
        EXPECT_EQ(InfoOf(image).cameraByte, 1);
}

TEST(UnitStream, PlaybackTimeMovesAtTheSpeedAsked)
{
    struct Case
    {
        quint32 playMode;
        qint32 speed;
        double factor;
    };
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10"});
    ASSERT_TRUE(unit.ok());
    for (const Case& c : {Case{0, 5, 1.0}, Case{2, 8, 8.0}, Case{1, -7, -4.0}}) {
        Session s;
        ASSERT_TRUE(s.open(unit));
        const qint32 from = unit.unit().state().now().seconds - 7200;
        Messages::PlayRequest play;
        play.cameraMask = 0x1;
        play.playMode = c.playMode;
        play.speed = c.speed;
        play.from = UnitClock::TimeTToUnitTime(from);
        s.client.send(Messages::BuildPlayRequest(s.client.channelId(), play));
        const auto first = s.client.waitFor(6);
        ASSERT_TRUE(first.has_value());
        QElapsedTimer real;
        real.start();
        const qint32 firstTime = InfoOf(*first).time.seconds;
        EXPECT_LE(std::abs(firstTime - from), 2) << c.speed;
        s.client.collect(6, 2000);
        const auto last = s.client.waitFor(6);
        ASSERT_TRUE(last.has_value());
        const double expected = c.factor * double(real.elapsed()) / 1000.0;
        const double moved = InfoOf(*last).time.seconds - firstTime;
        EXPECT_NEAR(moved, expected, 1.5 + std::abs(c.factor) * 0.15) << "speed " << c.speed;
    }
}

TEST(UnitStream, PauseStandsStillAndFrameStepsMoveOnePicture)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--fps", "1"}); // one picture per second: a step is 1 s
    ASSERT_TRUE(unit.ok());
    Session s;
    ASSERT_TRUE(s.open(unit));
    const qint32 from = unit.unit().state().now().seconds - 600;
    Messages::PlayRequest pause;
    pause.cameraMask = 0x3;
    pause.playMode = 3;
    pause.speed = 0;
    pause.from = UnitClock::TimeTToUnitTime(from);
    s.client.send(Messages::BuildPlayRequest(s.client.channelId(), pause));
    EXPECT_TRUE(s.client.collect(6, 1200).isEmpty());

    s.control(unit, Messages::RecordedImageControl(0x3, 3, +1));
    ASSERT_TRUE(s.udp.waitFor(10).has_value()); // ImageControlReply at the viewer's udp_port
    QList<QByteArray> step = s.client.collect(6, 600);
    ASSERT_EQ(step.size(), 2);
    QSet<int> cameras;
    for (const QByteArray& image : step) {
        EXPECT_EQ(InfoOf(image).time.seconds, from + 1);
        cameras << InfoOf(image).cameraByte;
    }
    EXPECT_EQ(cameras, (QSet<int>{1, 2}));

    s.control(unit, Messages::RecordedImageControl(0x1, 3, -1));
    step = s.client.collect(6, 600);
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
    ASSERT_TRUE(s.client.waitFor(6).has_value());
    const qint32 target = unit.unit().state().now().seconds - 86400;
    UnitClock::UnitTime from = UnitClock::TimeTToUnitTime(target);
    from.flags |= UnitClock::DstUnknownFlag;
    s.control(unit, Messages::RecordedImageControl(0x1, 0, 5, from));
    ASSERT_TRUE(s.udp.waitFor(10).has_value());
    s.client.collect(6, 150); // pictures already on their way
    const auto image = s.client.waitFor(6);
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
    const auto before = s.client.waitFor(6);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(DecodeJpegSize(RecordOf(*before)), QSize(352, 288));
    s.control(unit, Messages::LiveImageControl(0x8, 2));
    ASSERT_TRUE(s.udp.waitFor(10).has_value());
    s.client.collect(6, 150);
    const auto after = s.client.waitFor(6);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(InfoOf(*after).cameraByte, 4);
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
    closing.udp.send(Messages::BuildChannelClose(closing.client.channelId(), {0}), unit.address(), unit.port());
    EXPECT_TRUE(closing.client.waitClosed(3000));

    Session staying;
    ASSERT_TRUE(staying.open(unit));
    unit.unit().shutdown();
    EXPECT_TRUE(staying.client.waitFor(8).has_value());
    EXPECT_TRUE(staying.client.waitClosed(3000));
}
