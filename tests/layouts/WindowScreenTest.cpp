#include "../app/WindowParts.h"
#include "app/TfrmController.h"
#include "discovery/ui/UnitLocator.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/ScreenView.h"
#include "tests/support/WaitFor.h"
#include "video/ui/TClientDisplay.h"

#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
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

    // With VIDORA_WINDOW_PICTURES set to a folder, the window's look is saved there for a person to judge.
    static void keepPicture(QWidget& window, const char* name)
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("VIDORA_WINDOW_PICTURES"));
        if (!folder.isEmpty())
            window.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    // The controls the operator sees: visible, not a window of their own, not in the picture area (the video
    // panel and the idle picture in its place).
    static QStringList visibleControls(const QWidget& window, const QWidget& pictures)
    {
        QStringList names;
        for (const QWidget* w : window.findChildren<QWidget*>()) {
            if (w->isWindow() || !w->isVisible() || w == &pictures || pictures.isAncestorOf(w) ||
                w->isAncestorOf(&pictures) ||
                (w->objectName().isEmpty() && w->metaObject()->className() == QByteArray("QWidget")))
                continue;
            names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        }
        return names;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
};

// "Favorites" opens the Unit Locator over the lower right of the window, on its Favorites tab, large enough
// for its list and buttons; it stays there when the window grows.
TEST_F(WindowScreenTest, FavoritesShowsTheLocatorOverTheLowerRight)
{
    TfrmController window({QStringLiteral("vidora")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* locator = part<UnitLocator>(window);
    locator->tabs()->setCurrentIndex(1);
    part<QPushButton>(window, "mmcmdDiscover")->click();
    ASSERT_TRUE(locator->isVisible());
    EXPECT_EQ(locator->tabs()->tabText(locator->tabs()->currentIndex()), QStringLiteral("Favorites"));
    keepPicture(window, "locator");

    const auto check = [&] {
        const QRect panel = locator->geometry();
        EXPECT_TRUE(window.rect().contains(panel)) << "inside the window";
        EXPECT_GT(panel.center().x(), window.width() / 2) << "on the right";
        EXPECT_GT(panel.center().y(), window.height() / 2) << "in the lower half";
        EXPECT_GE(window.width() - panel.right(), 4);
        EXPECT_GE(panel.width(), 300);
        EXPECT_GE(panel.height(), 200);
        EXPECT_GE(locator->lvFavorites()->height(), 60) << "rows of favourites fit";
        for (QPushButton* b : locator->findChildren<QPushButton*>())
            if (b->isVisible()) {
                EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->text().toStdString();
            }
    };
    check();
    window.resize(1200, 900);
    ASSERT_TRUE(WaitFor([&] { return window.size() == QSize(1200, 900); }));
    check();
    EXPECT_GE(locator->geometry().left(), 1200 / 2);
}

// Full-screen view shows the pictures and nothing else; the normal view brings back what was shown.
TEST_F(WindowScreenTest, FullScreenShowsThePicturesOnly)
{
    TfrmController window({QStringLiteral("vidora")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    part<QPushButton>(window, "mmcmdDiscover")->click();
    keepPicture(window, "normal");
    const QWidget& pictures = *part<QWidget>(window, "Panel1")->parentWidget();
    const QStringList normal = visibleControls(window, pictures);
    for (const char* name : {"pnlLocalUnits", "mmcmdDiscover", "pnlUnitLocator", "cboIPADDR"})
        EXPECT_TRUE(normal.contains(QLatin1String(name))) << name;

    part<ScreenView>(window)->mnuFullScreenClick();
    ASSERT_TRUE(part<ScreenView>(window)->FullScreen());
    keepPicture(window, "fullscreen");
    EXPECT_EQ(visibleControls(window, pictures), QStringList());

    part<ScreenView>(window)->mnuRestoreScreenClick();
    EXPECT_EQ(visibleControls(window, pictures), normal);
}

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
