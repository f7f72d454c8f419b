// Steerable cameras of vidora-unit: movement held until its stop, zoom and focus, presets kept in the
// state file, auto pan and patrol, status reports, and refusal for users without the telemetry right.
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestClock.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/VideoTestSession.h"
#include "unit/TelemetryCameras.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Where a camera looks, without its states.
struct Place
{
    int x, y, zoom, focus;
    // Built from a View, so patrol checks can compare where a camera points while its status word
    // differs, for example with PatrolOn set.
    explicit Place(const TelemetryPictures::View& v) : x(v.x), y(v.y), zoom(v.zoom), focus(v.focus) {}
    friend bool operator==(const Place&, const Place&) = default;
};

using View = TelemetryPictures::View;

Wire::MessageView ViewOf(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

TelemetryCameras& Telemetry(RunningUnit& unit)
{
    // Reaches into the in-process unit's context, so commands drive the cameras directly without
    // the network.
    return *unit.unit().context().telemetry;
}

// Message types read from the viewer's UDP peer: the telemetry status report and the refusal.
constexpr quint32 TelemetryStatusType = 16;
constexpr quint32 MsgFailType = 22;

} // namespace

TEST(UnitTelemetry, EachMovementHoldsUntilItsStop)
{
    struct Case
    {
        // Names the case in the trace; press is the key value sent with command 4, stop the
        // release value sent with the same command, and the four deltas are expected 400 ms after
        // the press.
        const char* what;
        quint32 press;
        quint32 stop;
        int dx, dy, dzoom, dfocus; // after 400 ms
        std::optional<quint32> firstPress = {};
    };
    // 400 ms: pans 48 scene units, zooms 40 percent (10 slowly), focuses 1.6 steps.
    const Case cases[] = {
        {"left", 0x0100, 1, -48, 0, 0, 0},
        {"right", 0x0200, 1, 48, 0, 0, 0},
        {"up", 0x0400, 2, 0, -48, 0, 0},
        {"down", 0x0800, 2, 0, 48, 0, 0},
        {"up-right", 0x0600, 3, 48, -48, 0, 0},
        {"down-left", 0x0900, 3, -48, 48, 0, 0},
        {"zoom in", 0x4000, 12, 0, 0, 40, 0},
        {"slow zoom in (Home)", 0x0040, 4, 0, 0, 10, 0},
        {"zoom in (Insert)", 0x4000, 8, 0, 0, 40, 0},
        {"focus near", 0x1000, 4, 0, 0, 0, -2},
        {"focus far", 0x2000, 4, 0, 0, 0, 2},
        {"everything (keys released out of full screen)", 0x0A00, 16, 48, 48, 0, 0},
    };
    // Pan runs at 120 scene units a second (48 in 400 ms), zoom at 100 percent a second or 25
    // slowly, focus at 4 steps a second, where 1.6 steps show as 2. Each case gets a new clock and
    // unit, so no motion carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestClock clock;
        // --telemetry 0x2 makes camera 2 steerable, the only one driven here.
        RunningUnit unit({"--user", "u:p", "--cameras", "4", "--telemetry", "0x2"}, &clock);
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        TelemetryCameras& t = Telemetry(unit);
        const View start = t.view(2);
        ASSERT_TRUE(t.command(2, 4, c.press));
        clock.advance(400);
        const View moved = t.view(2);
        EXPECT_EQ(moved.x - start.x, c.dx);
        EXPECT_EQ(moved.y - start.y, c.dy);
        EXPECT_EQ(moved.zoom - start.zoom, c.dzoom);
        EXPECT_EQ(moved.focus - start.focus, c.dfocus);
        ASSERT_TRUE(t.command(2, 4, c.stop));
        // A whole second after the stop must change nothing; a motion still running would have
        // moved 120 units.
        clock.advance(1000);
        EXPECT_EQ(t.view(2), moved) << "still moving after the stop";
    }
}

TEST(UnitTelemetry, TwoAxesMoveTogetherAndEachStopsAlone)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--telemetry", "0x1"}, &clock);
    ASSERT_TRUE(unit.ok());
    TelemetryCameras& t = Telemetry(unit);
    const View start = t.view(1);
    // A second press adds an axis rather than replacing the first.
    t.command(1, 4, 0x0100); // Left held
    t.command(1, 4, 0x0800); // then Down as well
    clock.advance(250);
    // Stop value 1 releases the horizontal axis alone: x moved for 250 ms (-30) and y for the
    // whole 500 ms (+60), at 120 units a second.
    t.command(1, 4, 1); // Left released: down goes on
    clock.advance(250);
    const View v = t.view(1);
    EXPECT_EQ(v.x - start.x, -30);
    EXPECT_EQ(v.y - start.y, 60);
}

TEST(UnitTelemetry, TheViewStaysInsideTheScene)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--telemetry", "0x1"}, &clock);
    ASSERT_TRUE(unit.ok());
    TelemetryCameras& t = Telemetry(unit);
    t.command(1, 4, 0x0200);
    // A minute of panning right, far longer than the scene, pins the view's centre where its right
    // half meets the scene edge.
    clock.advance(60000);
    EXPECT_EQ(t.view(1).x, TelemetryPictures::SceneWidth - TelemetryPictures::ViewWidth / 2);
    // Zooming in narrows the view, so the same edge allows the centre further right: at MaxZoom
    // the half-width is ViewWidth/8.
    t.command(1, 4, 0x4000);
    clock.advance(60000);
    const View v = t.view(1);
    EXPECT_EQ(v.zoom, TelemetryPictures::MaxZoom);
    EXPECT_EQ(v.x, TelemetryPictures::SceneWidth - TelemetryPictures::ViewWidth / 8);
}

TEST(UnitTelemetry, PresetsReturnTheViewAndSurviveARestart)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("unit-state.json"));
    const QStringList options{
        QStringLiteral("--user"),      QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("3"),
        QStringLiteral("--telemetry"), QStringLiteral("0x4"), QStringLiteral("--state"),   state};
    TestClock clock;
    View saved;
    {
        RunningUnit unit(options, &clock);
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        TelemetryCameras& t = Telemetry(unit);
        t.command(3, 4, 0x0500); // up-left
        t.command(3, 4, 0x4000); // and zoom in
        clock.advance(300);
        // Stop value 16 ends every motion; the view after it is the one saved as preset 234.
        t.command(3, 4, 16);
        saved = t.view(3);
        // Command 2 saves, 1 recalls and 3 clears a preset, each taking the preset number as its
        // value.
        ASSERT_TRUE(t.command(3, 2, 234)); // save preset 234
        // Moving down and right for 700 ms takes the camera away, so the recall is observable.
        t.command(3, 4, 0x0A00);
        clock.advance(700);
        t.command(3, 4, 3);
        ASSERT_NE(t.view(3), saved);
        ASSERT_TRUE(t.command(3, 1, 234));
        EXPECT_EQ(t.view(3), saved);
        // A preset that was never saved leaves the camera where it is.
        t.command(3, 4, 0x0200);
        clock.advance(100);
        t.command(3, 4, 1);
        const View here = t.view(3);
        t.command(3, 1, 17);
        EXPECT_EQ(t.view(3), here);
    }
    // Checked after the first unit is gone: its state file may be read and written by its owner
    // and by nobody else.
    const QFileDevice::Permissions permissions = QFile::permissions(state);
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(permissions &
                 (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    {
        RunningUnit restarted(options, &clock);
        ASSERT_TRUE(restarted.ok());
        TelemetryCameras& t = Telemetry(restarted);
        // The restarted camera does not begin at the saved view, so only the recall can bring it
        // there.
        ASSERT_NE(t.view(3), saved);
        ASSERT_TRUE(t.command(3, 1, 234));
        EXPECT_EQ(t.view(3), saved);
        // Cleared, it is gone for the next restart too.
        ASSERT_TRUE(t.command(3, 3, 234));
    }
    RunningUnit again(options, &clock);
    ASSERT_TRUE(again.ok());
    // The third run reads the file as left after the clear and finds no preset for camera 3.
    EXPECT_TRUE(Telemetry(again).presets(3).isEmpty());
}

TEST(UnitTelemetry, AutoPanSweepsAndPatrolVisitsThePresetsInTurn)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--telemetry", "0x1"}, &clock);
    ASSERT_TRUE(unit.ok());
    TelemetryCameras& t = Telemetry(unit);
    const View start = t.view(1);
    // Command 5 starts auto pan, which the status word shows as AutoPanOn.
    ASSERT_TRUE(t.command(1, 5, 2));
    EXPECT_EQ(t.statusWord(1), TelemetryCameras::AutoPanOn);
    clock.advance(1000);
    // Auto pan moves 60 units a second, half the speed of a held pan key.
    EXPECT_EQ(t.view(1).x - start.x, 60);
    // At the edge it turns back.
    clock.advance(5000);
    EXPECT_LT(t.view(1).x, TelemetryPictures::SceneWidth - TelemetryPictures::ViewWidth / 2);
    // Steering by hand ends it.
    t.command(1, 4, 0x0100);
    t.command(1, 4, 1);
    EXPECT_EQ(t.statusWord(1), 0u);

    // Preset 1 is saved here; preset 2 is saved after 500 ms of moving down, so the two differ by
    // 60 units in y.
    t.command(1, 2, 1);
    const View first = t.view(1);
    t.command(1, 4, 0x0800);
    clock.advance(500);
    t.command(1, 4, 2);
    t.command(1, 2, 2);
    const View second = t.view(1);
    // Command 6 starts the patrol; it goes to the first preset at once and on to the next after
    // each PatrolDwellMs.
    ASSERT_TRUE(t.command(1, 6, 2));
    EXPECT_EQ(t.statusWord(1), TelemetryCameras::PatrolOn);
    EXPECT_EQ(Place(t.view(1)), Place(first));
    clock.advance(TelemetryCameras::PatrolDwellMs);
    EXPECT_EQ(Place(t.view(1)), Place(second));
    clock.advance(TelemetryCameras::PatrolDwellMs);
    // After the last preset it wraps back to the first.
    EXPECT_EQ(Place(t.view(1)), Place(first));
    // Auto pan takes over from patrol.
    t.command(1, 5, 1);
    EXPECT_EQ(t.statusWord(1), TelemetryCameras::AutoPanOn);
}

TEST(UnitTelemetry, StatesShowInTheLivePicture)
{
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--telemetry", "0x1"}, &clock);
    ASSERT_TRUE(unit.ok());
    TelemetryCameras& t = Telemetry(unit);
    // The same arguments render the same picture while nothing changes, so any later difference
    // comes from a drawn state.
    const QByteArray plain = t.liveRecord("Camera 1", 1, 0, false, 3);
    EXPECT_EQ(t.liveRecord("Camera 1", 1, 0, false, 3), plain) << "a camera standing still is drawn the same";
    // Codes 5 to 9 each set a state with value 1 and clear it with 0; the picture must differ
    // while a state is on and match again once it is off. The clock never moves, so auto pan or
    // patrol cannot shift the view between the two renders.
    for (quint32 code : {5u, 6u, 7u, 8u, 9u}) {
        SCOPED_TRACE(code);
        t.command(1, code, 1);
        EXPECT_NE(t.liveRecord("Camera 1", 1, 0, false, 3), plain);
        t.command(1, code, 0);
        EXPECT_EQ(t.liveRecord("Camera 1", 1, 0, false, 3), plain);
    }
}

TEST(UnitTelemetry, StatusReportsEachChangeAndUsersWithoutTheRightAreRefused)
{
    // --telemetry 0x6 makes cameras 2 and 3 steerable; n logs in with an access string that lacks
    // the telemetry right, u with the default rights.
    RunningUnit unit({"--user", "u:p", "--user", "n:p:110111111111", "--cameras", "4", "--telemetry", "0x6"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient video;
    UdpTestPeer udp;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    // The UDP peer's port is given at login, so the unit's UDP answers and status reports reach
    // it.
    ASSERT_TRUE(video.login("u", "p", udp.port()));
    const quint32 channel = video.channelId();
    const auto send = [&](const QByteArray& message) {
        udp.send(message, unit.address(), unit.port());
    };

    // The lamp of camera 3 goes on: the change is reported unasked.
    send(Messages::BuildTelemetryCommand(channel, {3, 9, 2}));
    auto status = udp.waitFor(TelemetryStatusType);
    ASSERT_TRUE(status.has_value());
    // cameraStatus is indexed from 0, so camera 3 is entry 2.
    EXPECT_EQ(Messages::ReadTelemetryStatus(ViewOf(*status)).cameraStatus[2], TelemetryCameras::LampOn);
    // Command 7 turns the wash on; the word keeps the lamp bit and adds the wash bit.
    send(Messages::BuildTelemetryCommand(channel, {3, 7, 1}));
    status = udp.waitFor(TelemetryStatusType);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(Messages::ReadTelemetryStatus(ViewOf(*status)).cameraStatus[2],
              TelemetryCameras::LampOn | TelemetryCameras::WashOn);
    // Asked for, every camera's word.
    send(Messages::BuildTelemetryStatusRequest(channel, {}));
    status = udp.waitFor(TelemetryStatusType);
    ASSERT_TRUE(status.has_value());
    const auto words = Messages::ReadTelemetryStatus(ViewOf(*status)).cameraStatus;
    EXPECT_EQ(words[2], TelemetryCameras::LampOn | TelemetryCameras::WashOn);
    // Camera 2 has done nothing, so its word is 0.
    EXPECT_EQ(words[1], 0u);

    // Camera 1 cannot be steered; a command it does not know is refused too.
    for (const Messages::TelemetryCommand& bad :
         {Messages::TelemetryCommand{1, 9, 2}, Messages::TelemetryCommand{2, 77, 0},
          Messages::TelemetryCommand{2, 1, 5000}}) {
        send(Messages::BuildTelemetryCommand(channel, bad));
        const auto fail = udp.waitFor(MsgFailType);
        ASSERT_TRUE(fail.has_value());
        EXPECT_EQ(Messages::ReadMsgFail(ViewOf(*fail)).reason, 6u);
    }

    // A user without the telemetry right moves nothing and hears no status.
    UnitTestClient other;
    UdpTestPeer otherUdp;
    ASSERT_TRUE(other.connectTo(unit.address(), unit.port()));
    ASSERT_TRUE(other.login("n", "p", otherUdp.port()));
    // Read before the refused command, so the check after it proves camera 2 did not move.
    const View before = Telemetry(unit).view(2);
    otherUdp.send(Messages::BuildTelemetryCommand(other.channelId(), {2, 4, 0x0200}), unit.address(), unit.port());
    auto fail = otherUdp.waitFor(MsgFailType);
    ASSERT_TRUE(fail.has_value());
    EXPECT_EQ(Messages::ReadMsgFail(ViewOf(*fail)).reason, 6u);
    otherUdp.send(Messages::BuildTelemetryStatusRequest(other.channelId(), {}), unit.address(), unit.port());
    fail = otherUdp.waitFor(MsgFailType);
    ASSERT_TRUE(fail.has_value());
    EXPECT_EQ(Telemetry(unit).view(2), before);
    // The right-holder's change reaches the right-holder only: the other viewer's next message is the
    // answer to its own request after it.
    send(Messages::BuildTelemetryCommand(channel, {3, 8, 2}));
    ASSERT_TRUE(udp.waitFor(TelemetryStatusType).has_value());
    otherUdp.send(Messages::BuildSystemStatusRequest(other.channelId(), {}), unit.address(), unit.port());
    // Collects everything up to the type 12 answer, so a status report wrongly sent to n earlier
    // would be among these messages.
    const auto seen = otherUdp.takeThrough(12);
    ASSERT_TRUE(seen.has_value());
    for (const QByteArray& m : *seen)
        EXPECT_NE(UnitTestClient::TypeOf(m), TelemetryStatusType);
}

TEST(UnitTelemetry, RecordedPicturesStayTheSameWhateverTheCameraDoes)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--telemetry", "0x1", "--fps", "1", "--interval", "3"});
    ASSERT_TRUE(unit.ok());
    VideoTestSession s;
    ASSERT_TRUE(s.open(unit));
    // Ten minutes back and paused, so each frame step yields one recorded picture at one picture a
    // second.
    const qint32 from = unit.unit().state().now().seconds - 600;
    Messages::PlayRequest pause;
    pause.cameraMask = 0x1;
    pause.playMode = 3;
    pause.speed = 0;
    pause.from = UnitClock::TimeTToUnitTime(from);
    s.client.send(Messages::BuildPlayRequest(s.client.channelId(), pause));
    // The paused stream has started once its keep-alive comes.
    ASSERT_TRUE(s.client.waitFor(7).has_value());
    // One frame step forward gives the picture one second on; stepping back and forward again gives it again.
    const auto stepTo = [&](qint32 step) -> std::optional<QByteArray> {
        // Each step sends the image control and then waits for the next picture, handing back its
        // record or nothing after 5 s.
        s.control(unit, Messages::RecordedImageControl(0x1, 3, step));
        const auto image = s.client.waitFor(6, 5000);
        if (!image)
            return std::nullopt;
        return Messages::ReadImage(ViewOf(*image)).record;
    };
    const auto first = stepTo(+1);
    ASSERT_TRUE(first.has_value());
    TelemetryCameras& t = Telemetry(unit);
    // Lamp on, then zoom in plus pan right (0x4000 with 0x0200), change the camera's live state
    // before the recorded picture is fetched again.
    ASSERT_TRUE(t.command(1, 9, 1));
    ASSERT_TRUE(t.command(1, 4, 0x4200));
    ASSERT_TRUE(stepTo(-1).has_value());
    const auto again = stepTo(+1);
    ASSERT_TRUE(again.has_value());
    // Stepping back and then forward returns to the same second, and the record must match byte
    // for byte.
    EXPECT_EQ(*again, *first);
}

TEST(UnitTelemetry, TheTraceShowsCommandsAndEachCamerasStatusWord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // --trace writes one JSON object per line, giving each message's name and its decoded fields.
    RunningUnit unit(QStringList{QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--trace"), path,
                                 QStringLiteral("--cameras"), QStringLiteral("2"), QStringLiteral("--telemetry"),
                                 QStringLiteral("0x2")});
    ASSERT_TRUE(unit.ok());
    UnitTestClient video;
    UdpTestPeer udp;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_TRUE(video.login("u", "p", udp.port()).has_value());
    udp.send(Messages::BuildTelemetryCommand(video.channelId(), {2, 9, 2}), unit.address(), unit.port());
    ASSERT_TRUE(udp.waitFor(TelemetryStatusType).has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject command, status;
    // Later lines overwrite earlier ones, so the last command and status of each name are the ones
    // checked.
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        const QString name = line.value(QStringLiteral("name")).toString();
        if (name == u"TelemetryCommand")
            command = line.value(QStringLiteral("fields")).toObject();
        else if (name == u"TelemetryStatus")
            status = line.value(QStringLiteral("fields")).toObject();
    }
    EXPECT_EQ(command.value(QStringLiteral("camera")).toInteger(), 2);
    EXPECT_EQ(command.value(QStringLiteral("command")).toInteger(), 9);
    // Only camera 2 was switched, so its word is LampOn and camera 1's stays 0.
    EXPECT_EQ(status.value(QStringLiteral("camera_2")).toInteger(), TelemetryCameras::LampOn);
    EXPECT_EQ(status.value(QStringLiteral("camera_1")).toInteger(), 0);
    // The report has a field for camera 16 though only 2 cameras are configured, so it names
    // cameras beyond the configured count.
    EXPECT_TRUE(status.contains(QStringLiteral("camera_16")));
}
