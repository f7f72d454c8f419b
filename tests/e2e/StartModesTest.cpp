// Sessions started without the operator: command lines and connection files, checked at the unit.
#include "session/StartModes.h"

#include "../app/WindowParts.h"
#include "UnitTrace.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "layouts/ui/PlaybackPanel.h"
#include "layouts/ui/ScreenView.h"
#include "session/ConnectionLifecycle.h"
#include "session/GotoTime.h"
#include "session/Session.h"
#include "video/ui/TClientDisplay.h"

#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

class StartModesE2e : public ViewerSession
{
protected:
    // A session started from the command line is offered to another running viewer first: these tests
    // start it here, so no stand-in viewer may be registered.
    StartModesE2e()
    {
        const QString runtime = QString::fromLocal8Bit(qgetenv("VIDORA_RUNTIME_DIR"));
        QFile::remove(runtime + QStringLiteral("/%1.instance").arg(qint64(getppid())));
    }

    QString tracePath() const { return m_dir.filePath(QStringLiteral("trace.jsonl")); }
    QString unitAddress() const
    {
        return QStringLiteral("%1:%2").arg(m_unit->address().toString()).arg(m_unit->port());
    }

    void startUnitWithTrace()
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"), QStringLiteral("--cameras"),
                              QStringLiteral("4"), QStringLiteral("--trace"), tracePath()});
    }
    // A viewer started with this command line after the program name.
    void startViewer(const QStringList& parameters)
    {
        m_viewer.reset();
        m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")} + parameters);
        m_viewer->show();
    }
    // What the go-to fields show, read back in the panel's date order: the time they name.
    qint32 gotoFieldsTime() const
    {
        const PlaybackPanel& panel = *part<PlaybackPanel>(*m_viewer);
        return GotoTime::GetTimeTFromGotoFields(panel.mskGotoTime()->text(), panel.mskGotoDate()->text(),
                                                GotoTime::DateOrder(panel.locale()))
            .timeT;
    }
    // The fields of the first message of that name the unit received, waiting for it to arrive.
    QJsonObject received(const QString& name) const { return UnitTrace(tracePath()).waitForReceived(name); }

    QTemporaryDir m_dir;
};

TEST_F(StartModesE2e, GotoCommandLineLogsInWithItsCredentialsAndPlaysFromTheTypedTime)
{
    startUnitWithTrace();
    startViewer({QStringLiteral("GOTO"), unitAddress(), QStringLiteral("3"), QStringLiteral("10:20:30"),
                 QStringLiteral("05/06/24"), QStringLiteral("viewer"), QStringLiteral("secret")});
    cancelLogins(); // the credentials answer the challenge: the dialog never shows
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));

    const QJsonObject play = received(QStringLiteral("PlayRequest"));
    ASSERT_FALSE(play.isEmpty());
    const QJsonObject from = play.value(QStringLiteral("from")).toObject();
    const qint32 expected =
        GotoTime::GetTimeTFromGotoFields(QStringLiteral("10:20:30"), QStringLiteral("05/06/24"), GotoTime::DayMonthYear)
            .timeT;
    EXPECT_EQ(from.value(QStringLiteral("seconds")).toInteger(), UnitClock::TimeTToUnitTime(expected).seconds);
    EXPECT_NE(from.value(QStringLiteral("flags")).toInteger() & UnitClock::DstUnknownFlag, 0);
    EXPECT_EQ(play.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000004"));
    EXPECT_EQ(play.value(QStringLiteral("play_mode")).toInteger(), 0);
    EXPECT_EQ(play.value(QStringLiteral("speed")).toInteger(), 5);
    EXPECT_TRUE(loginTitles().isEmpty());
    EXPECT_TRUE(logged("GOTO selected"));
    EXPECT_TRUE(logged("Connecting in GOTO mode"));
    // The go-to fields show the go-to time and date.
    EXPECT_TRUE(logged("SetGotoControls(Using strings)"));
    EXPECT_EQ(gotoFieldsTime(), expected);
    EXPECT_FALSE(anywhereInLog(QStringLiteral("secret")));
}

TEST_F(StartModesE2e, LiveCommandLineAsksForItsCameraAndResolution)
{
    startUnitWithTrace();
    startViewer({QStringLiteral("LIVE"), unitAddress(), QStringLiteral("2"), QStringLiteral("1"),
                 QStringLiteral("viewer"), QStringLiteral("secret")});
    cancelLogins();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));

    const QJsonObject live = received(QStringLiteral("LiveRequest"));
    EXPECT_EQ(live.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000002"));
    EXPECT_EQ(live.value(QStringLiteral("resolution")).toInteger(), 1);
    EXPECT_TRUE(logged("LIVE selected"));
}

TEST_F(StartModesE2e, FullMaxFormIsActedOnOnceLoggedIn)
{
    startUnitWithTrace();
    startViewer({QStringLiteral("LIVEFULLMAX"), unitAddress(), QStringLiteral("1"), QStringLiteral("0"),
                 QStringLiteral("viewer"), QStringLiteral("secret")});
    cancelLogins();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    EXPECT_TRUE(WaitFor([&] { return viewer().isMaximized(); }, 3000));
    // Both flags are acted on once, at the login.
    EXPECT_FALSE(viewer().session().startModes().startRequest().fullScreenAfterConnect);
    EXPECT_FALSE(viewer().session().startModes().startRequest().maximiseAfterConnect);
    // The pictures fill the window: the session's controls are hidden.
    EXPECT_TRUE(part<ScreenView>(viewer())->FullScreen());
}

// Nobody clicks the window after a command-line start: its keys must work all the same. The keys go in
// as the platform delivers them, to the window that has the keyboard. As on a desktop that does not hand
// the keyboard to a window that opens by itself, no window has it while the session comes up: another
// window takes it and goes away.
TEST_F(StartModesE2e, CommandLineLoginLeavesTheKeyboardWithTheWindow)
{
    startUnit({"--user", "viewer:secret", "--cameras", "2", "--telemetry", "0x1"});
    startViewer({QStringLiteral("LIVE"), unitAddress(), QStringLiteral("1"), QStringLiteral("0"),
                 QStringLiteral("viewer"), QStringLiteral("secret")});
    {
        QWidget other;
        other.show();
        ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    }
    ASSERT_FALSE(viewer().session().isLoggedIn());
    cancelLogins();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    auto* telemetry = part<QWidget>(viewer(), "pnlTelemetry");
    ASSERT_TRUE(WaitFor([&] { return telemetry->isVisibleTo(&viewer()); }, 10000));
    // The address names a port: the commands go on the TCP control channel once the unit has accepted it.
    ASSERT_TRUE(waitForLine("Connected in Control mode", 10000));

    ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == viewer().windowHandle(); }, 3000));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F11);
    ASSERT_TRUE(part<ScreenView>(viewer())->FullScreen()) << "F11 reaches the window's shortcuts";

    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    QTest::keyPress(QGuiApplication::focusWindow(), Qt::Key_Left);
    QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key_Left);
    const QString left = QStringLiteral("vidora-unit %1: telemetry command 4 for camera 1, parameter 00000100")
                             .arg(m_unit->address().toString());
    EXPECT_TRUE(log().waitForLine(left)) << "the steering keys reach the unit; keys taken: "
                                         << log().countContaining(QStringLiteral("Key Down : ")) << ", commands sent: "
                                         << log().countContaining(QStringLiteral("SendUDPTelemetryCommand called"));
}

TEST_F(StartModesE2e, ConnectionFileStartsInGotoModeWithItsCredentials)
{
    startUnitWithTrace();
    const QString path = m_dir.filePath(QStringLiteral("gate.qxv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((unitAddress() + QStringLiteral(" 4 08:00:00 01/02/24 0 viewer secret")).toUtf8());
    file.close();
    startViewer({path});
    cancelLogins(); // the credentials answer the challenge: the dialog never shows
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));

    const QJsonObject play = received(QStringLiteral("PlayRequest"));
    EXPECT_EQ(play.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000008"));
    EXPECT_TRUE(logged("Using .QXV connection"));
    EXPECT_EQ(gotoFieldsTime(), GotoTime::GetTimeTFromGotoFields(QStringLiteral("08:00:00"), QStringLiteral("01/02/24"),
                                                                 GotoTime::DayMonthYear)
                                    .timeT);
}

TEST_F(StartModesE2e, AddressBoxOffersTheRecentAddressesAfterAConnect)
{
    startUnit({"--user", "viewer:secret"});
    answerLogins({{QStringLiteral("viewer"), QStringLiteral("secret")}});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    viewer().mmcmdDisconnectClick();
    auto* address = part<QComboBox>(viewer(), "cboIPADDR");
    ASSERT_NE(address, nullptr);
    address->setEditText(QStringLiteral("127.0.0.9"));
    viewer().mmcmdInitialConnectionClick();
    viewer().mmcmdDisconnectClick();

    QStringList items;
    for (int i = 0; i < address->count(); ++i)
        items << address->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("127.0.0.9"), unitAddress()}));
}

} // namespace
