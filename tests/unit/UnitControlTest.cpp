/*
 * Exercises a unit's control requests over UDP and over the TCP control channel. It covers where
 * status and replies are sent, periodic and change-driven status, and the MsgFail reason for each
 * kind of malformed request. It also covers the service-check, UDP-off and refuse options, MCI
 * commands and the right they need, relay toggling, discovery across several units, and the silent
 * mode. Viewer pairs a video TCP login with a UDP socket whose port the login announces, so the
 * unit's UDP answers and unsolicited status arrive there. Requests are then sent from that socket,
 * or from another one to show that the answer does not follow the sender.
 */
#include "protocol/MessageType.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestClock.h"
#include "tests/support/UnitTestClient.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <gtest/gtest.h>

namespace {

Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// 0xFFFF stands for no answer or an answer other than MsgFail, so a missing reply never equals one
// of the small reasons the tests expect.
quint32 FailCode(const std::optional<QByteArray>& answer)
{
    if (!answer || View(*answer).type() != 22)
        return 0xFFFF;
    return Messages::ReadMsgFail(View(*answer)).reason;
}

struct Viewer
{
    UnitTestClient video;
    UdpTestPeer udp;
    bool login(RunningUnit& unit, const QByteArray& user = "u", const QByteArray& password = "p")
    {
        if (!video.connectTo(unit.address(), unit.port()))
            return false;
        // The UDP port passed with the login is where the unit later sends this session's UDP
        // answers and status.
        const auto answer = video.login(user, password, udp.port());
        return answer && View(*answer).type() == 66;
    }
    void sendUdp(RunningUnit& unit, const QByteArray& message) { udp.send(message, unit.address(), unit.port()); }
};

constexpr quint32 ImageType = 6;
constexpr quint32 NudgeType = 7;
constexpr quint32 MsgFailType = 22;

} // namespace

TEST(UnitControl, SystemStatusGoesToTheViewersUdpPort)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "3", "--telemetry", "0x4", "--failed", "0x2", "--relay-caption",
                      "Gate", "--relay-on", "--title", "1:Front"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    UdpTestPeer other; // the request may leave from any port; the answer goes where the connect said
    other.send(Messages::BuildSystemStatusRequest(viewer.video.channelId(), {}), unit.address(), unit.port());
    const auto status = viewer.udp.waitFor(12);
    ASSERT_TRUE(status.has_value());
    // The status header carries version 4. Three cameras give viewableMask 0x7, one bit per
    // camera. The --title for camera 1 lands in titles[0], while camera 3 keeps its default title.
    EXPECT_EQ(View(*status).header().version, 4u);
    const Messages::SystemStatus s = Messages::ReadSystemStatus(View(*status));
    EXPECT_EQ(s.cameraCount, 3u);
    EXPECT_EQ(s.viewableMask, 0x7u);
    EXPECT_EQ(s.telemetryMask, 0x4u);
    EXPECT_EQ(s.failMask, 0x2u);
    EXPECT_EQ(s.titles[0], QByteArray("Front"));
    EXPECT_EQ(s.titles[2], QByteArray("Camera 3"));
    EXPECT_TRUE(s.relayOn());
    EXPECT_EQ(s.relayCaption, QByteArray("Gate"));
    // The status time must be within 2 seconds of the unit's own clock at the moment of the check.
    EXPECT_LE(std::abs(s.unitTime.seconds - unit.unit().state().now().seconds), 2);
    // A request of no session is answered to where it came from: that failure is the first thing `other`
    // gets.
    other.send(Messages::BuildSystemStatusRequest(0x7777, {}), unit.address(), unit.port());
    // takeThrough returns everything up to and including the MsgFail, so a single item also shows
    // that the earlier status went to the viewer's port and not to other.
    const auto toOther = other.takeThrough(MsgFailType);
    ASSERT_TRUE(toOther.has_value());
    EXPECT_EQ(toOther->size(), 1);
}

TEST(UnitControl, StatusArrivesUnaskedEveryPeriod)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "1"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    // Each wait allows 2.5 s for a 1-second period, so two statuses in a row show the sending
    // repeats and is not a one-off after login.
    EXPECT_TRUE(viewer.udp.waitFor(12, 2500).has_value());
    EXPECT_TRUE(viewer.udp.waitFor(12, 2500).has_value());
}

TEST(UnitControl, TcpControlChannelCarriesRequestsAndReplies)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "0"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    control.send(Messages::BuildControlConnectRequest(0, {"u"}));
    // Type 55 accepts the control connect and 54 rejects it; the accept's header carries the new
    // control channel id, which must be nonzero and differ from the viewer's video channel.
    const auto accepted = control.waitForAny({54, 55});
    ASSERT_TRUE(accepted.has_value());
    ASSERT_EQ(View(*accepted).type(), 55u);
    const quint32 controlId = View(*accepted).header().channelId;
    EXPECT_NE(controlId, 0u);
    EXPECT_NE(controlId, viewer.video.channelId());

    // Requests may be addressed to the control channel id or to the viewer's video channel id;
    // either way the answer comes back over this TCP connection.
    control.send(Messages::BuildSystemStatusRequest(controlId, {}));
    EXPECT_TRUE(control.waitFor(12).has_value());
    control.send(Messages::BuildImageControlRequest(viewer.video.channelId(), Messages::LiveImageControl(0x1, 0)));
    EXPECT_TRUE(control.waitFor(10).has_value());
    control.send(Messages::BuildTelemetryStatusRequest(viewer.video.channelId(), {}));
    EXPECT_TRUE(control.waitFor(16).has_value());
    // ServiceCheck is refused on TCP with MsgFail reason 1, but the same request is answered over
    // UDP below.
    control.send(Messages::BuildServiceCheck(viewer.video.channelId(), {})); // UDP only
    EXPECT_EQ(FailCode(control.waitFor(22)), 1u);
    // The answer to a later UDP request is the first datagram at the viewer's UDP port.
    viewer.sendUdp(unit, Messages::BuildServiceCheck(viewer.video.channelId(), {}));
    const auto udpAnswers = viewer.udp.takeThrough(TypeNumber(MessageType::ServiceCheckReply));
    ASSERT_TRUE(udpAnswers.has_value());
    EXPECT_EQ(udpAnswers->size(), 1) << "answers stay on the transport asked on";
    // Unsolicited status follows the viewer to its control channel.
    unit.unit().state().setRelayOn(true);
    // The relay was switched directly in the unit's state, with no request, so the status awaited
    // here must come from that change.
    EXPECT_TRUE(control.waitFor(12).has_value());
}

TEST(UnitControl, ControlConnectWithoutLoginIsRejected)
{
    RunningUnit unit({"--user", "u:p"});
    ASSERT_TRUE(unit.ok());
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    control.send(Messages::BuildControlConnectRequest(0, {"u"}));
    const auto answer = control.waitForAny({54, 55});
    ASSERT_TRUE(answer.has_value());
    // Without a video login for u, the control connect is rejected with type 54 and reason 2.
    EXPECT_EQ(View(*answer).type(), 54u);
    EXPECT_EQ(Messages::ReadControlConnectReject(View(*answer)).reason, 2u);
}

TEST(UnitControl, MalformedRequestsGetTheMsgFailOfTheirFault)
{
    RunningUnit unit({"--user", "u:p"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    const quint32 id = viewer.video.channelId();
    struct Case
    {
        const char* name;
        QByteArray datagram;
        quint32 code;
    };
    // Length 100 is written over a shorter request's length word at offset 4, and version 9 over
    // the version word at offset 16.
    QByteArray lyingLength = Messages::BuildSystemStatusRequest(id, {});
    Wire::WriteBE32(lyingLength, 4, 100);
    QByteArray badVersion = Messages::BuildSystemStatusRequest(id, {});
    Wire::WriteBE32(badVersion, 16, 9);
    // Type 9 with a bare 28-byte header is too short for an image control request.
    const QByteArray shortImageControl = Wire::MessageWriter(9, 28, id).take();
    const QByteArray notARequest = Messages::BuildSystemStatus(id, {});
    const QByteArray outOfRange = Wire::MessageWriter(87, 28, id).take();
    // XOR with 0x5A5A5A5A gives a channel id that differs from the viewer's, the unit's only
    // session.
    const QByteArray unknownChannel = Messages::BuildSystemStatusRequest(id ^ 0x5A5A5A5A, {});
    // Each datagram must be answered with MsgFail carrying exactly the listed reason within 2 s.
    // When none comes, FailCode's 0xFFFF shows up as a mismatch.
    for (const Case& c :
         {Case{"length word lies", lyingLength, 4}, Case{"version 9", badVersion, 0},
          Case{"short image control", shortImageControl, 4}, Case{"status sent to unit", notARequest, 1},
          Case{"type 87", outOfRange, 1}, Case{"unknown channel", unknownChannel, 5}}) {
        viewer.sendUdp(unit, c.datagram);
        EXPECT_EQ(FailCode(viewer.udp.waitFor(22, 2000)), c.code) << c.name;
    }
    // Datagrams that are no message at all get no answer, and the unit goes on answering.
    QByteArray badMagic = Messages::BuildSystemStatusRequest(id, {});
    // hello is shorter than a header, badMagic has its magic word at offset 0 overwritten, and
    // 3000 bytes of 0xFA form one long datagram holding no valid message.
    Wire::WriteBE32(badMagic, 0, 0x12345678);
    for (const QByteArray& junk : {QByteArray("hello"), badMagic, QByteArray(3000, '\xFA')})
        viewer.sendUdp(unit, junk);
    viewer.sendUdp(unit, Messages::BuildSystemStatusRequest(id, {}));
    // Collecting up to the first status shows nothing arrived for the three junk datagrams; the
    // request after it checks the unit still answers.
    const auto answers = viewer.udp.takeThrough(TypeNumber(MessageType::SystemStatus));
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(answers->size(), 1) << "the junk got no answer";
    viewer.sendUdp(unit, Messages::BuildSystemStatusRequest(id, {}));
    EXPECT_TRUE(viewer.udp.waitFor(12).has_value());
}

TEST(UnitControl, ServiceCheckIsAnsweredUnlessToldToIgnoreIt)
{
    // Each mode runs its own unit. With --ignore-service-check no type 57 datagram may come within
    // 600 ms, yet a status request is still answered, so only the service check goes unanswered.
    for (const bool ignore : {false, true}) {
        RunningUnit unit(ignore
                             ? RunningUnit::ToList({"--user", "u:p", "--ignore-service-check", "--status-period", "0"})
                             : RunningUnit::ToList({"--user", "u:p", "--status-period", "0"}));
        ASSERT_TRUE(unit.ok());
        Viewer viewer;
        ASSERT_TRUE(viewer.login(unit));
        viewer.sendUdp(unit, Messages::BuildServiceCheck(viewer.video.channelId(), {}));
        EXPECT_EQ(viewer.udp.waitFor(57, 600).has_value(), !ignore);
        viewer.sendUdp(unit, Messages::BuildSystemStatusRequest(viewer.video.channelId(), {}));
        EXPECT_TRUE(viewer.udp.waitFor(12).has_value());
    }
}

TEST(UnitControl, NoUdpLeavesOnlyTheTcpControlChannel)
{
    // With --no-udp, the service check and status request sent by UDP must go unanswered, while
    // the same status request over the TCP control channel is answered.
    RunningUnit unit({"--user", "u:p", "--no-udp"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    viewer.sendUdp(unit, Messages::BuildServiceCheck(viewer.video.channelId(), {}));
    viewer.sendUdp(unit, Messages::BuildSystemStatusRequest(viewer.video.channelId(), {}));
    UnitTestClient control;
    ASSERT_TRUE(control.connectTo(unit.address(), unit.port()));
    control.send(Messages::BuildControlConnectRequest(0, {"u"}));
    ASSERT_TRUE(control.waitFor(55).has_value());
    control.send(Messages::BuildSystemStatusRequest(viewer.video.channelId(), {}));
    EXPECT_TRUE(control.waitFor(12).has_value());
    // The unit runs in this thread and took the datagrams before the later TCP requests: an answer to them
    // would be waiting by now.
    EXPECT_TRUE(viewer.udp.takeAll().isEmpty());
}

TEST(UnitControl, RefuseControlAnswersWithTheGivenCode)
{
    // With --refuse-control 3, an otherwise valid status request is answered with MsgFail reason
    // 3.
    RunningUnit unit({"--user", "u:p", "--refuse-control", "3"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    viewer.sendUdp(unit, Messages::BuildSystemStatusRequest(viewer.video.channelId(), {}));
    EXPECT_EQ(FailCode(viewer.udp.waitFor(22)), 3u);
}

TEST(UnitControl, MciCommandsChangeTheUnitAndNeedTheMciRight)
{
    // The second user entry gives guest its own password and a rights string; the guest part below
    // relies on that string lacking the MCI right.
    RunningUnit unit({"--user", "u:p", "--user", "guest:g:110000000000", "--cameras", "4", "--status-period", "0"});
    ASSERT_TRUE(unit.ok());
    Viewer admin;
    ASSERT_TRUE(admin.login(unit));
    struct Case
    {
        QByteArray line;
        QByteArray answerStart;
    };
    // Each line must get a type 21 reply starting with OK or ERROR. Camera 9 does not exist on
    // this 4-camera unit, and X\GET\ALL is refused.
    for (const Case& c : {Case{"M\\SET\\CAM_TITLE\\2\\Yard", "OK"}, Case{"M\\SET\\SYSTEM_NAME\\NORTH", "OK"},
                          Case{"M\\SET\\RELAY_NAME\\#hidden", "OK"}, Case{"M\\SET\\PORT\\9000\\8234", "OK"},
                          Case{"M\\SET\\CAM_TITLE\\9\\Nowhere", "ERROR"}, Case{"X\\GET\\ALL", "ERROR"}}) {
        admin.sendUdp(unit, Messages::BuildMCICommand(admin.video.channelId(), {c.line}));
        const auto reply = admin.udp.waitFor(21);
        ASSERT_TRUE(reply.has_value()) << c.line.constData();
        EXPECT_TRUE(Messages::ReadMCIReply(View(*reply)).line.startsWith(c.answerStart)) << c.line.constData();
    }
    admin.sendUdp(unit, Messages::BuildSystemStatusRequest(admin.video.channelId(), {}));
    // A status from the change itself may come first; both carry the new values.
    const auto status = admin.udp.waitFor(12);
    ASSERT_TRUE(status.has_value());
    const Messages::SystemStatus s = Messages::ReadSystemStatus(View(*status));
    // CAM_TITLE\2 changes titles[1], since titles start with camera 1 at index 0; the system name
    // is read from the unit's state rather than from the status.
    EXPECT_EQ(s.titles[1], QByteArray("Yard"));
    EXPECT_EQ(s.relayCaption, QByteArray("#hidden"));
    EXPECT_EQ(unit.unit().state().name(), QByteArray("NORTH"));

    Viewer guest;
    ASSERT_TRUE(guest.login(unit, "guest", "g"));
    // The guest's MCI command gets MsgFail reason 6 and leaves the name the admin set unchanged.
    guest.sendUdp(unit, Messages::BuildMCICommand(guest.video.channelId(), {"M\\SET\\SYSTEM_NAME\\PWNED"}));
    EXPECT_EQ(FailCode(guest.udp.waitFor(22)), 6u);
    EXPECT_EQ(unit.unit().state().name(), QByteArray("NORTH"));
}

TEST(UnitControl, RelayRequestTogglesTheRelay)
{
    RunningUnit unit({"--user", "u:p", "--status-period", "0"});
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    // The same request goes twice: the first turns the relay on and the second off. Each gets a
    // type 77 reply followed at once by a status with the new state.
    for (const bool expected : {true, false}) {
        viewer.sendUdp(unit, Messages::BuildRelayRequest(viewer.video.channelId(), {0, 2}));
        EXPECT_TRUE(viewer.udp.waitFor(77).has_value());
        EXPECT_EQ(unit.unit().state().relayOn(), expected);
        const auto status = viewer.udp.waitFor(12); // the change is reported at once
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(Messages::ReadSystemStatus(View(*status)).relayOn(), expected);
    }
}

TEST(UnitControl, DiscoveryAnswersFromEveryUnit)
{
    RunningUnit unit({"--no-login", "--units", "2", "--name", "SITE"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UdpTestPeer viewer;
    // The hello request carries the viewer's UDP port and goes to the loopback broadcast address,
    // so every unit can receive it and answer at that port.
    viewer.send(Messages::BuildHelloRequest(0, {viewer.port()}), QHostAddress(QStringLiteral("127.255.255.255")),
                unit.port());
    QSet<QByteArray> answers;
    for (int i = 0; i < 2; ++i) {
        const auto hello = viewer.waitFor(19);
        ASSERT_TRUE(hello.has_value());
        const Messages::Hello h = Messages::ReadHello(View(*hello));
        // Answers are kept as a set of address and name, so the order in which the two units
        // answer does not matter.
        answers << h.address + ' ' + h.name;
    }
    const QByteArray port = ':' + QByteArray::number(unit.port());
    EXPECT_EQ(answers, (QSet<QByteArray>{"127.0.0.2" + port + " SITE-1", "127.0.0.3" + port + " SITE-2"}));
}

TEST(UnitControl, SilentUnitStopsSendingAndAnswering)
{
    // The silent unit's time moves by hand; a second unit on the real clock streams beside it, and its
    // keep-alives (every second) show how long the silent one has had to send something.
    TestClock clock;
    RunningUnit unit({"--user", "u:p", "--silent-after", "1", "--interval", "3"}, &clock);
    ASSERT_TRUE(unit.ok());
    RunningUnit reference({"--user", "u:p", "--interval", "3", "--address", "127.0.0.3"});
    ASSERT_TRUE(reference.ok()) << reference.error().toStdString();
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit));
    Viewer beside;
    ASSERT_TRUE(beside.login(reference));
    viewer.video.send(Messages::BuildLiveRequest(viewer.video.channelId(), {0x1, 0}));
    ASSERT_TRUE(viewer.video.waitFor(NudgeType).has_value()); // the stream started
    // 100 ms on the test clock brings the first picture; the further 1000 ms takes the unit past
    // --silent-after 1, which context().silent() then confirms.
    clock.advance(100);
    ASSERT_TRUE(viewer.video.waitFor(ImageType).has_value());

    clock.advance(1000);
    ASSERT_TRUE(unit.unit().context().silent());
    viewer.sendUdp(unit, Messages::BuildSystemStatusRequest(viewer.video.channelId(), {}));
    beside.video.send(Messages::BuildLiveRequest(beside.video.channelId(), {0x1, 0}));
    // By the other stream's first keep-alive, what the unit wrote before its silence has arrived.
    ASSERT_TRUE(beside.video.takeThrough(NudgeType).has_value());
    // Anything that arrived before the silence is dropped, so only what follows counts.
    viewer.video.clearReceived();
    clock.advance(1000); // ten pictures due, were the unit not silent
    // Two keep-alives of the reference stream, one a second, give the silent unit real time in
    // which anything it still sent would have arrived.
    for (int keepAlive = 0; keepAlive < 2; ++keepAlive)
        ASSERT_TRUE(beside.video.takeThrough(NudgeType).has_value());
    EXPECT_TRUE(viewer.udp.takeAll().isEmpty());
    EXPECT_TRUE(viewer.video.received().empty()) << "no pictures and no keep-alives";
    // The video connection stays open: the silence stops the sending but does not close the
    // session.
    EXPECT_TRUE(viewer.video.isConnected());
}
