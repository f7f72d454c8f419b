// The unit's status as the viewer takes it in, the relay button, the no-picture watchdog's options and
// local control datagrams steering a running viewer.
#include "session/UnitStatus.h"

#include "../app/WindowParts.h"
#include "ControlFixture.h"
#include "app/TfrmController.h"
#include "dialogs/TfrmLogin.h"
#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/CameraSelection.h"
#include "protocol/StatusMessages.h"
#include "session/ConnectionLifecycle.h"
#include "session/LocalControl.h"
#include "session/Session.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "video/ui/TileCameras.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QUdpSocket>

namespace {

class UnitStatusTest : public ControlFixture
{
protected:
    const SessionState& session() { return viewer().session().facts(); }
    TileCameras& tiles() { return part<TClientDisplay>(viewer())->tileCameras(); }
    bool statusReceived() { return waitForLine("UDP : System status msg received - Viewable camera mask changed"); }
};

TEST_F(UnitStatusTest, CamerasTwoAndFourViewable)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--viewable", "0xA"}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(statusReceived());
    EXPECT_EQ(part<CameraSelection>(viewer())->layout().ViewableMask(), 0xAu);
    EXPECT_TRUE(logged("Viewable Mask : 0000000A"));
    EXPECT_EQ(tiles().camera(0, 1), 2);
    // No tile of any layout shows a camera the user may not see.
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(tiles().mask(mode) & ~0xAu, 0u) << mode;
}

TEST_F(UnitStatusTest, OnlyCameraSixteenViewable)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--viewable", "0x8000"}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(statusReceived());
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(tiles().mask(mode), 0x8000u) << mode;
}

TEST_F(UnitStatusTest, StatusFromAnotherHostIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(statusReceived());
    // A status naming only camera 16 from 127.0.0.1, which is not the unit, changes nothing.
    Messages::SystemStatus forged;
    forged.cameraCount = 16;
    forged.viewableMask = 0x8000;
    sendToViewer(Messages::BuildSystemStatus(session().channelId, forged));
    ASSERT_TRUE(waitForLine("UDP : message type 12 from 127.0.0.1 ignored - not the unit of this session"));
    EXPECT_EQ(part<CameraSelection>(viewer())->layout().ViewableMask(), 0xFFFFu);
    EXPECT_EQ(tiles().camera(0, 1), 1);
}

// What the unit's status says of its cameras is what every reader of the session's facts sees from then on
// (the camera menu, the snapshots' failed-camera test), not what the connect reply said.
TEST_F(UnitStatusTest, StatusFromTheUnitBecomesTheSessionsFacts)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--status-period", "0"}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(statusReceived());
    const QString statusLine = QStringLiteral("UDP : System status msg received - Viewable camera mask changed");
    const qsizetype statuses = log().count(statusLine);
    ASSERT_EQ(session().failedMask, 0u);

    Messages::SystemStatus status;
    status.cameraCount = 16;
    status.viewableMask = 0x00FF;
    status.failMask = 0x0004;
    status.unitTime.seconds = 1700000000;
    status.titles[2] = "Loading bay";
    // From the unit's own address: only its status is taken.
    QUdpSocket fromUnit;
    ASSERT_TRUE(fromUnit.bind(unit().address(), 0));
    fromUnit.writeDatagram(Messages::BuildSystemStatus(session().channelId, status), QHostAddress::LocalHost,
                           basePort());
    ASSERT_TRUE(log().waitForCount(statusLine, statuses + 1));
    EXPECT_EQ(session().viewableMask, 0x00FFu);
    EXPECT_EQ(session().failedMask, 0x0004u);
    EXPECT_EQ(session().unitTime.seconds, 1700000000);
    EXPECT_EQ(session().titles[2], QStringLiteral("Loading bay"));
}

TEST_F(UnitStatusTest, RelayCaptionShowsOrHidesTheButton)
{
    const struct
    {
        const char* caption;
        bool visible;
    } cases[] = {{"Gate", true}, {"#Hidden", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        m_viewer.reset();
        ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--relay-caption", c.caption}));
        ASSERT_TRUE(loginAndWait());
        ASSERT_TRUE(
            waitForLine((QStringLiteral("Relay caption   : ") + QLatin1String(c.caption)).toUtf8().constData()));
        EXPECT_EQ(part<QPushButton>(viewer(), "mmcmdRelay4")->isVisibleTo(&viewer()), c.visible);
        if (c.visible) {
            EXPECT_EQ(part<QPushButton>(viewer(), "mmcmdRelay4")->text(), QLatin1String(c.caption));
            part<QPushButton>(viewer(), "mmcmdRelay4")->click();
            EXPECT_TRUE(waitForLine("UDP : Received Relay Reply Data"));
        }
    }
}

// A unit without relay control after one with it: the reply hides the first unit's relay button, and the
// second unit's status does not bring it back.
TEST_F(UnitStatusTest, NextUnitWithoutRelayHidesTheButton)
{
    const struct
    {
        const char* what;
        QStringList options;
    } cases[] = {
        {"feature reply without the relay flag", {QStringLiteral("--no-relay")}},
        {"connect reply", {QStringLiteral("--reply"), QStringLiteral("connect")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_viewer.reset();
        const QString captionLine = QStringLiteral("Relay caption   : Gate");
        const qsizetype captions = log().count(captionLine);
        ASSERT_NO_FATAL_FAILURE(
            startStandardUnit({"--user", "viewer:secret", "--relay-caption", "Gate", "--status-period", "0"}));
        ASSERT_TRUE(loginAndWait());
        ASSERT_TRUE(log().waitForCount(captionLine, captions + 1));
        QPushButton* relay = part<QPushButton>(viewer(), "mmcmdRelay4");
        ASSERT_TRUE(relay->isVisibleTo(&viewer()));
        const QString statusLine = QStringLiteral("UDP : System status msg received - Viewable camera mask changed");
        const qsizetype statuses = log().count(statusLine);

        ASSERT_NO_FATAL_FAILURE(startStandardUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"),
                                                              QStringLiteral("--status-period"), QStringLiteral("0")} +
                                                  c.options));
        ASSERT_TRUE(loginAndWait());
        EXPECT_FALSE(relay->isVisibleTo(&viewer()));
        // The second unit's own status changes nothing.
        ASSERT_TRUE(log().waitForCount(statusLine, statuses + 1));
        EXPECT_FALSE(relay->isVisibleTo(&viewer()));
        EXPECT_TRUE(relay->text().isEmpty());
        EXPECT_FALSE(viewer().session().facts().relayAvailable);
    }
}

TEST_F(UnitStatusTest, MciCommandIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(waitForLine("CONTROL CHANNEL USING UDP"));
    viewer().SendMCICommand(QStringLiteral("M\\GET\\VERSION\\"));
    EXPECT_TRUE(logged("SendMCICommand()"));
    EXPECT_TRUE(
        WaitFor([&] { return log().countContaining(QStringLiteral("UDP : MCIReply message received :")) > 0; }));
}

// The watchdog is ticked by hand. The silence is made on the viewer's side: it stops reading its video
// socket ("Stop Reading from Socket"), the only way pictures and nudges reach the watchdog's reset, and
// once everything already queued has run nothing can reset the count any more. (Silencing the unit by its
// clock would leave what it sent before in flight, where it could still reset the count after a tick.)
class WatchdogTest : public UnitStatusTest
{
protected:
    bool silentSessionReady()
    {
        startStandardUnit({"--user", "viewer:secret", "--interval", "1"});
        if (::testing::Test::HasFatalFailure())
            return false;
        viewer().session().lifecycle().fiveSecondTimer().stop();
        if (!loginAndWait())
            return false;
        viewer().session().videoClient().setStopReading(true);
        return ServePostedEvents() && viewer().session().isLoggedIn();
    }
    void tick() { viewer().session().lifecycle().FiveSecondTimerTimer(); }
};

TEST_F(WatchdogTest, DefaultLimitFromTheUnit)
{
    ASSERT_TRUE(silentSessionReady());
    const quint32 start = viewer().session().lifecycle().silenceSeconds();
    ASSERT_LE(start, 1u);
    tick();
    EXPECT_TRUE(viewer().session().isLoggedIn());
    tick();
    EXPECT_TRUE(WaitFor([&] { return dialogShown("Connection to unit timed out"); }));
    EXPECT_FALSE(viewer().session().isLoggedIn());
}

TEST_F(WatchdogTest, CustomLimit)
{
    ASSERT_TRUE(silentSessionReady());
    part<QRadioButton>(viewer(), "optCustomImageTimeout")->setChecked(true);
    part<QLineEdit>(viewer(), "txtCustomImageTimeout")->setText(QStringLiteral("10"));
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(viewer().session().isLoggedIn());
    EXPECT_TRUE(logged("MaxMsgTimeout Overidden with 10"));
    tick();
    EXPECT_TRUE(WaitFor([&] { return dialogShown("Connection to unit timed out"); }));
}

TEST_F(WatchdogTest, IgnoredTimeout)
{
    ASSERT_TRUE(silentSessionReady());
    part<QRadioButton>(viewer(), "optIgnoreImageTimeout")->setChecked(true);
    for (int i = 0; i < 10; ++i)
        tick();
    // A time-out notice would be shown by the tick itself; the sentinel lets anything queued by it run.
    ASSERT_TRUE(ServePostedEvents());
    EXPECT_TRUE(logged("MaxMsgTimeout Disabled"));
    EXPECT_TRUE(viewer().session().isLoggedIn());
    EXPECT_FALSE(dialogShown("Connection to unit timed out"));
}

TEST_F(UnitStatusTest, LocalControlSteersTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret", "--cameras", "4"}));
    // Before any connect the base port is not yet listened to by a unit search, but the server is bound.
    sendToViewer(LocalCommand(2, unit().address().toString().toLatin1()));
    ASSERT_TRUE(
        WaitFor([&] { return part<QComboBox>(viewer(), "cboIPADDR")->currentText() == unit().address().toString(); }));

    // The login dialog is filled and pressed by commands 3, 4 and 5 while it is open.
    answerLoginDialog([this](TfrmLogin&) {
        sendToViewer(LocalCommand(3, "viewer"));
        sendToViewer(LocalCommand(4, "secret"));
        sendToViewer(LocalCommand(5));
    });
    sendToViewer(LocalCommand(1));
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));

    // Cameras beyond the unit's four are ignored; camera 3 is shown and its button pressed.
    const CameraLayout& layout = part<CameraSelection>(viewer())->layout();
    sendToViewer(LocalCommand(8, "5"));
    sendToViewer(LocalCommand(8, "0"));
    sendToViewer(LocalCommand(8, "3"));
    ASSERT_TRUE(WaitFor([&] { return layout.FullCamera() == 3; }));
    EXPECT_TRUE(logged("ExecuteLocalCommand : camera \"5\" ignored"));
    EXPECT_TRUE(logged("ExecuteLocalCommand : camera \"0\" ignored"));
    EXPECT_EQ(part<CameraButtonPanel>(viewer(), "pnlCameras")->PressedCamera(), 3);
    EXPECT_EQ(tiles().camera(0, 1), 3);

    sendToViewer(LocalCommand(9, "0"));
    ASSERT_TRUE(WaitFor([&] { return layout.Resolution() == CameraLayout::Lo; }));
    EXPECT_TRUE(part<CameraButtonPanel>(viewer(), "pnlCameras")->resolutionButton(CameraLayout::Lo)->isChecked());
    sendToViewer(LocalCommand(9, "7"));
    ASSERT_TRUE(waitForLine("ExecuteLocalCommand : resolution \"7\" ignored"));
    EXPECT_EQ(layout.Resolution(), CameraLayout::Lo);

    sendToViewer(LocalCommand(12));
    ASSERT_TRUE(WaitFor([&] { return dialogShown("Unknown control message received"); }));

    for (quint32 command : {7u, 10u, 11u}) {
        SCOPED_TRACE(command);
        sendToViewer(LocalCommand(1));
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        sendToViewer(LocalCommand(command));
        ASSERT_TRUE(WaitFor([&] { return !viewer().session().isLoggedIn(); }));
    }
}

// The box about an unknown command waits for a person without holding up the UDP server, and a flood of
// unknown commands opens one box.
TEST_F(UnitStatusTest, UnknownCommandBoxDoesNotStopUdpHandling)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--no-login"}));
    qunsetenv("VIDORA_DIALOG_ANSWER"); // the box stays open until the test closes it
    const QString unknown = QStringLiteral("Unknown control message received");
    const auto openBoxes = [&] {
        QList<QMessageBox*> open;
        for (QMessageBox* box : viewer().findChildren<QMessageBox*>())
            if (box->isVisible() && box->text() == unknown)
                open << box;
        return open;
    };
    const auto boxesLogged = [&] {
        const QList<LogCapture::Dialog> shown = log().dialogs();
        return std::count_if(shown.cbegin(), shown.cend(),
                             [&](const LogCapture::Dialog& d) { return d.text == unknown; });
    };

    sendToViewer(LocalCommand(12));
    ASSERT_TRUE(WaitFor([&] { return openBoxes().size() == 1; }));
    sendToViewer(LocalCommand(12));
    sendToViewer(LocalCommand(2, "127.0.0.77"));
    ASSERT_TRUE(
        WaitFor([&] { return part<QComboBox>(viewer(), "cboIPADDR")->currentText() == QStringLiteral("127.0.0.77"); }));
    EXPECT_TRUE(logged(unknown + QStringLiteral(" : box already open")));
    EXPECT_EQ(openBoxes().size(), 1);
    EXPECT_EQ(boxesLogged(), 1);

    // Once closed, the next unknown command shows it again.
    openBoxes().front()->accept();
    ASSERT_TRUE(WaitFor([&] { return openBoxes().isEmpty(); }));
    sendToViewer(LocalCommand(12));
    ASSERT_TRUE(WaitFor([&] { return openBoxes().size() == 1; }));
    EXPECT_EQ(boxesLogged(), 2);
}

TEST_F(UnitStatusTest, LoginCancelByLocalControl)
{
    ASSERT_NO_FATAL_FAILURE(startStandardUnit({"--user", "viewer:secret"}));
    answerLoginDialog([this](TfrmLogin&) { sendToViewer(LocalCommand(6)); });
    connectByAddress();
    ASSERT_TRUE(WaitFor([&] { return session().loginState == SessionState::LoggedOut; }));
    EXPECT_FALSE(viewer().session().isLoggedIn());
}

} // namespace
