// Control messages end to end: UDP while it gets through, the TCP control channel when it does not or
// when it is forced, the channel's rejects and the unit's MsgFail answers on both transports.
#include "../app/WindowParts.h"
#include "../e2e/UnitTrace.h"
#include "ControlFixture.h"
#include "app/TfrmController.h"
#include "layouts/ui/PlaybackPanel.h"
#include "protocol/SessionMessages.h"
#include "protocol/TTCPControlClient.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/Session.h"
#include "session/SessionTimers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Gives the tests the viewer's transport choice and its one-second message timer, so that the
// timer can be stopped and its handler fired by hand.
class ControlTransportTest : public ControlFixture
{
protected:
    ControlTransportChoice& transport() { return viewer().session().transport(); }
    // The one-second tick is driven by hand: no test waits six real seconds.
    void stopTick() { viewer().session().timers().timerGeneralMessageTimout().stop(); }
    // Calls the timer's handler directly; one call stands for one elapsed second of the
    // service-check countdown.
    void tick() { viewer().session().timers().timerGeneralMessageTimoutTimer(); }
};

// When the unit answers the service check, control stays on UDP: the status reply arrives over UDP
// only, and no TCP channel is opened.
TEST_F(ControlTransportTest, ControlOverUdpWhenTheServiceCheckIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("CONTROL CHANNEL USING UDP"));
    EXPECT_TRUE(logged("Checking status of UDP control channel"));
    EXPECT_TRUE(logged("Starting UDPServiceCheck timeout"));
    EXPECT_TRUE(logged("Stopping UDPServiceCheck timeout"));
    EXPECT_EQ(part<QLabel>(viewer(), "lblUDPStatus")->text(), QStringLiteral("Working"));
    EXPECT_EQ(transport().kind(), ControlTransportChoice::Kind::Udp);
    ASSERT_TRUE(waitForLine("UDP : System status msg received - Viewable camera mask changed"));
    EXPECT_FALSE(logged("TCP : System status msg received - Viewable camera mask changed"));
    EXPECT_FALSE(transport().tcpConnected());
}

// The service check goes on the session's channel, as every other control request does.
TEST_F(ControlTransportTest, ServiceCheckCarriesTheSessionsChannelId)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The unit writes the headers it receives to this file, so the test can read the service check
    // exactly as it arrived.
    const UnitTrace trace(dir.filePath(QStringLiteral("trace.jsonl")));
    ASSERT_NO_FATAL_FAILURE(startStandardUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"),
                                                          QStringLiteral("--trace"), trace.path()}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("CONTROL CHANNEL USING UDP"));
    const quint32 channelId = viewer().session().facts().channelId;
    ASSERT_NE(channelId, 0u) << "a channel id of 0 could not tell a missing one from the right one";
    const QList<QJsonObject> checks = trace.receivedHeaders(QStringLiteral("ServiceCheck"));
    // Exactly one service check is expected for one login, so a repeated check would fail here.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].value(QStringLiteral("channel_id")).toInteger(), qint64(channelId));
}

TEST_F(ControlTransportTest, UnansweredServiceCheckOpensTheTcpChannelOnTheSixthTick)
{
    // --ignore-service-check leaves the check unanswered. The timer is stopped before the login,
    // so only the test's own ticks drive the countdown.
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--ignore-service-check"}));
    stopTick();
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("Starting UDPServiceCheck timeout"));
    EXPECT_EQ(part<QLabel>(viewer(), "lblUDPStatus")->text(), QStringLiteral("Checking"));
    // Five ticks leave the countdown running and the transport on UDP. The sixth tick is the one
    // that times out.
    for (int second = 1; second <= 5; ++second)
        tick();
    EXPECT_TRUE(logged("UDP Service Timeout = 2/6"));
    EXPECT_FALSE(logged("Timed out waiting for UDP Service Reply"));
    EXPECT_EQ(transport().kind(), ControlTransportChoice::Kind::Udp);
    tick();
    EXPECT_TRUE(logged("Timed out waiting for UDP Service Reply"));
    EXPECT_EQ(part<QLabel>(viewer(), "lblUDPStatus")->text(), QStringLiteral("Failed"));
    EXPECT_EQ(transport().kind(), ControlTransportChoice::Kind::Tcp);
    EXPECT_TRUE(logged("CONTROL CHANNEL USING TCP"));
    ASSERT_TRUE(waitForLine("Connected in Control mode"));
    EXPECT_TRUE(transport().tcpConnected());
    EXPECT_TRUE(logged("Sending system status request"));
    ASSERT_TRUE(waitForLine("TCP : System status msg received - Viewable camera mask changed"));
    // The countdown is spent: more ticks change nothing.
    tick();
    // The countdown value stays at 0 once it has been spent.
    EXPECT_EQ(viewer().session().timers().serviceCheckValue(), 0);

    // Recorded pictures reopen the video channel; the TCP control channel closes with it and opens again
    // once the reopened session is logged in.
    part<PlaybackPanel>(viewer(), "pnlPlayback")->mmcmdPlay()->click();
    EXPECT_TRUE(logged("ControlDisconnect : Closing Socket"));
    // Waits for the second "Connected in Control mode", the one that follows the reopened
    // session's login.
    ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 2));
    EXPECT_EQ(log().count(QStringLiteral("Connected in Control mode")), 2);
    EXPECT_TRUE(viewer().session().isLoggedIn());
    EXPECT_TRUE(transport().tcpConnected());
    EXPECT_EQ(transport().kind(), ControlTransportChoice::Kind::Tcp);

    // Disconnect closes the channel and control returns to UDP.
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    EXPECT_FALSE(transport().tcpConnected());
    // Without forcing, a disconnect returns the choice to UDP.
    EXPECT_EQ(transport().kind(), ControlTransportChoice::Kind::Udp);
}

TEST_F(ControlTransportTest, HostAndPortForceTheTcpChannel)
{
    // startUnit with connectToUnit gives the viewer a host and a port rather than an address
    // alone. The viewer logs the proxy-port line, forces TCP and never starts the UDP service
    // check.
    startUnit({"--user", "viewer:secret"});
    ASSERT_TRUE(loginAndWait(false));
    EXPECT_TRUE(logged("USING PROXY PORT - FORCING TCP"));
    EXPECT_TRUE(logged("TCP Control forced"));
    EXPECT_FALSE(logged("Starting UDPServiceCheck timeout"));
    ASSERT_TRUE(waitForLine("Connected in Control mode"));
    // The control client uses the unit's own port.
    EXPECT_EQ(viewer().session().tcpControl().Control().port, unit().port());
    ASSERT_TRUE(waitForLine("TCP : System status msg received - Viewable camera mask changed"));
    // Forced TCP stays after a disconnect.
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    // A forced TCP choice is not reset by a disconnect, unlike the case in the sixth-tick test.
    EXPECT_EQ(transport().kind(), ControlTransportChoice::Kind::Tcp);
}

TEST_F(ControlTransportTest, ForceTcpCheckBox)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    // The checkbox writes settings.forceTcp at once, before any login.
    part<QCheckBox>(viewer(), "chkForceTCP")->setChecked(true);
    EXPECT_TRUE(viewer().session().settings().forceTcp);
    ASSERT_TRUE(loginAndWait());
    EXPECT_TRUE(logged("TCP Control forced"));
    ASSERT_TRUE(waitForLine("Connected in Control mode"));
    ASSERT_TRUE(waitForLine("TCP : System status msg received - Viewable camera mask changed"));
    // The System Status button goes the same way.
    part<QPushButton>(viewer(), "cmdSystemStatus")->click();
    // The System Status button's handler runs while TCP is forced.
    EXPECT_TRUE(logged("cmdSystemStatusClick()"));
    part<QCheckBox>(viewer(), "chkForceTCP")->setChecked(false);
    EXPECT_FALSE(viewer().session().settings().forceTcp);
}

TEST_F(ControlTransportTest, UdpCheckButtonReturnsToUdpAndIgnoredRepliesAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    part<QCheckBox>(viewer(), "chkForceTCP")->setChecked(true);
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("Connected in Control mode"));
    // With replies ignored, pressing the check button sends a new service check and leaves the TCP
    // channel closed. Because the reply is dropped, the label stays "Checking". Unchecking the box
    // and pressing the button again gets the reply, and control returns to UDP.
    part<QCheckBox>(viewer(), "chkIgnoreUDPCheckReply")->setChecked(true);
    part<QPushButton>(viewer(), "cmdUDPCheck")->click();
    EXPECT_TRUE(logged("Sending UDPServiceCheck message"));
    EXPECT_FALSE(transport().tcpConnected());
    ASSERT_TRUE(waitForLine("######### IGNORING UDP SERVICE CHECK REPLY #########"));
    EXPECT_EQ(part<QLabel>(viewer(), "lblUDPStatus")->text(), QStringLiteral("Checking"));
    part<QCheckBox>(viewer(), "chkIgnoreUDPCheckReply")->setChecked(false);
    part<QPushButton>(viewer(), "cmdUDPCheck")->click();
    ASSERT_TRUE(waitForLine("CONTROL CHANNEL USING UDP"));
    EXPECT_EQ(part<QLabel>(viewer(), "lblUDPStatus")->text(), QStringLiteral("Working"));
}

TEST_F(ControlTransportTest, OpeningWithoutALoginIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    // Called straight after the unit starts, before any login, so the channel refuses to open.
    transport().OpenTCPControlChannel();
    EXPECT_TRUE(logged("OpenTCPControlChannel : NOT LOGGED IN - Not opening TCP control channel"));
    // A state of 0 is the closed state that the reject cases below also wait for.
    EXPECT_EQ(viewer().session().tcpControl().Control().state, 0);
}

// A unit's control port that answers every ControlConnectRequest with one reject reason.
TEST_F(ControlTransportTest, EveryRejectReasonIsLoggedAndClosesTheChannel)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    // Each reject reason is paired with the line the viewer logs and, for reasons 2 and 4, a
    // second line. Reason 9 is expected to log "Unrecognized case".
    const struct
    {
        quint32 reason;
        const char* line;
        const char* extra;
    } cases[] = {
        {0, "Control Connection Rejected : Server Busy", nullptr},
        {1, "Control Connection Rejected : Login attempts exceeded", nullptr},
        {2, "Control Connection Rejected : Authentification required",
         "Control Connection Rejected : Logging on as operator"},
        {3, "Control Connection Rejected : Authentification invalid", nullptr},
        {4, "Control Connection Rejected : Realm not found", "Current user not in file export realm"},
        {5, "Control Connection Rejected : Reason Unknown", nullptr},
        {6, "Control Connection Rejected : Reason Password change required", nullptr},
        {7, "Control Connection Rejected : Unit out of memory error", nullptr},
        {8, "Control Connection Rejected : Corrupt users file", nullptr},
        {9, "Control Connection Rejected : Unrecognized case", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new server on a free loopback port for each case acts as the unit's control port, so
        // every reason starts from a fresh connection.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, reason = c.reason] {
            QTcpSocket* peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, reason] {
                // Nothing is written until at least 58 bytes are buffered; only then is the reject
                // built with this case's reason.
                if (peer->bytesAvailable() >= 58)
                    peer->write(Messages::BuildControlConnectReject(0, {reason}));
            });
        });
        // A reference into the session's client, so the wait below sees the state that the client
        // itself changes.
        TCPCONTROL_CONTROL& control = viewer().session().tcpControl().Control();
        // ControlConnect takes the session's port; point the client at the fake unit directly.
        control.hostAddress = QStringLiteral("127.0.0.1");
        // Logging in as "operator" gives reason 2 its extra "Logging on as operator" line.
        control.userName = "operator";
        control.port = server.serverPort();
        viewer().session().tcpControl().Connect();
        ASSERT_TRUE(waitForLine(c.line));
        if (c.extra) {
            EXPECT_TRUE(logged(c.extra));
        }
        // After the reject the client must fall back to state 0, and the transport must report no
        // TCP connection.
        EXPECT_TRUE(WaitFor([&] { return control.state == 0; }));
        EXPECT_FALSE(transport().tcpConnected());
    }
}

TEST_F(ControlTransportTest, MsgFailOnBothTransports)
{
    // --refuse-control 4 makes the unit answer control with a MsgFail, which the viewer logs as
    // "Invalid Length".
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--refuse-control", "4"}));
    stopTick();
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("UDP : Msg Fail message received : Invalid Length"));
    EXPECT_TRUE(logged("MyMsgFailHandler()"));
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();

    // The box is checked after the disconnect, so the second login runs control over TCP and the
    // same MsgFail arrives on that channel.
    part<QCheckBox>(viewer(), "chkForceTCP")->setChecked(true);
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("Connected in Control mode"));
    ASSERT_TRUE(waitForLine("TCP : Msg Fail message received : Invalid Length"));
}

} // namespace
