// Live and recorded pictures steered from the real viewer's transport, checked on the wire at vidora-unit
// and in the pictures that arrive.
#include "../app/WindowParts.h"
#include "UnitTrace.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/PlaybackPanel.h"
#include "protocol/UnitClock.h"
#include "session/ConnectionLifecycle.h"
#include "session/GotoTime.h"
#include "session/Session.h"
#include "video/ui/TClientDisplay.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace {

class PlaybackE2e : public ViewerSession
{
protected:
    PlaybackE2e() : m_trace(m_dir.filePath(QStringLiteral("trace.jsonl"))) {}

    // Logged in to a four-camera unit, live, with the TCP control channel up (the address carries a port).
    // The unit sends its status only when asked: each status makes the viewer ask for its pictures again,
    // and the tests count the requests.
    void startLive()
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"), QStringLiteral("--cameras"),
                              QStringLiteral("4"), QStringLiteral("--status-period"), QStringLiteral("0"),
                              QStringLiteral("--trace"), m_trace.path()});
        answerLogins({{QStringLiteral("viewer"), QStringLiteral("secret")}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        ASSERT_FALSE(m_trace.waitForReceived(QStringLiteral("LiveRequest")).isEmpty());
        ASSERT_TRUE(controlChannelsAccepted(1));
    }
    // The TCP control channel has been accepted this many times.
    bool controlChannelsAccepted(qsizetype count)
    {
        return log().waitForCount(QStringLiteral("Connected in Control mode"), count);
    }
    // An MCI command through the TCP control channel, answered on it: once its reply has been handled, the
    // unit has read everything the viewer sent on the channel before it, and the viewer has handled
    // everything the unit sent back before the reply.
    bool controlRoundTrip()
    {
        const QString reply = QStringLiteral("TCP : MCIReply message received :");
        const qsizetype before = log().countContaining(reply);
        viewer().session().SendMCICommand(QStringLiteral("M\\GET\\VERSION\\"));
        // What handling the messages before the reply queued runs before anything else is sent.
        return WaitFor([&] { return log().countContaining(reply) > before; }) && ServePostedEvents();
    }
    // Waits until the requests that follow a login (the unit's status answered by asking for the pictures
    // again) have come in; returns how many image control requests the unit has received. The first round
    // trip brings in every status the unit has sent, each answered by a request at once; the second sees
    // those requests arrive at the unit. (No status comes unasked: --status-period 0.)
    qsizetype settledRequestCount()
    {
        EXPECT_TRUE(controlRoundTrip());
        EXPECT_TRUE(controlRoundTrip());
        return m_trace.received(QStringLiteral("ImageControlRequest")).size();
    }
    // Carries out `press` and returns the first image control request the unit receives after it.
    QJsonObject requestAfter(const std::function<void()>& press)
    {
        const qsizetype before = settledRequestCount();
        press();
        if (m_trace.waitForReceivedCount(QStringLiteral("ImageControlRequest"), before + 1).isEmpty())
            return {};
        return m_trace.received(QStringLiteral("ImageControlRequest")).at(before);
    }
    PlaybackPanel& transport() { return *part<PlaybackPanel>(viewer(), "pnlPlayback"); }
    // The unit's time in its latest connect reply.
    qint64 latestReplyTime() const
    {
        const QList<QJsonObject> replies =
            m_trace.sent(QStringLiteral("FeatureConnectReply")) + m_trace.sent(QStringLiteral("ConnectReply"));
        return replies.isEmpty() ? 0 : UnitTrace::Seconds(replies.last().value(QStringLiteral("unit_time")));
    }
    // Presses a transport button and waits for the channel to come back logged in. The login took two
    // connects (the fresh one and the one answering the challenge); each switch adds two (the reopened
    // channel is challenged too, and the viewer answers from the session's login).
    void switchChannel(QPushButton* button, qsizetype connects)
    {
        button->click();
        ASSERT_FALSE(m_trace.waitForReceivedCount(QStringLiteral("Connect"), connects).isEmpty());
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    }

    QTemporaryDir m_dir;
    UnitTrace m_trace;
};

TEST_F(PlaybackE2e, LivePlayLiveReopensTheChannelAndTheFirstPlayStartsTenMinutesBack)
{
    startLive();
    switchChannel(transport().mmcmdPlay(), 4);

    // The unit is told that the channel closes to be reopened.
    const QList<QJsonObject> closes = m_trace.received(QStringLiteral("ChannelClose"));
    ASSERT_FALSE(closes.isEmpty());
    for (const QJsonObject& close : closes)
        EXPECT_EQ(close.value(QStringLiteral("reopening")).toInteger(), 1);
    // The reopening is a normal connect in recorded mode that names the user; its challenge is answered
    // from the session's login, without asking the operator.
    const QList<QJsonObject> connects = m_trace.received(QStringLiteral("Connect"));
    const QJsonObject reopen = connects.at(2);
    EXPECT_EQ(reopen.value(QStringLiteral("mode")).toInteger(), 1);
    EXPECT_EQ(reopen.value(QStringLiteral("user")).toString(), QStringLiteral("viewer"));
    EXPECT_EQ(reopen.value(QStringLiteral("response")).toString(), QString());
    EXPECT_EQ(m_trace.sent(QStringLiteral("ConnectReject")).at(1).value(QStringLiteral("reason")).toInteger(), 2);
    EXPECT_EQ(connects.at(3).value(QStringLiteral("mode")).toInteger(), 1);
    EXPECT_EQ(connects.at(3).value(QStringLiteral("response")).toString(), QStringLiteral("redacted"));
    EXPECT_EQ(loginTitles().size(), 1);

    const QJsonObject play = m_trace.waitForReceived(QStringLiteral("PlayRequest"));
    ASSERT_FALSE(play.isEmpty());
    EXPECT_EQ(play.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000001"));
    EXPECT_EQ(play.value(QStringLiteral("play_mode")).toInteger(), 0);
    EXPECT_EQ(play.value(QStringLiteral("speed")).toInteger(), 5);
    EXPECT_EQ(UnitTrace::Seconds(play.value(QStringLiteral("from"))), latestReplyTime() - 600);
    EXPECT_EQ(play.value(QStringLiteral("to")).toString(), QStringLiteral("open"));
    EXPECT_TRUE(part<CameraSelection>(viewer())->play().Playback());
    EXPECT_TRUE(transport().TrackBar1()->isVisibleTo(&viewer()));

    switchChannel(transport().mmcmdLive(), 6);
    const QJsonObject back = m_trace.received(QStringLiteral("Connect")).at(5);
    EXPECT_EQ(back.value(QStringLiteral("mode")).toInteger(), 0);
    EXPECT_EQ(back.value(QStringLiteral("user")).toString(), QStringLiteral("viewer"));
    EXPECT_EQ(m_trace.waitForReceivedCount(QStringLiteral("LiveRequest"), 2).value(QStringLiteral("cameras")),
              QStringLiteral("0x00000001"));
    EXPECT_FALSE(part<CameraSelection>(viewer())->play().Playback());
    EXPECT_EQ(loginTitles().size(), 1);
}

TEST_F(PlaybackE2e, RewindFromLiveStartsAtTheUnitsPresentTime)
{
    startLive();
    switchChannel(transport().mmcmdRewind(), 4);
    const QJsonObject play = m_trace.waitForReceived(QStringLiteral("PlayRequest"));
    ASSERT_FALSE(play.isEmpty());
    EXPECT_EQ(play.value(QStringLiteral("play_mode")).toInteger(), 1);
    EXPECT_EQ(play.value(QStringLiteral("speed")).toInteger(), -6);
    EXPECT_EQ(UnitTrace::Seconds(play.value(QStringLiteral("from"))), latestReplyTime());
    EXPECT_EQ(UnitTrace::Flags(play.value(QStringLiteral("from"))) & 0x80, 0);
}

TEST_F(PlaybackE2e, EachCommandSendsItsImageControlRequest)
{
    startLive();
    switchChannel(transport().mmcmdPlay(), 4);
    ASSERT_TRUE(controlChannelsAccepted(2));
    TClientDisplay& display = *part<TClientDisplay>(viewer());
    const struct
    {
        const char* name;
        std::function<void()> press;
        qint64 playMode;
        qint64 speed;
    } cases[] = {
        {"Pause", [&] { transport().mmcmdPause()->click(); }, 3, 0},
        {"Frame Review", [&] { transport().mmcmdFrameReview()->click(); }, 3, -1},
        {"Frame Advance", [&] { transport().mmcmdFrameAdvance()->click(); }, 3, 1},
        {"Play", [&] { transport().mmcmdPlay()->click(); }, 0, 5},
        {"Forward", [&] { transport().mmcmdForward()->click(); }, 2, 6},
        {"Forward double-click", [&] { part<CameraSelection>(viewer())->ForwardDblClick(); }, 2, 7},
        {"Rewind", [&] { transport().mmcmdRewind()->click(); }, 1, -7},
        {"Toolbar pause", [&] { display.OnToolbarPause(nullptr); }, 3, 1},
        {"Toolbar fast forward", [&] { display.OnSpeedChangeFF(nullptr, 9); }, 2, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject request = requestAfter(c.press);
        ASSERT_FALSE(request.isEmpty());
        EXPECT_EQ(request.value(QStringLiteral("mode")).toInteger(), 1);
        EXPECT_EQ(request.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000001"));
        EXPECT_EQ(request.value(QStringLiteral("resolution_or_play_mode")).toInteger(), c.playMode);
        EXPECT_EQ(request.value(QStringLiteral("speed")).toInteger(), c.speed);
        EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("from"))), 0);
        EXPECT_EQ(request.value(QStringLiteral("to")).toString(), QStringLiteral("open"));
    }

    // The unit's status while paused asks for the same recorded pictures again, not for live ones.
    requestAfter([&] { transport().mmcmdPause()->click(); });
    const QJsonObject again = requestAfter([&] { part<QPushButton>(viewer(), "cmdSystemStatus")->click(); });
    EXPECT_EQ(again.value(QStringLiteral("mode")).toInteger(), 1);
    EXPECT_EQ(again.value(QStringLiteral("resolution_or_play_mode")).toInteger(), 3);
    EXPECT_EQ(again.value(QStringLiteral("speed")).toInteger(), 0);
}

TEST_F(PlaybackE2e, GotoLandsOnTheTypedRecordedTime)
{
    startLive();
    switchChannel(transport().mmcmdPlay(), 4);
    ASSERT_TRUE(controlChannelsAccepted(2));

    // An hour before the unit's clock, typed as day/month/year and shown in this machine's date order.
    const qint32 target = qint32(latestReplyTime() - 3600);
    const UnitClock::Tm tm = UnitClock::TimeTToTm(target);
    const QString time = QString::asprintf("%02d:%02d:%02d", tm.hour, tm.min, tm.sec);
    const QString date = QString::asprintf("%02d/%02d/%02d", tm.mday, tm.mon + 1, tm.year % 100);
    transport().SetGotoTexts(GotoTime::SetGotoControls(time, date, transport().locale()));
    // The go-to itself comes first, then the camera is chosen again from the position reached.
    const QJsonObject request = requestAfter([&] { transport().mmcmdGoto()->click(); });
    ASSERT_FALSE(request.isEmpty());
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("from"))), target);
    EXPECT_EQ(UnitTrace::Flags(request.value(QStringLiteral("from"))) & 0x80, 0x80);
    EXPECT_EQ(request.value(QStringLiteral("resolution_or_play_mode")).toInteger(), 0);
    EXPECT_EQ(request.value(QStringLiteral("speed")).toInteger(), 5);

    // The pictures shown from then on carry the recorded time they stand for.
    EXPECT_TRUE(WaitFor([&] {
        const qint64 shown = qint64(qint32(quint32(viewer().session().lifecycle().pictureTime() >> 32)));
        return shown >= target && shown < target + 30;
    }));
}

} // namespace
