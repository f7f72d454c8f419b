/*
 * Tests CameraPopupMenu, where Prepare fills the menu from a State value. Camera items take their
 * visibility from viewableMask, their check mark from failMask and their text from titles by
 * camera number. Screen, layout and recording flags decide which other actions show and which are
 * enabled. Triggering an item emits a signal carrying the camera number or the new stretch
 * setting.
 */
#include "layouts/ui/CameraPopupMenu.h"

#include "tests/support/LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(CameraPopupMenuTest, ShowsViewableCamerasAndUnchecksFailedOnes)
{
    CameraPopupMenu menu;
    CameraPopupMenu::State state;
    // 0x5 makes cameras 1 and 3 visible, and failMask 0x4 leaves camera 3 shown but unchecked.
    // Titles go by camera number, so camera 3 reads the third title.
    state.viewableMask = 0x5;
    state.failMask = 0x4;
    state.titles = QStringList{QStringLiteral("Gate"), QStringLiteral("Yard"), QStringLiteral("Dock")};
    state.playback = true;
    state.playMode = 2;
    LogCapture log;
    menu.Prepare(state);
    EXPECT_EQ(log.count(QStringLiteral("Current playmode = 2 Connect mode = 1")), 1);
    EXPECT_TRUE(menu.cameraItem(1)->isVisible());
    EXPECT_TRUE(menu.cameraItem(1)->isChecked());
    EXPECT_EQ(menu.cameraItem(1)->text(), QStringLiteral("Gate"));
    EXPECT_FALSE(menu.cameraItem(2)->isVisible());
    EXPECT_TRUE(menu.cameraItem(3)->isVisible());
    EXPECT_FALSE(menu.cameraItem(3)->isChecked());
    EXPECT_EQ(menu.cameraItem(3)->text(), QStringLiteral("Dock"));
    EXPECT_FALSE(menu.cameraItem(16)->isVisible());

    QSignalSpy spy(&menu, &CameraPopupMenu::cameraClicked);
    menu.cameraItem(3)->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

TEST(CameraPopupMenuTest, ItemsFollowScreenLayoutAndRecording)
{
    struct Case
    {
        bool fullScreen;
        bool fullLayout;
        bool recording;
    };
    // The four cases cover both values of every flag, including recording with and without a full
    // layout.
    for (const Case& c :
         {Case{false, true, false}, Case{true, true, true}, Case{false, false, false}, Case{true, false, true}}) {
        CameraPopupMenu menu;
        CameraPopupMenu::State state;
        state.fullScreen = c.fullScreen;
        state.fullLayout = c.fullLayout;
        state.aviRecording = c.recording;
        menu.Prepare(state);
        EXPECT_EQ(menu.mnuFullScreen()->isVisible(), !c.fullScreen);
        EXPECT_EQ(menu.mnuRestoreScreen()->isVisible(), c.fullScreen);
        EXPECT_EQ(menu.mnuMaintainAspectRatio()->isVisible(), c.fullScreen);
        EXPECT_TRUE(menu.mnuSaveSnapshot()->isVisible());
        EXPECT_EQ(menu.mnuSaveAvi()->isVisible(), c.fullLayout);
        EXPECT_EQ(menu.mnuStopAvi()->isVisible(), c.fullLayout);
        // A hidden action also reports itself disabled, so the states are read where the items show.
        if (c.fullLayout) {
            EXPECT_EQ(menu.mnuSaveAvi()->isEnabled(), !c.recording);
            EXPECT_EQ(menu.mnuStopAvi()->isEnabled(), c.recording);
        }
    }
}

TEST(CameraPopupMenuTest, StretchToFillShowsTheDisplaysChoiceAndReportsTheNewOne)
{
    for (const bool stretched : {false, true}) {
        CameraPopupMenu menu;
        CameraPopupMenu::State state;
        state.stretchToFill = stretched;
        // fullScreen follows stretched, so the item is checked in both the windowed and the
        // full-screen menu.
        state.fullScreen = stretched; // the item is there in both views
        menu.Prepare(state);
        EXPECT_TRUE(menu.mnuStretchToFill()->isVisible());
        EXPECT_EQ(menu.mnuStretchToFill()->isChecked(), stretched);
        QSignalSpy spy(&menu, &CameraPopupMenu::stretchToFillToggled);
        menu.mnuStretchToFill()->trigger();
        ASSERT_EQ(spy.count(), 1);
        // Triggering flips the checkable item, so the signal carries the opposite of the prepared
        // state.
        EXPECT_EQ(spy.at(0).at(0).toBool(), !stretched);
    }
}

} // namespace
