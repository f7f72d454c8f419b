// The telemetry panel as the operator uses it: held buttons that release even outside themselves, icons
// and tooltips, the keypad behind the preset image, the preset menu, and toggles that follow the status.
#include "telemetry/ui/TelemetryPanel.h"

#include "protocol/StatusMessages.h"
#include "telemetry/TelemetryControl.h"
#include "telemetry/ui/TelemetryPlacement.h"
#include "tests/telemetry/TelemetryRig.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

using C = TelemetryControl;
using Sent = std::vector<C::Command>;

// Camera 1, steerable, with the panel shown.
struct Rig : TelemetryRig
{
    // The TelemetryRig base is built first, so control already exists when the panel takes it, and
    // whatever the panel sends lands in the rig's session, where sent() reads it back.
    TelemetryPanel panel{control};

    Rig()
    {
        view.camera = 1;
        view.mask = 0x1;
        view.full = false;
        panel.resize(260, 520);
        control.DisplayTelemetryControls(true);
        // A first status, even 0 with every toggle off, is what enables the controls (see
        // ControlsWaitForTheFirstStatus); without it each press below would land on a disabled
        // button.
        control.UpdateTelemetryState(0);
    }
};

} // namespace

// Checks, for each control in the table, the object name of its button and that it has a non-empty
// tooltip; only the direction buttons must also show an icon.
TEST(TelemetryPanel, ButtonsCarryTheirNamesIconsAndTooltips)
{
    Rig rig;
    EXPECT_EQ(rig.panel.objectName(), QStringLiteral("pnlTelemetry"));
    const std::pair<C::Control, const char*> names[] = {
        {C::Up, "mmcmdTelemN"},         {C::UpRight, "mmcmdTelemNE"},     {C::Right, "mmcmdTelemE"},
        {C::DownRight, "mmcmdTelemSE"}, {C::Down, "mmcmdTelemS"},         {C::DownLeft, "mmcmdTelemSW"},
        {C::Left, "mmcmdTelemW"},       {C::UpLeft, "mmcmdTelemNW"},      {C::ZoomIn, "mmcmdZoomIn"},
        {C::ZoomOut, "mmcmdZoomOut"},   {C::FocusNear, "mmcmdFocusNear"}, {C::FocusFar, "mmcmdFocusFar"},
        {C::Wash, "mmcmdWash"},         {C::Wipe, "mmcmdWipe"},           {C::Lamp, "mmcmdLamp"},
        {C::AutoPan, "mmcmdAutoPan"},   {C::Patrol, "mmcmdPatrol"},
    };
    for (const auto& [control, name] : names) {
        SCOPED_TRACE(name);
        QAbstractButton* b = rig.panel.button(control);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QString::fromLatin1(name));
        EXPECT_FALSE(b->toolTip().isEmpty());
        // Treats as directions the controls that C::Control orders at or before UpLeft.
        if (control <= C::UpLeft) {
            EXPECT_FALSE(b->icon().isNull()) << "a direction button shows its arrow";
        }
    }
    // Three samples check that tooltips name a keyboard key.
    EXPECT_TRUE(rig.panel.button(C::Left)->toolTip().contains(QStringLiteral("Left arrow")));
    EXPECT_TRUE(rig.panel.button(C::ZoomIn)->toolTip().contains(QStringLiteral("Insert")));
    EXPECT_TRUE(rig.panel.button(C::FocusNear)->toolTip().contains(QStringLiteral("Page Up")));
}

TEST(TelemetryPanel, AHeldButtonStopsOnReleaseEvenOutsideItself)
{
    Rig rig;
    QAbstractButton* right = rig.panel.button(C::Right);
    QTest::mousePress(right, Qt::LeftButton);
    // The press alone sends the movement, without waiting for a release.
    EXPECT_EQ(rig.sent(), (Sent{{4, 0x0200}}));
    // Leaving the button keeps the camera moving.
    QTest::mouseMove(right, QPoint(right->width() + 40, right->height() + 40));
    EXPECT_EQ(rig.sent().size(), 1u);
    EXPECT_TRUE(right->isDown());
    // The release arrives at a point outside the button; the stop must still be sent and the
    // button lifted.
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(right->width() + 40, right->height() + 40));
    EXPECT_EQ(rig.sent(), (Sent{{4, 0x0200}, {4, 1}}));
    EXPECT_FALSE(right->isDown());

    // Emptying the session's record makes the next expectation count only the commands that
    // follow.
    rig.session.telemetryCommands.clear();
    QTest::mousePress(rig.panel.button(C::ZoomOut), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(rig.panel.button(C::ZoomOut), Qt::LeftButton, Qt::ControlModifier);
    // A right press does not move; its release still sends the stop.
    QTest::mousePress(rig.panel.button(C::Up), Qt::RightButton);
    QTest::mouseRelease(rig.panel.button(C::Up), Qt::RightButton);
    // The Control-held zoom-out press and release give the first two commands; the right press on
    // Up sends nothing, and its release gives the third.
    EXPECT_EQ(rig.sent(), (Sent{{4, 0x0080}, {4, 12}, {4, 2}}));
}

TEST(TelemetryPanel, TogglesFollowTheStatusNotTheClick)
{
    Rig rig;
    QTest::mouseClick(rig.panel.button(C::Lamp), Qt::LeftButton);
    EXPECT_EQ(rig.sent(), (Sent{{9, 2}}));
    // The click sends the command at once but leaves the button unchecked.
    EXPECT_FALSE(rig.panel.button(C::Lamp)->isChecked()) << "until the unit says so";
    // The status decides the check state: with 0x21 the test expects exactly Wash and AutoPan
    // checked among the five toggles.
    rig.control.UpdateTelemetryState(0x21);
    EXPECT_TRUE(rig.panel.button(C::Wash)->isChecked());
    EXPECT_TRUE(rig.panel.button(C::AutoPan)->isChecked());
    for (C::Control released : {C::Wipe, C::Lamp, C::Patrol})
        EXPECT_FALSE(rig.panel.button(released)->isChecked());
}

TEST(TelemetryPanel, ControlsWaitForTheFirstStatus)
{
    // A bare TelemetryRig rather than Rig, so no status has reached the control yet.
    TelemetryRig rig;
    TelemetryPanel panel(rig.control);
    EXPECT_FALSE(panel.button(C::Left)->isEnabled());
    EXPECT_FALSE(panel.imgPreset()->isEnabled());
    rig.control.UpdateTelemetryState(0);
    EXPECT_TRUE(panel.button(C::Left)->isEnabled());
    EXPECT_TRUE(panel.imgPreset()->isEnabled());
}

TEST(TelemetryPanel, ThePresetImageTogglesTheKeypadAndGoSendsThePreset)
{
    Rig rig;
    // Showing the panel lets isVisible() report true for its children.
    rig.panel.show();
    EXPECT_FALSE(rig.panel.keypadShown());
    EXPECT_FALSE(rig.panel.mmcmdGotoPreset()->isVisible());
    QTest::mouseClick(rig.panel.imgPreset(), Qt::LeftButton);
    // The keypad takes its room once the event loop lays it out.
    rig.panel.resize(rig.panel.sizeHint());
    QApplication::processEvents();
    EXPECT_TRUE(rig.panel.mmcmdGotoPreset()->isVisible());
    EXPECT_TRUE(rig.panel.txtPresetNumber()->isVisible());
    EXPECT_TRUE(rig.panel.digit(0)->isVisible());
    for (int digit : {1, 2, 3, 4})
        QTest::mouseClick(rig.panel.digit(digit), Qt::LeftButton);
    EXPECT_EQ(rig.panel.txtPresetNumber()->text(), QStringLiteral("234"));
    QTest::mousePress(rig.panel.mmcmdGotoPreset(), Qt::LeftButton);
    QTest::mouseRelease(rig.panel.mmcmdGotoPreset(), Qt::LeftButton);
    // Go sends the typed number on press and release, then empties the field.
    EXPECT_EQ(rig.sent(), (Sent{{1, 234}}));
    EXPECT_TRUE(rig.panel.txtPresetNumber()->text().isEmpty());
    // A second click on the image hides the keypad again.
    QTest::mouseClick(rig.panel.imgPreset(), Qt::LeftButton);
    EXPECT_FALSE(rig.panel.mmcmdGotoPreset()->isVisible());
}

TEST(TelemetryPanel, AnAdministratorsRightClickOnGoOpensThePresetMenu)
{
    Rig rig;
    rig.setRight(SessionState::Admin, true);
    // Showing the controls again makes the panel read the new Admin right, which adds the
    // right-click hint to Go's tooltip.
    rig.control.DisplayTelemetryControls(true);
    EXPECT_TRUE(rig.panel.mmcmdGotoPreset()->toolTip().contains(QStringLiteral("right-click")));
    // Typing straight into the field sets the number without the keypad.
    QTest::keyClicks(rig.panel.txtPresetNumber(), QStringLiteral("56"));
    QTest::mousePress(rig.panel.mmcmdGotoPreset(), Qt::RightButton);
    // The menu is polled for up to 2000 ms, so it need not appear within the press itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.panel.popupPreset()->isVisible(); }, 2000));
    // Opening the menu sends nothing; only choosing an item does.
    EXPECT_TRUE(rig.sent().empty());
    const QList<QAction*> items = rig.panel.popupPreset()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Save  Preset"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Clear Preset"));
    items[0]->trigger();
    // The menu is hidden so it does not stay open over the rest of the test.
    rig.panel.popupPreset()->hide();
    EXPECT_EQ(rig.sent(), (Sent{{2, 56}}));

    // Revoking the right and showing the controls again removes the hint.
    rig.setRight(SessionState::Admin, false);
    rig.control.DisplayTelemetryControls(true);
    EXPECT_FALSE(rig.panel.mmcmdGotoPreset()->toolTip().contains(QStringLiteral("right-click")));
}

// A narrow window takes the panel out of the row of the pictures into the controls' column, as a short
// block, and a wide one puts it back as a column; shown or hidden, it stays as it was.
TEST(TelemetryPlacement, FollowsTheWindowsWidth)
{
    TelemetryRig rig;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* pictures = new QWidget(&window);
    auto* controls = new QWidget(&window);
    auto* column = new QVBoxLayout(controls);
    auto* buttons = new QWidget(controls);
    buttons->setMinimumSize(340, 200);
    column->addWidget(buttons);
    column->addStretch();
    row->addWidget(pictures, 1);
    row->addWidget(controls);
    auto* panel = new TelemetryPanel(rig.control, &window);
    panel->show();
    // The placement receives the panel, the window, the row, the controls widget and its column,
    // and moves the panel between the two layouts as the window is resized.
    new TelemetryPlacement(*panel, window, *row, *controls, *column);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case
    {
        int width;
        TelemetryPanel::Arrangement arrangement;
        bool shown;
    };
    using A = TelemetryPanel::Arrangement;
    // Widths 780, 800 and 1000 are expected to give Block and 1920 and 2400 Column, so the switch
    // lies between 1000 and 1920; shown alternates so each arrangement is checked both visible and
    // hidden.
    for (const Case c : {Case{780, A::Block, true}, Case{1920, A::Column, true}, Case{800, A::Block, false},
                         Case{2400, A::Column, false}, Case{1000, A::Block, true}}) {
        SCOPED_TRACE(c.width);
        panel->setVisible(c.shown);
        window.resize(c.width, 580);
        // Letting the event loop run delivers the resize, so the placement can react before the
        // checks.
        QApplication::processEvents();
        EXPECT_EQ(panel->arrangement(), c.arrangement);
        QBoxLayout* home = c.arrangement == A::Block ? static_cast<QBoxLayout*>(column) : row;
        EXPECT_GE(home->indexOf(panel), 0);
        EXPECT_EQ(panel->isVisible(), c.shown);
        if (c.arrangement == A::Block) {
            // Under the other controls, above the column's closing stretch, and no wider than they are.
            EXPECT_EQ(column->indexOf(panel), 1);
            // 340 is the buttons widget's minimum width.
            EXPECT_LE(panel->sizeHint().width(), 340);
        } else {
            // In the column arrangement the panel sits just before the controls in the row.
            EXPECT_EQ(row->indexOf(panel), row->indexOf(controls) - 1);
        }
    }
}
