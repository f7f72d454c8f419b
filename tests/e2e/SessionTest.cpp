// A session once the unit has answered: what its reply sets up, the unit ending it, nudges, the no-picture
// watchdog, closing the window while pictures stream in, and repeated connects.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "layouts/ui/ScreenView.h"
#include "session/ConnectionLifecycle.h"
#include "tests/support/TestClock.h"
#include "unit/UnitServer.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const std::pair<QString, QString> Right{QStringLiteral("viewer"), QStringLiteral("secret")};

class Session : public ViewerSession
{
protected:
    const SessionState& session() { return viewer().session().facts(); }
    void chooseLayout(int mode) { part<QMenu>(*viewer().menuBar(), "mnuLayout")->actions().at(mode)->trigger(); }
    bool loginAndWait()
    {
        answerLogins({Right});
        connectToUnit();
        return WaitFor([&] { return viewer().session().isLoggedIn(); });
    }
};

TEST_F(Session, UnitWithoutCamerasEndsTheAttempt)
{
    startUnit({"--user", "viewer:secret", "--viewable", "0"});
    answerLogins({Right});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("This unit has no attached cameras"); }));
    // The login stays in progress with the channel closed and nothing shown; the next Connect starts over.
    EXPECT_EQ(session().loginState, SessionState::InProgress);
    EXPECT_FALSE(session().connected);
    EXPECT_FALSE(viewer().session().isLoggedIn());
    EXPECT_FALSE(part<QWidget>(viewer(), "Panel1")->isVisible());
    EXPECT_TRUE(WaitFor([&] { return unit().unit().sessions().isEmpty(); }));
}

TEST_F(Session, ViewableCamerasBeyondTheCameraCountDoNotCount)
{
    startUnit({"--user", "viewer:secret", "--cameras", "2", "--viewable", "0xC"});
    answerLogins({Right});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("This unit has no attached cameras"); }));
    EXPECT_EQ(session().viewableMask, 0u);
}

TEST_F(Session, GenericUnitIsTakenWithoutIdentity)
{
    startUnit({"--user", "viewer:secret", "--reply", "generic", "--cameras", "2"});
    ASSERT_TRUE(loginAndWait());
    EXPECT_TRUE(logged("MyTCPConnectReplyHandler : Unit identity not known - assume Generic"));
    EXPECT_TRUE(logged("Video standard is unknown using PAL"));
    EXPECT_TRUE(logged(QStringLiteral("Connect reply message received from ") + unit().address().toString()));
    EXPECT_EQ(session().identityCode, 2u);
    EXPECT_EQ(session().unitVersion, 0u);
    EXPECT_TRUE(session().machineName.isEmpty());
    // An old unit offers neither events nor setup, whatever the user may do.
    EXPECT_TRUE(logged("EnableFeatures : Remote Application version = < 1.4(001)"));
    for (QPushButton* b : {part<QPushButton>(viewer(), "mmcmdEvent"), part<QPushButton>(viewer(), "mmcmdSetup")}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), QStringLiteral("Feature not available"));
    }
    EXPECT_TRUE(WaitFor([&] { return tileCamera(1) == 1; }));
}

TEST_F(Session, ConnectReplyOfAModelWithoutExport)
{
    startUnit({"--user", "viewer:secret:110001000000", "--reply", "connect", "--identity", "8", "--ntsc"});
    ASSERT_TRUE(loginAndWait());
    EXPECT_TRUE(logged("MyTCPFeatureConnectReplyHandler : Unit identified as VQ-LITE8"));
    EXPECT_TRUE(logged("Video standard is NTSC"));
    EXPECT_DOUBLE_EQ(part<TClientDisplay>(viewer())->pixelAspect(), 10.0 / 11.0);
    const SessionState& s = session();
    EXPECT_EQ(s.identityCode, 8u);
    EXPECT_FALSE(s.offeredRights[SessionState::Export]);
    EXPECT_TRUE(s.offeredRights[SessionState::Text]);
    EXPECT_TRUE(s.hasRight(SessionState::Live));
    EXPECT_TRUE(s.hasRight(SessionState::PWD));
    EXPECT_FALSE(s.hasRight(SessionState::Admin));
    EXPECT_FALSE(s.hasRight(SessionState::Event));
    EXPECT_FALSE(s.posTextAvailable); // a plain connect reply never offers POS text
    EXPECT_FALSE(s.relayAvailable);
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdEvent")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(viewer(), "mmcmdSetup")->isEnabled());
    EXPECT_EQ(part<QPushButton>(viewer(), "mmcmdSetup")->text(), QStringLiteral("Password"));
}

TEST_F(Session, FeatureReplyCarriesTheUnitsOptions)
{
    struct Case
    {
        QStringList options;
        const char* rights;
        bool pos;
        bool relay;
        const char* setupCaption;
        bool setupEnabled;
    };
    const Case cases[] = {
        {{QStringLiteral("--pos")}, "111111111111", true, true, "Setup", true},
        // POS text needs the Text right too; only the password right gives "Password".
        {{QStringLiteral("--pos"), QStringLiteral("--no-relay")}, "110001000000", false, false, "Password", true},
        {{QStringLiteral("--no-relay")}, "110000000001", false, false, "Setup", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        startUnit(c.options +
                  QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret:") + QLatin1String(c.rights)});
        ASSERT_TRUE(loginAndWait());
        EXPECT_EQ(session().posTextAvailable, c.pos);
        EXPECT_EQ(session().relayAvailable, c.relay);
        EXPECT_EQ(part<QPushButton>(viewer(), "mmcmdSetup")->text(), QLatin1String(c.setupCaption));
        EXPECT_EQ(part<QPushButton>(viewer(), "mmcmdSetup")->isEnabled(), c.setupEnabled);
        part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    }
}

TEST_F(Session, UnitDisconnectEndsTheSession)
{
    startUnit({"--user", "viewer:secret", "--cameras", "2"});
    ASSERT_TRUE(loginAndWait());
    unit().unit().shutdown();
    ASSERT_TRUE(waitForLine("MyTCPDisconnectHandler : Connection Closed by Host"));
    EXPECT_EQ(session().loginState, SessionState::LoggedOut);
    EXPECT_FALSE(viewer().session().isLoggedIn());
    EXPECT_FALSE(part<QWidget>(viewer(), "pnlControlButtons")->isEnabled());
}

TEST_F(Session, CameraFailureNudgeMarksItsTiles)
{
    startUnit({"--user", "viewer:secret", "--cameras", "4", "--failed", "0x2", "--title", "2:Back door"});
    chooseLayout(TClientDisplay::Quad);
    ASSERT_TRUE(loginAndWait());
    TClientDisplay& display = *part<TClientDisplay>(viewer());
    // Titled from the connect reply as soon as the session is open.
    EXPECT_EQ(display.titleBar(2)->text(), QStringLiteral("Back door"));
    EXPECT_EQ(display.titleBar(3)->text(), QStringLiteral("Camera 3"));
    ASSERT_TRUE(WaitFor([&] { return display.statusBar(2)->text() == QLatin1String("Camera not available"); }));
    EXPECT_TRUE(logged("Nudge CAM FAIL, mask = 0002"));
    EXPECT_EQ(display.titleBar(2)->text(), QStringLiteral("Back door"));
    EXPECT_EQ(tileCamera(2), 0);
    // The other cameras keep streaming into their tiles; keep-alives are logged too.
    ASSERT_TRUE(WaitFor([&] { return tileCamera(1) == 1 && tileCamera(3) == 3 && tileCamera(4) == 4; }));
    EXPECT_EQ(tileCamera(2), 0);
    EXPECT_NE(display.statusBar(1)->text(), QStringLiteral("Camera not available"));
    EXPECT_TRUE(waitForLine("Nudge OK received"));
}

TEST_F(Session, SilentUnitIsDroppedByTheWatchdog)
{
    // The unit's clock is the test's: it falls silent when the test moves its clock past --silent-after.
    TestClock clock;
    startUnit({"--user", "viewer:secret", "--cameras", "1", "--interval", "1", "--silent-after", "3"}, &clock);
    QTimer& timer = viewer().session().lifecycle().fiveSecondTimer();
    // No tick before the unit is silent.
    timer.stop();
    ASSERT_TRUE(loginAndWait());
    // Watched in full-screen view: the end of the session brings the window's controls back.
    part<ScreenView>(viewer())->mnuFullScreenClick();
    ASSERT_TRUE(part<ScreenView>(viewer())->FullScreen());
    clock.advance(3001);
    // The timer drives the watchdog. Ticks come faster than every five seconds here; each still counts
    // five seconds of silence. What the unit sent before it fell silent may still arrive and reset the
    // count; after that nothing does.
    timer.setInterval(50);
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("Connection to unit timed out"); }));
    EXPECT_EQ(session().loginState, SessionState::LoggedOut);
    // The unit's one-second interval is the limit: the second tick of silence ends the session.
    EXPECT_TRUE(log().inOrder({QStringLiteral("MaxMsgTimeout = 0/1"), QStringLiteral("MaxMsgTimeout = 5/1"),
                               QStringLiteral("Connection timed out")}));
    EXPECT_FALSE(part<ScreenView>(viewer())->FullScreen());
    EXPECT_TRUE(part<QPushButton>(viewer(), "mmcmdInitialConnection")->isVisibleTo(&viewer()));
    EXPECT_TRUE(part<QComboBox>(viewer(), "cboIPADDR")->isEnabled());
}

TEST_F(Session, UnitThatAcceptsAndNeverAnswersTimesOut)
{
    startUnit({"--no-login"}); // brings up the viewer; the peer below stands in for the unit
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(unit().address(), 0));
    // A shortened limit and a fast tick; the limit counts five seconds for each tick all the same.
    ConnectionLifecycle& lifecycle = viewer().session().lifecycle();
    lifecycle.setConnectLimitSeconds(10);
    lifecycle.fiveSecondTimer().setInterval(50);

    part<QComboBox>(viewer(), "cboIPADDR")
        ->setEditText(QStringLiteral("%1:%2").arg(unit().address().toString()).arg(mute.serverPort()));
    part<QPushButton>(viewer(), "mmcmdInitialConnection")->click();
    ASSERT_TRUE(WaitFor([&] { return mute.hasPendingConnections(); }));
    QTcpSocket* peer = mute.nextPendingConnection();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("Connection to unit timed out"); }));
    EXPECT_EQ(session().loginState, SessionState::LoggedOut);
    EXPECT_TRUE(logged("Connection timed out : no reply to connect or login within 10 s"));
    // The viewer let go of the connection.
    EXPECT_TRUE(WaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(Session, IgnoredImageTimeoutKeepsASilentUnit)
{
    startUnit({"--user", "viewer:secret", "--cameras", "1", "--interval", "1"});
    ConnectionLifecycle& lifecycle = viewer().session().lifecycle();
    lifecycle.fiveSecondTimer().stop();
    lifecycle.imageTimeoutOption().setMode(ImageTimeoutOption::Ignore);
    ASSERT_TRUE(loginAndWait());
    // Silence for certain: the viewer stops reading its video socket, and once what is already queued has
    // run nothing resets the watchdog. Ticked by hand far past the unit's one-second limit.
    viewer().session().videoClient().setStopReading(true);
    ASSERT_TRUE(ServePostedEvents());
    for (int i = 0; i < 6; ++i)
        lifecycle.FiveSecondTimerTimer();
    EXPECT_EQ(log().count(QStringLiteral("MaxMsgTimeout Disabled")), 6);
    ASSERT_TRUE(ServePostedEvents()); // anything a tick queued has run
    EXPECT_TRUE(viewer().session().isLoggedIn());
    EXPECT_FALSE(dialogShown("Connection to unit timed out"));
}

TEST_F(Session, ClosingTheWindowWhilePicturesStreamEndsCleanly)
{
    startUnit({"--user", "viewer:secret", "--cameras", "16", "--fps", "25"});
    chooseLayout(TClientDisplay::Sixteen);
    ASSERT_TRUE(loginAndWait());
    // Sixteen cameras at 25 a second are more than a sanitized build decodes: the display thread keeps the
    // newest picture, so the last tile's first one can take a while.
    ASSERT_TRUE(WaitFor([&] { return tileCamera(16) == 16; }, 30000));
    QSignalSpy closed(m_viewer.get(), &TfrmController::closed);
    EXPECT_TRUE(viewer().close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(session().loginState, SessionState::LoggedOut);
    EXPECT_TRUE(WaitFor([&] { return unit().unit().sessions().isEmpty(); }));
    // The display thread stops with the window; pictures still queued for the tiles are abandoned.
    m_viewer.reset();
    EXPECT_TRUE(ServePostedEvents());
}

TEST_F(Session, RepeatedConnectsLeaveNoObjectsBehind)
{
    startUnit({"--user", "viewer:secret", "--cameras", "4"});
    const auto objectCount = [&] {
        return std::pair{viewer().findChildren<QObject*>().size(), QApplication::allWidgets().size()};
    };
    // Connect, wait for pictures, disconnect, and let deferred deletions run.
    const auto cycle = [&] {
        QSignalSpy pictures(part<TClientDisplay>(viewer()), &TClientDisplay::pictureDecoded);
        if (!loginAndWait() || !WaitFor([&] { return pictures.size() >= 4; }))
            return false;
        part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
        if (!WaitFor([&] { return !viewer().session().isLoggedIn(); }))
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cycle()) << "cycle " << i;
    const auto before = objectCount();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(cycle()) << "cycle " << 3 + i;
    const auto after = objectCount();
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second, before.second);
}

} // namespace
