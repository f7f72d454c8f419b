// The viewing aids of the real viewer against vidora-unit: the playback timeline's go-to, jumps and event
// marks on the wire, "Auto" resolution per layout, the tile statistics against the unit's picture rate, a
// double-click on a zoomed tile, and the choices remembered across a restart.
#include "../app/WindowParts.h"
#include "UnitTrace.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/PlaybackPanel.h"
#include "search/EventSearch.h"
#include "session/ConnectionLifecycle.h"
#include "session/GotoTime.h"
#include "session/Session.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ui/TileViewing.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

// Matches the --user viewer:secret that startAndLogIn gives the unit, so the login dialog is
// answered with valid credentials.
const std::pair<QString, QString> Right{QStringLiteral("viewer"), QStringLiteral("secret")};

class ViewingE2e : public ViewerSession
{
protected:
    // m_dir is declared before m_trace, so it already exists when the trace path is built from it.
    ViewingE2e() : m_trace(m_dir.filePath(QStringLiteral("trace.jsonl"))) {}

    void startAndLogIn(const QString& cameras, const QStringList& extra = {})
    {
        // Every test gets these options and a trace file. The extra options are appended after
        // them.
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"), QStringLiteral("--cameras"),
                              cameras, QStringLiteral("--status-period"), QStringLiteral("0"),
                              QStringLiteral("--trace"), m_trace.path()} +
                  extra);
        // The answer is registered before connecting, so it is in place whenever the login dialog
        // shows.
        answerLogins({Right});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        // This is the first Control-mode connection. Later steps wait for counts 2 and 3 on the
        // same log, which runs for the whole test.
        ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 1));
    }
    // Live to playback with the Play button; the control channel follows the reopened video channel.
    // The reopened channel takes two connects (challenged, then answered from the session's login).
    void startPlayback(qsizetype connects = 4)
    {
        transport().mmcmdPlay()->click();
        // Connect messages are counted from the unit's start, so the default of four includes
        // those of the first login.
        ASSERT_FALSE(m_trace.waitForReceivedCount(QStringLiteral("Connect"), connects).isEmpty());
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 2));
        // position() is optional. It holds a value once pictures have placed the timeline.
        ASSERT_TRUE(WaitFor([&] { return timeline().isVisible() && timeline().timeline().position(); }, 10000));
    }
    bool controlRoundTrip()
    {
        const QString reply = QStringLiteral("TCP : MCIReply message received :");
        const qsizetype before = log().countContaining(reply);
        // The reply count must rise above its value from before this command, which marks a point
        // the control stream has passed. The posted events are then served.
        viewer().session().SendMCICommand(QStringLiteral("M\\GET\\VERSION\\"));
        return WaitFor([&] { return log().countContaining(reply) > before; }) && ServePostedEvents();
    }
    qsizetype settledRequestCount()
    {
        // Two round trips in a row before counting, so requests caused by earlier actions are
        // given time to reach the trace.
        EXPECT_TRUE(controlRoundTrip());
        EXPECT_TRUE(controlRoundTrip());
        return m_trace.received(QStringLiteral("ImageControlRequest")).size();
    }
    // The image control requests the unit receives for `press`: everything up to a round trip after it.
    QList<QJsonObject> requestsFor(const std::function<void()>& press)
    {
        const qsizetype before = settledRequestCount();
        press();
        settledRequestCount();
        // Example: with 5 requests settled before the press and 7 after, mid(5) returns the 2 sent
        // for the press.
        return m_trace.received(QStringLiteral("ImageControlRequest")).mid(before);
    }
    // The seconds of the pictures shown, once they come from [from, from + 30).
    bool picturesFrom(qint64 from)
    {
        return WaitFor(
            [&] {
                // The seconds are in the high 32 bits of pictureTime. The quint32 and then qint32
                // casts read them as a signed 32-bit value.
                const qint64 shown = qint32(quint32(viewer().session().lifecycle().pictureTime() >> 32));
                // Example: with from = 1000, shown times from 1000 through 1029 pass.
                return shown >= from && shown < from + 30;
            },
            10000);
    }
    void clickStrip(int x)
    {
        QWidget* strip = timeline().strip();
        // Vertical middle of the strip, so only x decides the time clicked.
        const QPointF at(x, strip->height() / 2);
        // A press and then a release at the same point are sent straight to the strip, without a
        // real pointer.
        QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(strip, &release);
    }
    // mode is used as the index into the Layout menu's actions, so the layout enum values double
    // as action positions.
    void chooseLayout(int mode) { part<QMenu>(*viewer().menuBar(), "mnuLayout")->actions().at(mode)->trigger(); }

    PlaybackPanel& transport() { return *part<PlaybackPanel>(viewer(), "pnlPlayback"); }
    TimelineBar& timeline() { return *part<TimelineBar>(viewer()); }
    TClientDisplay& display() { return *part<TClientDisplay>(viewer()); }

    QTemporaryDir m_dir;
    UnitTrace m_trace;
};

TEST_F(ViewingE2e, TimelineClickSendsTheTypedGotoRequestAndThePicturesCarryThatTime)
{
    startAndLogIn(QStringLiteral("4"));
    startPlayback();
    TimelineBar& bar = timeline();
    // A quarter along the span: a time the recording has, away from the pictures shown now.
    const int x = bar.strip()->width() / 4;
    // For a 400-pixel strip, x is 100. timeAtX turns it into the seconds that the request must
    // carry.
    const qint64 target = bar.timeAtX(x);
    const QList<QJsonObject> clicked = requestsFor([&] { clickStrip(x); });
    // The click yields exactly two image control requests, and only the first one's from time is
    // checked.
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(UnitTrace::Seconds(clicked.at(0).value(QStringLiteral("from"))), target);
    // Bit 0x80 of the from time's flags must be set on the click's first request.
    EXPECT_EQ(UnitTrace::Flags(clicked.at(0).value(QStringLiteral("from"))) & 0x80, 0x80);
    ASSERT_TRUE(picturesFrom(target));

    // The same time typed into the go-to fields sends exactly the same requests.
    const UnitClock::Tm tm = UnitClock::TimeTToTm(qint32(target));
    // The target is split into clock fields and typed as HH:MM:SS and DD/MM/YY, with tm.mon
    // counted from zero and the year taken modulo 100.
    transport().SetGotoTexts(GotoTime::SetGotoControls(
        QString::asprintf("%02d:%02d:%02d", tm.hour, tm.min, tm.sec),
        QString::asprintf("%02d/%02d/%02d", tm.mday, tm.mon + 1, tm.year % 100), transport().locale()));
    const QList<QJsonObject> typed = requestsFor([&] { transport().mmcmdGoto()->click(); });
    // Compared as whole JSON lists, so the count and every field must equal those of the click.
    EXPECT_EQ(typed, clicked);
}

TEST_F(ViewingE2e, JumpsMoveThePictureTimeByTheirAmount)
{
    startAndLogIn(QStringLiteral("2"));
    startPlayback();
    TimelineBar& bar = timeline();
    const struct
    {
        int button;
        qint64 seconds;
    } cases[] = {{3, 60}, {1, -10}, {0, -60}, {2, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Read again for each case, since every jump moves the position.
        const qint64 now = *bar.timeline().position();
        const QList<QJsonObject> sent = requestsFor([&] { bar.jumpButton(c.button)->click(); });
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(UnitTrace::Seconds(sent.first().value(QStringLiteral("from"))), now + c.seconds);
        EXPECT_EQ(sent.first().value(QStringLiteral("resolution_or_play_mode")).toInteger(), 0);
        ASSERT_TRUE(picturesFrom(now + c.seconds));
        // The timeline must catch up too, so the next case starts from the new position.
        ASSERT_TRUE(WaitFor([&] { return bar.timeline().position() >= now + c.seconds; }));
    }
    // The keys do what the buttons do.
    const qint64 now = *bar.timeline().position();
    // Action 3 pairs with button 3, the +60 jump.
    const QList<QJsonObject> sent = requestsFor([&] { bar.jumpActions()[3]->trigger(); });
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(UnitTrace::Seconds(sent.first().value(QStringLiteral("from"))), now + 60);
}

TEST_F(ViewingE2e, AClickOnAnEventMarkReplaysThatEvent)
{
    QStringList events;
    for (int n = 1; n <= 5; ++n)
        events << QStringLiteral("--event") << QStringLiteral("alarm:%1:on:-%2").arg(n % 4 + 1).arg(2000 - 100 * n);
    startAndLogIn(QStringLiteral("4"), QStringList{QStringLiteral("--events"), QStringLiteral("0")} + events);
    EventSearch& search = viewer().eventSearch();
    part<QPushButton>(viewer(), "mmcmdEvent")->click();
    // Pressing Event reopens channels as Play does, so the same four Connects and the second
    // Control-mode connection are awaited.
    ASSERT_FALSE(m_trace.waitForReceivedCount(QStringLiteral("Connect"), 4).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 2));
    part<QPushButton>(viewer(), "cmdEventList")->click();
    // The list must show all five events sent with --event.
    ASSERT_TRUE(WaitFor([&] { return search.view().listShown && search.rows().size() == 5; }, 10000));

    // The paused pictures place the timeline; an hour's span shows the events.
    TimelineBar& bar = timeline();
    ASSERT_TRUE(WaitFor([&] { return bar.isVisible() && bar.timeline().position(); }, 10000));
    // Two widen clicks must reach a 3600-second span, in which all five marks are visible.
    bar.widenButton()->click();
    bar.widenButton()->click();
    ASSERT_EQ(bar.timeline().span(), 3600);
    ASSERT_EQ(bar.timeline().visibleMarks().size(), 5u);
    const int row = 2;
    const EventRows::Row event = search.rows().at(row);
    // The strip is clicked at the x of the time of the third row's event.
    const QList<QJsonObject> sent = requestsFor([&] { clickStrip(bar.xOf(event.when.seconds)); });
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(QStringLiteral("mode")).toInteger(), 1);
    // cameras is a hex bit mask with bit camera - 1 set. For example, camera 3 gives 1 << 2,
    // written as 0x00000004.
    EXPECT_EQ(sent.first().value(QStringLiteral("cameras")).toString(),
              QStringLiteral("0x%1").arg(1u << (event.camera - 1), 8, 16, QLatin1Char('0')));
    EXPECT_EQ(sent.first().value(QStringLiteral("resolution_or_play_mode")).toInteger(), 0);
    EXPECT_EQ(UnitTrace::Seconds(sent.first().value(QStringLiteral("from"))), event.when.seconds);
    EXPECT_TRUE(WaitFor(
        [&] {
            // Tile 1 must show the event's camera, with a picture time at or after the event.
            return tileCamera(1) == event.camera &&
                   qint32(quint32(viewer().session().lifecycle().pictureTime() >> 32)) >= event.when.seconds;
        },
        10000));

    // The list's own replay of the row sends the same request.
    const QList<QJsonObject> listed = requestsFor([&] { search.PlayEvent(row); });
    // The list's replay must match the mark's click in every field.
    EXPECT_EQ(listed, sent);
}

TEST_F(ViewingE2e, AutoAsksForLoInSixteenAndHiInFull)
{
    startAndLogIn(QStringLiteral("16"));
    // A window large enough for a full view taller than Med's pictures.
    viewer().resize(1200, 900);
    // Tile 1 must grow taller than 288 pixels, the height of Med's pictures in the comment above.
    ASSERT_TRUE(WaitFor([&] { return display().tilePicture(1)->height() > 288; }));
    CameraButtonPanel& buttons = *part<CameraButtonPanel>(viewer());
    // Full: Hi stays, and nothing is sent.
    EXPECT_TRUE(requestsFor([&] { buttons.autoResolutionButton()->click(); }).isEmpty());
    EXPECT_TRUE(buttons.autoResolutionButton()->isChecked());

    const QList<QJsonObject> sixteen = requestsFor([&] { chooseLayout(TClientDisplay::Sixteen); });
    ASSERT_FALSE(sixteen.isEmpty());
    for (const QJsonObject& request : sixteen) {
        EXPECT_EQ(request.value(QStringLiteral("mode")).toInteger(), 0);
        // 0x0000ffff sets the bits for cameras 1 to 16, one for each tile of Sixteen.
        EXPECT_EQ(request.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x0000ffff"));
        EXPECT_EQ(request.value(QStringLiteral("resolution_or_play_mode")).toInteger(), 0);
    }
    // Through the Lo button's own path, with its log line.
    EXPECT_GT(log().countContaining(QStringLiteral("Changing to Lo Res, Channel ID = ")), 0);
    EXPECT_TRUE(buttons.autoResolutionButton()->isChecked());

    // A reopened live channel asks with the resolution Auto chose.
    startPlayback();
    transport().mmcmdLive()->click();
    // Playback followed by Live reopens the live channel. Its LiveRequest is the second one, since
    // the first came with the initial login.
    const QJsonObject live = m_trace.waitForReceivedCount(QStringLiteral("LiveRequest"), 2);
    ASSERT_FALSE(live.isEmpty());
    EXPECT_EQ(live.value(QStringLiteral("resolution")).toInteger(), 0);
    EXPECT_EQ(live.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x0000ffff"));
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // The third Control-mode connection follows the login and then playback.
    ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 3));

    const QList<QJsonObject> full = requestsFor([&] { chooseLayout(TClientDisplay::Full); });
    ASSERT_FALSE(full.isEmpty());
    // Only the last request is checked. Full on Auto asks for 2 for the single camera mask
    // 0x00000001.
    EXPECT_EQ(full.last().value(QStringLiteral("mode")).toInteger(), 0);
    EXPECT_EQ(full.last().value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000001"));
    EXPECT_EQ(full.last().value(QStringLiteral("resolution_or_play_mode")).toInteger(), 2);

    // Choosing a resolution ends Auto: the layout no longer changes it.
    part<QPushButton>(viewer(), "mmcmdMed")->click();
    const QList<QJsonObject> quad = requestsFor([&] { chooseLayout(TClientDisplay::Quad); });
    // Once Med is chosen, switching to Quad sends a single request, and its resolution stays at 1.
    ASSERT_EQ(quad.size(), 1);
    EXPECT_EQ(quad.first().value(QStringLiteral("resolution_or_play_mode")).toInteger(), 1);
}

TEST_F(ViewingE2e, TileStatisticsMatchTheUnitsPictureRate)
{
    // Six pictures per second per camera.
    startAndLogIn(QStringLiteral("4"), {QStringLiteral("--fps"), QStringLiteral("6")});
    chooseLayout(TClientDisplay::Quad);
    TileViewing& viewing = *part<TileViewing>(viewer());
    viewing.statisticsAction()->trigger();
    // Once the unit has sent three seconds' worth of pictures, the window has filled.
    const qsizetype sent = m_trace.sent(QStringLiteral("Image")).size();
    ASSERT_TRUE(WaitFor([&] { return m_trace.sent(QStringLiteral("Image")).size() >= sent + 4 * 6 * 3; }, 15000));
    // Every tile shows its camera's rate, at the live Hi pictures' size.
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int tile = 1; tile <= 4; ++tile) {
                const TileStats::Figures f = viewing.figures(tile);
                // Each tile must be within one picture per second of 6 and report 704x576 before
                // the final checks run.
                if (std::abs(f.picturesPerSecond - 6.0) > 1.0 || f.resolution != QSize(704, 576))
                    return false;
            }
            return true;
        },
        15000));
    for (int tile = 1; tile <= 4; ++tile) {
        const TileStats::Figures f = viewing.figures(tile);
        EXPECT_NEAR(f.picturesPerSecond, 6.0, 1.0) << tile;
        EXPECT_GT(f.kbitPerSecond, 0.0) << tile;
    }
}

TEST_F(ViewingE2e, DoubleClickOnAZoomedTileStillSwitchesToFullAndBack)
{
    startAndLogIn(QStringLiteral("4"));
    chooseLayout(TClientDisplay::Quad);
    // In Quad, tile 3 must be showing camera 3 before it is zoomed.
    ASSERT_TRUE(WaitFor([&] { return tileCamera(3) == 3; }, 10000));
    TilePicture* picture = display().tilePicture(3);
    const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
    // An angle delta of 240, two standard 120-unit wheel steps, at the centre of the picture zooms
    // the tile.
    QWheelEvent wheel(at, picture->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &wheel);
    ASSERT_TRUE(part<TileViewing>(viewer())->zoom(3).zoomed());

    QMouseEvent twice(QEvent::MouseButtonDblClick, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picture, &twice);
    // The double-click switches to Full on camera 3 even though the tile was zoomed.
    EXPECT_EQ(display().displayMode(), int(TClientDisplay::Full));
    EXPECT_EQ(part<CameraSelection>(viewer())->layout().FullCamera(), 3);
    // In Full, tile 1 holds the picture, so the double-click back goes to it.
    TilePicture* full = display().tilePicture(1);
    QMouseEvent back(QEvent::MouseButtonDblClick, at, full->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(full, &back);
    EXPECT_EQ(display().displayMode(), int(TClientDisplay::Quad));
    // Each layout change shows whole pictures.
    EXPECT_FALSE(part<TileViewing>(viewer())->zoom(3).zoomed());

    // So does a new session.
    QApplication::sendEvent(picture, &wheel);
    ASSERT_TRUE(part<TileViewing>(viewer())->zoom(3).zoomed());
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    EXPECT_FALSE(part<TileViewing>(viewer())->zoom(3).zoomed());
    // The whole picture is the unit rectangle 0,0,1,1.
    EXPECT_EQ(display().tilePicture(3)->view(), QRectF(0, 0, 1, 1));
}

TEST_F(ViewingE2e, LayoutResolutionReplaySpeedAndWindowSurviveARestart)
{
    startAndLogIn(QStringLiteral("16"));
    chooseLayout(TClientDisplay::Sixteen);
    // Turns Auto on, which must still be on after the restart.
    part<CameraButtonPanel>(viewer())->autoResolutionButton()->click();
    QSlider* slider = transport().TrackBar1();
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Two single steps up must leave the slider at 8, the value checked after the restart.
    ASSERT_EQ(slider->value(), 8);
    // Pictures keep their shape until the operator asks for them stretched.
    EXPECT_FALSE(display().stretchToFill());
    part<CameraPopupMenu>(viewer())->mnuStretchToFill()->trigger();
    EXPECT_TRUE(display().stretchToFill());
    // An explicit geometry, so the restored window can be compared with it.
    viewer().setGeometry(40, 50, 900, 700);
    const QRect geometry = viewer().geometry();
    viewer().close();
    // With m_viewer null, the next startAndLogIn creates a fresh viewer. That viewer uses the same
    // configuration folder, since the fixture and its directories live on.
    m_viewer.reset();

    // A new run of the viewer with the same configuration folder.
    startAndLogIn(QStringLiteral("16"));
    EXPECT_EQ(viewer().geometry().size(), geometry.size());
    EXPECT_EQ(viewer().geometry().topLeft(), geometry.topLeft());
    EXPECT_TRUE(WaitFor([&] { return display().displayMode() == int(TClientDisplay::Sixteen); }));
    EXPECT_TRUE(part<CameraButtonPanel>(viewer())->autoResolutionButton()->isChecked());
    EXPECT_EQ(transport().TrackBar1()->value(), 8);
    EXPECT_TRUE(display().stretchToFill());
    EXPECT_TRUE(display().tilePicture(1)->stretchToFill());
    // Auto is at work again: Sixteen's tiles ask for Lo.
    EXPECT_TRUE(WaitFor([&] { return part<CameraSelection>(viewer())->layout().Resolution() == 0; }));
    EXPECT_TRUE(WaitFor([&] {
        // Only the latest request is checked, because requests sent before the layout settled may
        // come before it.
        const QList<QJsonObject> requests = m_trace.received(QStringLiteral("ImageControlRequest"));
        return !requests.isEmpty() && requests.last().value(QStringLiteral("mode")).toInteger() == 0 &&
               requests.last().value(QStringLiteral("cameras")).toString() == QStringLiteral("0x0000ffff") &&
               requests.last().value(QStringLiteral("resolution_or_play_mode")).toInteger() == 0;
    }));
}

} // namespace
