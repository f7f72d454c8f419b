/*
 * Drives CameraSelection through its real camera and playback panels and a TClientDisplay, then
 * checks the signals it emits and the image-control requests it builds. Rig connects every
 * outgoing signal to a recorder: channel signals append a name to `calls`, image requests go whole
 * into `requests`, and warnings and infos go to `infos`. Each test clicks buttons or emits display
 * signals and compares what was recorded. The constructor ends with a connect reply for sixteen
 * cameras and then clears the requests, so every test starts live, logged in and with nothing
 * sent. Tests that enter playback set `loggedIn` back to true by hand, because the CloseVideo
 * recorder clears it.
 */
#include "layouts/ui/CameraSelection.h"

#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/PlaybackPanel.h"
#include "tests/support/CalendarTime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Request = Messages::ImageControlRequest;

// A main window's worth of parts with every session request recording what it was asked to do.
struct Rig : LayoutContext
{
    // Declared first, so it is destroyed last; host and both panels are its children and are
    // deleted with it, after selection and display are gone.
    QWidget window;
    QWidget* host = new QWidget(&window);
    TTCPClient client;
    // Built on host and client, which are declared above it and so exist first.
    TClientDisplay display{host, client};
    CameraButtonPanel* cameras = new CameraButtonPanel(&window);
    // Set in the constructor's initializer list from the locale argument. It is declared before
    // `selection`, so it is built before `selection` takes the pointer.
    PlaybackPanel* playback;
    // The constructor's initializer list replaces this default initializer. Both pass the rig
    // itself as the LayoutContext.
    CameraSelection selection{*this, &display, cameras, playback};
    // Read back through isLoggedIn(). The CloseVideo recorder sets it to false, so after any
    // channel close the selection sees no session until a test sets it true again.
    bool loggedIn = true;
    // Names of the channel signals in the order they were emitted, so a test can compare the whole
    // sequence at once.
    QStringList calls;
    std::vector<Request> requests;
    QStringList infos;

    explicit Rig(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedKingdom))
        : playback(new PlaybackPanel(&window, locale)), selection(*this, &display, cameras, playback)
    {
        // Every image-control request is kept whole, so tests can compare masks, modes, speeds and
        // start times.
        QObject::connect(&selection, &CameraSelection::imageControlRequested, &selection,
                         [this](const Request& r) { requests.push_back(r); });
        // Helper for the signals that take no arguments: it connects one of them to a lambda that
        // appends the given name.
        const auto record = [this](auto signal, const QString& call) {
            QObject::connect(&selection, signal, &selection, [this, call] { calls << call; });
        };
        record(&CameraSelection::channelCloseRequested, QStringLiteral("ChannelClose"));
        QObject::connect(&selection, &CameraSelection::videoChannelCloseRequested, &selection, [this] {
            calls << QStringLiteral("CloseVideo");
            loggedIn = false;
        });
        // The argument says whether the reopened channel is for playback, so it becomes part of
        // the recorded name.
        QObject::connect(&selection, &CameraSelection::videoChannelOpenRequested, &selection, [this](bool playback) {
            calls << (playback ? QStringLiteral("OpenVideo playback") : QStringLiteral("OpenVideo live"));
        });
        record(&CameraSelection::tcpControlCloseRequested, QStringLiteral("CloseTcpControl"));
        record(&CameraSelection::tcpControlOpenRequested, QStringLiteral("OpenTcpControl"));
        record(&CameraSelection::freshConnectionCleared, QStringLiteral("ClearFresh"));
        // Warnings are stored as "caption: text", which is the form NoCamerasWarns matches.
        QObject::connect(
            &selection, &CameraSelection::warningRequested, &selection,
            [this](const QString& caption, const QString& text) { infos << caption + QStringLiteral(": ") + text; });
        QObject::connect(&selection, &CameraSelection::infoRequested, &selection,
                         [this](const QString& text) { infos << text; });
        // The window is shown so that isVisibleTo checks on panel widgets reflect what the
        // selection showed or hid.
        window.resize(1000, 700);
        window.show();
        // A fresh connection, then a reply announcing sixteen cameras with all sixteen mask bits
        // set. The requests this sends are cleared, so tests count only their own.
        selection.ResetForNewConnection();
        selection.ConnectReply(16, 0xFFFF, 0, 0, 42, true);
        requests.clear();
    }
    bool isLoggedIn() const override { return loggedIn; }
    bool isFullScreen() const override { return false; }
};

TEST(CameraSelectionTest, LivePlayLiveRoundTripReopensTheChannel)
{
    Rig rig;
    // From live, Play closes the channel, the video channel and the TCP control channel, then
    // reopens video for playback and the TCP control channel. It sends no picture request, because
    // the reopened session asks for its own.
    rig.playback->mmcmdPlay()->click();
    EXPECT_EQ(rig.calls, (QStringList{QStringLiteral("ChannelClose"), QStringLiteral("CloseVideo"),
                                      QStringLiteral("CloseTcpControl"), QStringLiteral("OpenVideo playback"),
                                      QStringLiteral("OpenTcpControl")}));
    EXPECT_TRUE(rig.requests.empty());
    EXPECT_TRUE(rig.playback->TrackBar1()->isVisibleTo(&rig.window));
    EXPECT_FALSE(rig.cameras->pnlResolution()->isVisibleTo(&rig.window));
    EXPECT_TRUE(rig.playback->mmcmdPlay()->isChecked());

    // The reopened session's connect reply starts ten minutes before the unit's time.
    rig.loggedIn = true;
    // The start taken is 600 seconds before the unit's time with flag 0x80 dropped:
    // {1'000'000'000, 0x80} becomes {999'999'400, 0}. It is sent for camera mask 0x1 with play
    // mode 0 and the play speed 5.
    rig.selection.play().TakeRecordedSessionStart({1'000'000'000, 0x80}, false);
    const Request start = rig.selection.play().SessionPlayRequest(rig.selection.layout().CurrentMask());
    EXPECT_EQ(start, Messages::RecordedImageControl(0x1, 0, 5, {1'000'000'000 - 600, 0}));

    rig.calls.clear();
    // Going back to live adds ClearFresh between the closes and the reopen. The live picture
    // request returns to camera 1 at resolution 2.
    rig.playback->mmcmdLive()->click();
    EXPECT_EQ(rig.calls, (QStringList{QStringLiteral("ChannelClose"), QStringLiteral("CloseVideo"),
                                      QStringLiteral("CloseTcpControl"), QStringLiteral("ClearFresh"),
                                      QStringLiteral("OpenVideo live"), QStringLiteral("OpenTcpControl")}));
    EXPECT_FALSE(rig.selection.play().Playback());
    EXPECT_TRUE(rig.cameras->pnlResolution()->isVisibleTo(&rig.window));
    EXPECT_FALSE(rig.playback->TrackBar1()->isVisibleTo(&rig.window));
    EXPECT_EQ(rig.selection.layout().PictureRequest(rig.selection.play()), Messages::LiveImageControl(0x1, 2));
}

TEST(CameraSelectionTest, RewindDoubleClickStepsTheSpeedOnce)
{
    Rig rig;
    rig.playback->mmcmdPlay()->click();
    rig.loggedIn = true;
    rig.requests.clear();
    // Entering playback left the slider at 6, so this first rewind goes out at -6.
    rig.playback->mmcmdRewind()->click();
    // Slider 7 reads x4: the pace label doubles with each position, starting at x2 for 6.
    QTest::mouseDClick(rig.playback->mmcmdRewind(), Qt::LeftButton);
    // The first click rewinds at the slider's speed; the double click moves the slider one step (its handler
    // re-sends the rewind at the new speed) and then asks for that speed itself.
    ASSERT_EQ(rig.requests.size(), 3u);
    EXPECT_EQ(rig.requests[0].speed, -6);
    EXPECT_EQ(rig.requests[1].speed, -7);
    EXPECT_EQ(rig.requests[2].speed, -7);
    EXPECT_EQ(rig.playback->TrackBar1()->value(), 7);
    EXPECT_EQ(rig.playback->lblPace()->text(), QStringLiteral("x4"));

    // The operator moves the slider while rewinding: the request follows.
    rig.playback->TrackBar1()->setValue(9);
    ASSERT_EQ(rig.requests.size(), 4u);
    EXPECT_EQ(rig.requests[3].speed, -9);
    EXPECT_EQ(rig.playback->lblPace()->text(), QStringLiteral("x16"));
}

// The program moving the slider runs the slider's handler as the operator's move does, at the point of the
// command where the slider moves: with the play mode of that moment.
TEST(CameraSelectionTest, ProgramSliderMovesRunTheSliderHandler)
{
    using Button = TClientDisplay::ToolbarButton;
    struct Case
    {
        const char* name;
        bool rewinding; // else fast forwarding, in both cases with the slider at 9
        std::function<void(Rig&)> command;
        std::vector<std::pair<quint32, qint32>> requests; // play mode and wire speed, in the order sent
        int slider;
    };
    const Case cases[] = {
        // Play while rewinding: the slider goes back to 6 first, re-sending the rewind at its new speed.
        {"PlayWhileRewinding",
         true,
         [](Rig& r) { r.playback->mmcmdPlay()->click(); },
         {{PlayState::Rewind, -6}, {PlayState::Play, 5}},
         6},
        // The display toolbar's speed steps: the mode is set first, so the slider's handler asks for the
        // new speed once and the command once more.
        {"ToolbarForwardStep",
         false,
         [](Rig& r) { r.display.toolbarAction(Button::Forward)->trigger(); },
         {{PlayState::FastForward, 10}, {PlayState::FastForward, 10}},
         10},
        {"ToolbarRewindStepWhileForwarding",
         false,
         [](Rig& r) { r.display.toolbarAction(Button::Rewind)->trigger(); },
         {{PlayState::Rewind, -10}, {PlayState::Rewind, -10}},
         10},
    };
    // Each case builds a new rig, enters playback, starts rewinding or fast forwarding and moves
    // the slider to 9. The requests from that setup are cleared, so only the command's own
    // requests are compared.
    for (const Case& c : cases) {
        Rig rig;
        rig.playback->mmcmdPlay()->click();
        rig.loggedIn = true;
        (c.rewinding ? rig.playback->mmcmdRewind() : rig.playback->mmcmdForward())->click();
        rig.playback->TrackBar1()->setValue(9);
        rig.requests.clear();

        // Capture starts here, so the log counts cover only the command.
        LogCapture log;
        c.command(rig);
        std::vector<std::pair<quint32, qint32>> sent;
        // Only play mode and wire speed are compared. In rewind the wire speed is the slider
        // position negated.
        for (const Request& r : rig.requests)
            sent.emplace_back(r.resolutionOrPlayMode, r.speed);
        EXPECT_EQ(sent, c.requests) << c.name;
        EXPECT_EQ(rig.playback->TrackBar1()->value(), c.slider) << c.name;
        // The label must be the one PlayState::PaceLabel gives for the final slider position.
        EXPECT_EQ(rig.playback->lblPace()->text(), PlayState::PaceLabel(c.slider)) << c.name;
        // The handler's own lines, once each and in this order.
        const QString pace = QStringLiteral("Pace = %1").arg(c.slider);
        EXPECT_EQ(log.count(QStringLiteral("TrackBar1Change()")), 1) << c.name;
        EXPECT_EQ(log.count(pace), 1) << c.name;
        EXPECT_LT(log.indexOf(QStringLiteral("TrackBar1Change()")), log.indexOf(pace)) << c.name;
    }
}

// The go-to texts of a command line or connection file reach the panel's fields.
TEST(CameraSelectionTest, GotoControlsShowTheGivenTimeAndDate)
{
    // US locale, so the day-first text "15/03/04" is rewritten month first as "03/15/04", and the
    // dotted time is shown with ':'.
    Rig rig(QLocale(QLocale::English, QLocale::UnitedStates));
    LogCapture log;
    rig.playback->SetGotoControls(QStringLiteral("10.20.30"), QStringLiteral("15/03/04"));
    EXPECT_EQ(rig.playback->mskGotoTime()->text(), QStringLiteral("10:20:30"));
    EXPECT_EQ(rig.playback->mskGotoDate()->text(), QStringLiteral("03/15/04"));
    EXPECT_EQ(log.count(QStringLiteral("SetGotoControls(Using strings)")), 1);
}

TEST(CameraSelectionTest, CameraButtonFillsTheSelectedTile)
{
    Rig rig;
    // Quad asks for cameras 1 to 4, mask 0xF, at resolution 2.
    rig.cameras->mmcmdQuad()->click();
    EXPECT_EQ(rig.display.displayMode(), TClientDisplay::Quad);
    ASSERT_FALSE(rig.requests.empty());
    EXPECT_EQ(rig.requests.back(), Messages::LiveImageControl(0xF, 2));

    rig.requests.clear();
    // Clicking tile 2 selects it. The selection shows as a red title bar on that tile only.
    Q_EMIT rig.display.tileClicked(2);
    EXPECT_EQ(rig.display.titleBarColour(2), QColor(255, 0, 0));
    EXPECT_NE(rig.display.titleBarColour(1), QColor(255, 0, 0));
    // Camera 9 takes tile 2's place in one request: 0xF loses bit 0x2 and gains bit 0x100, giving
    // 0x10D.
    rig.cameras->cameraButton(9)->click();
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests.back(), Messages::LiveImageControl(0x10D, 2));
    EXPECT_EQ(rig.display.tileCameras().camera(TClientDisplay::Quad, 2), 9);
    EXPECT_EQ(rig.cameras->PressedCamera(), 9);

    // Double-click on the tile: that camera in Full, and back.
    Q_EMIT rig.display.tileDoubleClicked(2);
    EXPECT_EQ(rig.display.displayMode(), TClientDisplay::Full);
    EXPECT_EQ(rig.requests.back(), Messages::LiveImageControl(0x100, 2));
    EXPECT_TRUE(rig.cameras->mmcmdFull()->isChecked());
    Q_EMIT rig.display.tileDoubleClicked(1);
    EXPECT_EQ(rig.display.displayMode(), TClientDisplay::Quad);
    EXPECT_TRUE(rig.cameras->mmcmdQuad()->isChecked());
}

TEST(CameraSelectionTest, ResolutionSendsOneLiveRequest)
{
    Rig rig;
    rig.cameras->mmcmdQuad()->click();
    rig.requests.clear();
    // Changing resolution sends exactly one live request, with the same mask 0xF and resolution 1
    // for Med.
    rig.cameras->resolutionButton(CameraLayout::Med)->click();
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests[0], Messages::LiveImageControl(0xF, 1));
}

TEST(CameraSelectionTest, GotoSendsTheTypedTimeThenTheCameraAgain)
{
    Rig rig;
    rig.playback->mmcmdPlay()->click();
    rig.loggedIn = true;
    rig.requests.clear();

    // The rig is UK, so the date reads day first. The 31st of February 2004 rolls over to the 2nd
    // of March, because that February has 29 days.
    rig.playback->mskGotoTime()->setText(QStringLiteral("10:20:30"));
    rig.playback->mskGotoDate()->setText(QStringLiteral("31/02/04"));
    // Goto sends two requests: the first starts at the typed time with flag 0x80, the second
    // repeats the request without a start time.
    rig.playback->mmcmdGoto()->click();
    ASSERT_EQ(rig.requests.size(), 2u);
    const UnitClock::UnitTime expected{UnitClock::TmToTimeT(CalendarTime(2004, 3, 2, 10, 20, 30)), 0x80};
    EXPECT_EQ(rig.requests[0], Messages::RecordedImageControl(0x1, 0, 5, expected));
    EXPECT_EQ(rig.requests[1], Messages::RecordedImageControl(0x1, 0, 5));

    rig.requests.clear();
    // Month 13 is rejected: nothing is sent and one info message is shown.
    rig.playback->mskGotoDate()->setText(QStringLiteral("15/13/04"));
    rig.playback->mmcmdGoto()->click();
    EXPECT_TRUE(rig.requests.empty());
    EXPECT_EQ(rig.infos, QStringList{QStringLiteral("Specified time / date is invalid")});

    // An incomplete time sends nothing and adds no message, so `infos` stays at one entry.
    rig.playback->mskGotoTime()->setText(QStringLiteral("10:2"));
    rig.playback->mmcmdGoto()->click();
    EXPECT_TRUE(rig.requests.empty());
    EXPECT_EQ(rig.infos.size(), 1);
}

TEST(CameraSelectionTest, LostCameraMovesTheSelection)
{
    Rig rig;
    ASSERT_EQ(rig.cameras->PressedCamera(), 1);
    // Mask 0xA holds only cameras 2 and 4. Camera 1's button is disabled, and the pressed camera
    // moves to 2, whose live request uses mask 0x2.
    rig.selection.SystemStatus(16, 0xA, 0, 0);
    EXPECT_EQ(rig.cameras->PressedCamera(), 2);
    EXPECT_FALSE(rig.cameras->cameraButton(1)->isEnabled());
    EXPECT_TRUE(rig.cameras->cameraButton(4)->isEnabled());
    ASSERT_FALSE(rig.requests.empty());
    EXPECT_EQ(rig.requests.back(), Messages::LiveImageControl(0x2, 2));
}

TEST(CameraSelectionTest, NoCamerasWarns)
{
    Rig rig;
    // A camera mask of 0 triggers the warning; the rig joins its caption and text as "caption:
    // text".
    rig.selection.ConnectReply(4, 0, 0, 0, 1, true);
    EXPECT_EQ(rig.infos, QStringList{QStringLiteral("Warning: This unit has no cameras attached")});
}

TEST(CameraSelectionTest, ToolbarPauseFromLiveSendsItsRequestAfterTheReopen)
{
    Rig rig;
    // Pausing from the toolbar while live asks for the playback channel at once but holds back the
    // pause request. WaitFor polls until that request arrives as mode 3 at speed 1, and by then
    // the frame-review button is visible.
    rig.display.OnToolbarPause(nullptr);
    EXPECT_TRUE(rig.calls.contains(QStringLiteral("OpenVideo playback")));
    EXPECT_TRUE(rig.requests.empty());
    ASSERT_TRUE(WaitFor([&] { return !rig.requests.empty(); }));
    EXPECT_EQ(rig.requests[0], Messages::RecordedImageControl(0x1, 3, 1));
    EXPECT_TRUE(rig.playback->mmcmdFrameReview()->isVisibleTo(&rig.window));
}

// Without panels and with nobody listening, a click still asks for the channel once and fails nowhere.
TEST(CameraSelectionTest, WorksWithoutPanelsOrListeners)
{
    // This context reports no session, so PlayClick sends no channel close and only asks for the
    // channel.
    struct LoggedOut : LayoutContext
    {
        bool isLoggedIn() const override { return false; }
        bool isFullScreen() const override { return false; }
    } context;
    QWidget host;
    TTCPClient client;
    TClientDisplay display(&host, client);
    // Both panels are passed as null, and nothing is connected to the selection except the spy.
    CameraSelection selection(context, &display, nullptr, nullptr);
    QSignalSpy opened(&selection, &CameraSelection::videoChannelOpenRequested);
    selection.PlayClick(false);
    ASSERT_EQ(opened.count(), 1);
    // The single argument is true: the channel is asked for in playback.
    EXPECT_TRUE(opened.at(0).at(0).toBool());
}

} // namespace

namespace {

TEST(CameraSelectionTest, LayoutMenuFollowsTheCameraCountAndSwitchesLayout)
{
    Rig rig;
    // Six cameras (mask 0x3F) limit the layout menu to Quad, Five Plus One and Six. With Ctrl
    // held, all seven items show.
    rig.selection.ConnectReply(6, 0x3F, 0, 0, 42, true);
    QMenu* menu = rig.cameras->popupDisplayMode();
    // A right press on the multi-view button opens the layout menu.
    QTest::mousePress(rig.cameras->mmcmdQuad(), Qt::RightButton);
    QStringList shown;
    for (QAction* item : menu->actions())
        if (item->isVisible())
            shown << item->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Quad"), QStringLiteral("Five Plus One"), QStringLiteral("Six")}));
    menu->hide();

    QTest::mousePress(rig.cameras->mmcmdQuad(), Qt::RightButton, Qt::ControlModifier);
    int visible = 0;
    for (QAction* item : menu->actions())
        visible += item->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 7);
    menu->hide();

    // The third item is Six. Choosing it switches the display, records Six as the last multi
    // layout and keeps the multi-view button checked.
    menu->actions()[2]->trigger(); // Six
    EXPECT_EQ(rig.display.displayMode(), TClientDisplay::Six);
    EXPECT_EQ(rig.selection.layout().LastMultiMode(), CameraLayout::Six);
    EXPECT_TRUE(rig.cameras->mmcmdQuad()->isChecked());
}

} // namespace

namespace {

TEST(CameraSelectionTest, LayoutChosenWithoutSessionTakesEffectOnTheNextOne)
{
    Rig rig;
    // With no session, the chosen Nine layout is stored, but the display stays Full and nothing is
    // sent.
    rig.loggedIn = false;
    rig.selection.ResetForNewConnection();
    rig.selection.LayoutMenuItemClick(CameraLayout::Nine);
    EXPECT_EQ(rig.display.displayMode(), TClientDisplay::Full);
    EXPECT_TRUE(rig.requests.empty());

    rig.loggedIn = true;
    // The next connect reply, with nine cameras, applies the stored layout and asks for all nine
    // (mask 0x1FF) at resolution 2.
    rig.selection.ConnectReply(9, 0x1FF, 0, 0, 3, true);
    EXPECT_EQ(rig.display.displayMode(), TClientDisplay::Nine);
    EXPECT_TRUE(rig.cameras->mmcmdQuad()->isChecked());
    EXPECT_EQ(rig.selection.layout().PictureRequest(rig.selection.play()), Messages::LiveImageControl(0x1FF, 2));
}

} // namespace
