#include "../app/WindowParts.h"
#include "app/TfrmController.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/ScreenView.h"
#include "tests/support/WaitFor.h"
#include "video/ui/TClientDisplay.h"

#include <QComboBox>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowScreenTest : public ::testing::Test
{
protected:
    WindowScreenTest()
    {
        qputenv("VIDORA_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("VIDORA_CONFIG_DIR", m_config.path().toLocal8Bit());
    }
    ~WindowScreenTest() override
    {
        qunsetenv("VIDORA_RUNTIME_DIR");
        qunsetenv("VIDORA_CONFIG_DIR");
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
};

TEST_F(WindowScreenTest, WithoutSessionTheWindowStaysAtItsMinimum)
{
    TfrmController window({QStringLiteral("vidora")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(500, 400);
    // The platform's answer to the resize is a window system event, handled with what is already queued.
    ASSERT_TRUE(ServePostedEvents());
    EXPECT_GE(window.width(), TfrmController::MinWidth);
    EXPECT_GE(window.height(), TfrmController::MinHeight);
}

TEST_F(WindowScreenTest, PictureMenuTogglesTheFullScreenView)
{
    TfrmController window({QStringLiteral("vidora")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(1000, 900);
    ASSERT_TRUE(WaitFor([&] { return window.size() == QSize(1000, 900); }));
    CameraPopupMenu* menu = part<CameraPopupMenu>(window, "popupCameras");
    Q_EMIT part<TClientDisplay>(window)->tileRightPressed(1);
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    EXPECT_TRUE(menu->mnuFullScreen()->isVisible());
    EXPECT_FALSE(menu->mnuRestoreScreen()->isVisible());
    menu->hide();

    menu->mnuFullScreen()->trigger();
    EXPECT_TRUE(part<ScreenView>(window)->FullScreen());
    EXPECT_TRUE(part<TClientDisplay>(window)->fullScreen());
    EXPECT_TRUE(part<QComboBox>(window, "cboIPADDR")->isHidden());
    EXPECT_FALSE(window.menuBar()->isVisible());
    EXPECT_TRUE(menu->mnuRestoreScreen()->isVisible());

    // Escape restores, with the window brought back to the 780:580 proportion.
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return window.size() == QSize(1000, 1000 * 580 / 780); }));
    EXPECT_FALSE(part<ScreenView>(window)->FullScreen());
    EXPECT_FALSE(part<QComboBox>(window, "cboIPADDR")->isHidden());
    EXPECT_EQ(window.size(), QSize(1000, 1000 * 580 / 780));
}

} // namespace
