// The telemetry rules without widgets or a unit: what each control and key sends, the preset keypad, the
// held keys, showing the panel and the status word.
#include "telemetry/TelemetryControl.h"

#include "protocol/StatusMessages.h"
#include "tests/support/LogCapture.h"
#include "tests/telemetry/TelemetryRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

namespace {

using C = TelemetryControl;
using Sent = std::vector<C::Command>;

using Rig = TelemetryRig;

} // namespace

// Each case presses, releases, then clicks the control. Cases with two expected commands send on
// press and release and ignore the click. Wipe, Lamp, AutoPan and Patrol expect only one command,
// so they send on click and nothing on press or release. Every command must be addressed to camera
// 2.
TEST(TelemetryControl, EachControlSendsItsPressAndReleaseCommands)
{
    struct Case
    {
        C::Control control;
        bool ctrl;
        Sent expected; // press (or click), then release
    };
    // Opposite directions share their release parameter in this table: Up and Down release with 2,
    // Left and Right with 1, the diagonals with 3. With Ctrl, the zoom controls send a different
    // press parameter but the same release.
    const Case cases[] = {
        {C::Up, false, {{4, 0x0400}, {4, 2}}},
        {C::UpRight, false, {{4, 0x0600}, {4, 3}}},
        {C::Right, false, {{4, 0x0200}, {4, 1}}},
        {C::DownRight, false, {{4, 0x0A00}, {4, 3}}},
        {C::Down, false, {{4, 0x0800}, {4, 2}}},
        {C::DownLeft, false, {{4, 0x0900}, {4, 3}}},
        {C::Left, false, {{4, 0x0100}, {4, 1}}},
        {C::UpLeft, false, {{4, 0x0500}, {4, 3}}},
        {C::ZoomIn, false, {{4, 0x4000}, {4, 12}}},
        {C::ZoomIn, true, {{4, 0x0040}, {4, 12}}},
        {C::ZoomOut, false, {{4, 0x8000}, {4, 12}}},
        {C::ZoomOut, true, {{4, 0x0080}, {4, 12}}},
        {C::FocusNear, false, {{4, 0x1000}, {4, 4}}},
        {C::FocusFar, false, {{4, 0x2000}, {4, 4}}},
        {C::Wash, false, {{7, 1}, {7, 0}}},
        {C::Wipe, false, {{8, 2}}},
        {C::Lamp, false, {{9, 2}}},
        {C::AutoPan, false, {{5, 2}}},
        {C::Patrol, false, {{6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(C::ControlName(c.control).toStdString() + (c.ctrl ? " with Ctrl" : ""));
        Rig rig;
        // Pressing and releasing sends the pair; a click sends only for the controls that click.
        rig.control.ControlPressed(c.control, c.ctrl);
        rig.control.ControlReleased(c.control);
        rig.control.ControlClicked(c.control);
        EXPECT_EQ(rig.sent(), c.expected);
        EXPECT_EQ(rig.cameras(), std::vector<quint32>(c.expected.size(), 2u));
    }
}

// The press on camera 7 must be logged with the command number, the parameter as eight hex digits
// (0x0500 gives 00000500) and the second parameter as FFFFFFFF.
TEST(TelemetryControl, ACommandIsLoggedAsTheUnitWillSeeIt)
{
    LogCapture log;
    Rig rig;
    rig.view.camera = 7;
    rig.control.ControlPressed(C::UpLeft, false);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "SendUDPTelemetryCommand called for camera 7 Command = 4 Parameter = 00000500 Parameter2 = FFFFFFFF")));
}

// Typing 1, 2, 3 and 4 keeps the last three digits, giving "234". Each digit emits
// presetNumberChanged, so there are 4 signals, the last one carrying "234".
TEST(TelemetryControl, TheKeypadKeepsTheLastThreeDigits)
{
    Rig rig;
    QSignalSpy shown(&rig.control, &C::presetNumberChanged);
    for (int digit : {1, 2, 3, 4})
        rig.control.DigitClick(digit);
    EXPECT_EQ(rig.control.presetNumber(), QStringLiteral("234"));
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.last().at(0).toString(), QStringLiteral("234"));
    // AppendDigit is checked on its own: appending 0 to "99" gives "990", and appending 5 to an
    // empty number gives "5".
    EXPECT_EQ(C::AppendDigit(QStringLiteral("99"), 0), QStringLiteral("990"));
    EXPECT_EQ(C::AppendDigit(QString(), 5), QStringLiteral("5"));
}

// The left button sends the preset and clears the field. The right button opens the menu and keeps
// the number only for a user with the Admin right; without that right it acts like the left
// button. An empty number does nothing with either button.
TEST(TelemetryControl, GoSendsThePresetOrOpensTheMenuForAnAdministrator)
{
    struct Case
    {
        const char* what;
        QString number;
        bool rightButton;
        bool admin;
        C::GoOutcome outcome;
        Sent sent;
        QString left; // the number afterwards
    };
    const Case cases[] = {
        {"empty", QString(), false, true, C::GoOutcome::Nothing, {}, QString()},
        {"empty, right button", QString(), true, true, C::GoOutcome::Nothing, {}, QString()},
        {"left button", QStringLiteral("12"), false, true, C::GoOutcome::Sent, {{1, 12}}, QString()},
        {"right button, administrator",
         QStringLiteral("12"),
         true,
         true,
         C::GoOutcome::OpenMenu,
         {},
         QStringLiteral("12")},
        {"right button without the Admin right",
         QStringLiteral("12"),
         true,
         false,
         C::GoOutcome::Sent,
         {{1, 12}},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // The Admin right is set before the number is typed and Go is pressed, so every case
        // starts from the same fresh rig.
        rig.setRight(SessionState::Admin, c.admin);
        rig.control.SetTypedPresetNumber(c.number);
        EXPECT_EQ(rig.control.GotoPresetMouseDown(c.rightButton), c.outcome);
        EXPECT_EQ(rig.sent(), c.sent);
        EXPECT_EQ(rig.control.presetNumber(), c.left);
    }
}

// Save sends command 2 and clear sends command 3, each with the typed number, and each empties the
// field.
TEST(TelemetryControl, TheMenuSavesAndClearsAndATypedNumberMustBeWhole)
{
    Rig rig;
    rig.control.SetTypedPresetNumber(QStringLiteral("42"));
    rig.control.SavePreset();
    rig.control.SetTypedPresetNumber(QStringLiteral("7"));
    rig.control.ClearPreset();
    EXPECT_EQ(rig.sent(), (Sent{{2, 42}, {3, 7}}));
    EXPECT_TRUE(rig.control.presetNumber().isEmpty());

    QSignalSpy failed(&rig.control, &C::conversionFailed);
    rig.control.SetTypedPresetNumber(QStringLiteral("a1"));
    // Text that is not a number still reports Sent, but no command goes out; the sent list keeps
    // the two earlier commands.
    EXPECT_EQ(rig.control.GotoPresetMouseDown(false), C::GoOutcome::Sent);
    EXPECT_EQ(rig.sent().size(), 2u) << "nothing sent";
    ASSERT_EQ(failed.size(), 1);
    // The conversion error quotes the text as typed.
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("'a1' is not a valid integer value"));
    EXPECT_EQ(rig.control.presetNumber(), QStringLiteral("a1")) << "the field keeps its text";
    // Typed, the field takes two characters.
    rig.control.SetTypedPresetNumber(QStringLiteral("123"));
    // A typed number keeps only its first two characters, unlike the keypad, which keeps the last
    // three digits.
    EXPECT_EQ(rig.control.presetNumber(), QStringLiteral("12"));
}

// A held key auto-repeats, but only the first KeyDown sends; KeyUp sends the stop, and no key is
// counted as held afterwards.
TEST(TelemetryControl, AHeldKeySendsOnceAndItsStopOnRelease)
{
    struct Case
    {
        int key;
        Sent sent;
    };
    // Some keys match a control in the table above: Left, Right, Up and Down send the same press
    // and release as the arrow controls. PageUp and PageDown send the focus press parameters, Home
    // and End the Ctrl-zoom ones, and Insert and Delete the plain zoom ones, each with its own
    // release parameter.
    const Case cases[] = {
        {Qt::Key_PageUp, {{4, 0x1000}, {4, 4}}}, {Qt::Key_PageDown, {{4, 0x2000}, {4, 4}}},
        {Qt::Key_End, {{4, 0x0080}, {4, 4}}},    {Qt::Key_Home, {{4, 0x0040}, {4, 4}}},
        {Qt::Key_Left, {{4, 0x0100}, {4, 1}}},   {Qt::Key_Up, {{4, 0x0400}, {4, 2}}},
        {Qt::Key_Right, {{4, 0x0200}, {4, 1}}},  {Qt::Key_Down, {{4, 0x0800}, {4, 2}}},
        {Qt::Key_Insert, {{4, 0x4000}, {4, 8}}}, {Qt::Key_Delete, {{4, 0x8000}, {4, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Rig rig;
        // The key repeats while held.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(rig.control.KeyDown(c.key, false));
        EXPECT_TRUE(rig.control.KeyUp(c.key));
        EXPECT_EQ(rig.sent(), c.sent);
        EXPECT_EQ(rig.control.heldKeys(), 0u);
    }
    LogCapture log;
    Rig rig;
    // Key down and key up are each logged once, in that order, with the same key number.
    rig.control.KeyDown(Qt::Key_Left, false);
    rig.control.KeyUp(Qt::Key_Left);
    EXPECT_TRUE(log.inOrder({QStringLiteral("Key Down : 37"), QStringLiteral("Key Up : 37")}));
}

// Each case breaks a single condition: full screen, live pictures, a camera marked as steerable,
// or the Telem right. For each one, no key is taken, nothing is sent and the preset field stays
// empty.
TEST(TelemetryControl, KeysAreLeftAloneOutsideTheFullScreenLiveViewOfASteerableCamera)
{
    struct Case
    {
        const char* what;
        bool fullScreen;
        bool live;
        quint32 mask;
        bool right;
    };
    const Case cases[] = {
        {"windowed", false, true, 0x2, true},
        {"recorded pictures", true, false, 0x2, true},
        {"camera without telemetry", true, true, 0x1, true},
        {"user without the right", true, true, 0x2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.view.full = c.fullScreen;
        rig.view.isLive = c.live;
        // In this table, mask 0x2 marks a steerable camera and 0x1 a camera without telemetry.
        rig.view.mask = c.mask;
        rig.setRight(SessionState::Telem, c.right);
        for (int key : {int(Qt::Key_Left), int(Qt::Key_Insert), int(Qt::Key_5), int(Qt::Key_Enter)}) {
            EXPECT_FALSE(rig.control.TakesKey(key, true));
            EXPECT_FALSE(rig.control.KeyDown(key, true));
            // KeyUp must return false only in the windowed case; in the other cases its return
            // value is not checked.
            EXPECT_FALSE(rig.control.KeyUp(key) && !c.fullScreen);
        }
        EXPECT_TRUE(rig.sent().empty());
        EXPECT_TRUE(rig.control.presetNumber().isEmpty());
    }
}

// Leaving full screen while two keys are held: the first release sends a single stop, command 4
// with parameter 16, and clears every held key, so the second release sends nothing.
TEST(TelemetryControl, KeysReleasedAfterLeavingFullScreenStopEverythingOnce)
{
    Rig rig;
    rig.control.KeyDown(Qt::Key_Left, false);
    rig.control.KeyDown(Qt::Key_Up, false);
    rig.view.full = false;
    // Both releases return false because the view is no longer full screen, yet the first one
    // still sends the stop.
    EXPECT_FALSE(rig.control.KeyUp(Qt::Key_Left));
    EXPECT_FALSE(rig.control.KeyUp(Qt::Key_Up));
    EXPECT_EQ(rig.sent(), (Sent{{4, 0x0100}, {4, 0x0400}, {4, 16}}));
    EXPECT_EQ(rig.control.heldKeys(), 0u);
}

// Losing the keyboard stops all held keys with one command, and only while something is held;
// calling it again, or a late KeyUp, sends nothing more.
TEST(TelemetryControl, KeysHeldWhenTheWindowLosesTheKeyboardStopEverythingOnce)
{
    Rig rig;
    rig.control.ReleaseHeldKeys();
    EXPECT_TRUE(rig.sent().empty()) << "nothing held, nothing to stop";
    rig.control.KeyDown(Qt::Key_Insert, false);
    rig.control.ReleaseHeldKeys();
    rig.control.ReleaseHeldKeys();
    EXPECT_EQ(rig.sent(), (Sent{{4, 0x4000}, {4, 16}}));
    // Its release, if it comes after all, finds nothing held.
    rig.control.KeyUp(Qt::Key_Insert);
    EXPECT_EQ(rig.sent().size(), 2u);
}

// Keypad keys (second argument true) edit the preset number. Period clears it, Backspace removes
// the last digit, and Enter sends command 1 with the number and then clears it. Tracing the signal
// count: 4 digits, the clear, the 9, the Backspace, the 5 and the clear after sending give 9
// changes. Enter with an empty field emits nothing.
TEST(TelemetryControl, TheNumericKeypadEditsAndSendsThePreset)
{
    Rig rig;
    QSignalSpy shown(&rig.control, &C::presetNumberChanged);
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
        EXPECT_TRUE(rig.control.KeyDown(key, true));
    EXPECT_EQ(rig.control.presetNumber(), QStringLiteral("234"));
    EXPECT_TRUE(rig.control.KeyDown(Qt::Key_Period, true));
    EXPECT_TRUE(rig.control.presetNumber().isEmpty());
    rig.control.KeyDown(Qt::Key_9, true);
    // Backspace is taken even from the main keyboard (false); it removes the 9 and leaves the
    // field empty.
    EXPECT_TRUE(rig.control.KeyDown(Qt::Key_Backspace, false));
    EXPECT_TRUE(rig.control.presetNumber().isEmpty());
    EXPECT_TRUE(rig.control.KeyDown(Qt::Key_Enter, true));
    EXPECT_TRUE(rig.sent().empty()) << "Enter with no number sends nothing";
    rig.control.KeyDown(Qt::Key_5, true);
    EXPECT_TRUE(rig.control.KeyDown(Qt::Key_Enter, true));
    EXPECT_EQ(rig.sent(), (Sent{{1, 5}}));
    EXPECT_TRUE(rig.control.presetNumber().isEmpty());
    EXPECT_EQ(shown.size(), 9);
    // The digits of the main keyboard belong to the camera buttons.
    EXPECT_FALSE(rig.control.KeyDown(Qt::Key_5, false));
}

// The panel shows only when it is asked to and the user has the Telem right; only a shown panel
// asks once for the status. The second argument of panelShown always follows the Admin right,
// whether or not the panel shows.
TEST(TelemetryControl, ThePanelShowsOnlyWithTheRightAndAsksForTheStatus)
{
    struct Case
    {
        bool show;
        bool right;
        bool admin;
        bool shown;
        int requests;
    };
    const Case cases[] = {
        {true, true, false, true, 1},
        {true, true, true, true, 1},
        {true, false, true, false, 0},
        {false, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << c.right << c.admin);
        Rig rig;
        rig.setRight(SessionState::Telem, c.right);
        rig.setRight(SessionState::Admin, c.admin);
        QSignalSpy panel(&rig.control, qOverload<bool, bool>(&C::panelShown));
        rig.control.DisplayTelemetryControls(c.show);
        ASSERT_EQ(panel.size(), 1);
        EXPECT_EQ(panel.at(0).at(0).toBool(), c.shown);
        EXPECT_EQ(panel.at(0).at(1).toBool(), c.admin) << "the Go hint";
        EXPECT_EQ(rig.control.isPanelShown(), c.shown);
        EXPECT_EQ(rig.session.telemetryStatusRequests, c.requests);
    }
}

// Camera 3 reads status word index 2, so the selected camera n reads word n - 1. Here that word is
// 0x21; the word at index 0 is ignored.
TEST(TelemetryControl, TheStatusOfTheSelectedCameraSetsTheToggles)
{
    LogCapture log;
    Rig rig;
    rig.view.camera = 3;
    QSignalSpy state(&rig.control, &C::stateChanged);
    Messages::TelemetryStatus status;
    status.cameraStatus[2] = 0x21;
    status.cameraStatus[0] = 0x04;
    const QByteArray message = Messages::BuildTelemetryStatus(9, status);
    ASSERT_EQ(message.size(), Messages::TelemetryStatusSize);
    // The handler emits stateChanged once with the word and logs it as eight hex digits.
    rig.control.MyTelemetryHandler(1, Wire::MessageView(message, Wire::ByteOrder::Wire));
    ASSERT_EQ(state.size(), 1);
    EXPECT_EQ(state.at(0).at(0).toUInt(), 0x21u);
    EXPECT_TRUE(log.contains(QStringLiteral("TCP : Telem message received for camera 3 : 00000021")));

    // A message too short for the selected camera's word is dropped.
    rig.view.camera = 16;
    // The message is cut to 60 bytes, which is too short for camera 16's word, so the handler
    // emits no second signal.
    rig.control.MyTelemetryHandler(2, Wire::MessageView(message.left(60), Wire::ByteOrder::Wire));
    EXPECT_EQ(state.size(), 1);
}

// Re-accepting the control channel asks for the status only while the panel is shown. Showing the
// panel asks once by itself, so the second acceptance raises the count from 1 to 2.
TEST(TelemetryControl, AnAcceptedControlChannelAsksAgainForTheStatusOfAShownPanel)
{
    Rig rig;
    rig.control.ControlChannelAccepted();
    EXPECT_EQ(rig.session.telemetryStatusRequests, 0) << "no panel, no question";
    rig.control.DisplayTelemetryControls(true);
    ASSERT_EQ(rig.session.telemetryStatusRequests, 1);
    rig.control.ControlChannelAccepted();
    EXPECT_EQ(rig.session.telemetryStatusRequests, 2);
}
