#include "app/ScreenView.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct Window
{
    QMainWindow window;
    QWidget* central = new QWidget(&window);
    QWidget* controls = new QLabel(QStringLiteral("controls"), central);
    QWidget* pictures = new QWidget(central);
    QWidget* address = new QLabel(QStringLiteral("address"), central);
    bool loggedIn = false;
    int sidePanelsHidden = 0;
    int entered = 0;
    int left = 0;
    std::unique_ptr<ScreenView> view;

    Window()
    {
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(address);
        layout->addWidget(pictures, 1);
        layout->addWidget(controls);
        window.setCentralWidget(central);
        window.menuBar()->addMenu(QStringLiteral("Layout"));
        window.resize(800, 600);
        window.show();
        view = std::make_unique<ScreenView>(&window, pictures, std::vector<QWidget*>{controls}, address);
        view->IsLoggedIn = [this] {
            return loggedIn;
        };
        view->HideSidePanels = [this] {
            ++sidePanelsHidden;
        };
        view->OnEnterFullScreen = [this] {
            ++entered;
        };
        view->OnLeaveFullScreen = [this] {
            ++left;
        };
        view->SessionChanged();
    }
};

TEST(ScreenViewTest, WithoutSessionTheWindowKeepsItsMinimum)
{
    Window w;
    w.window.resize(500, 400);
    QTest::qWait(20);
    EXPECT_GE(w.window.width(), 780);
    EXPECT_GE(w.window.height(), 580);
    EXPECT_FALSE(w.view->FullScreen());
    EXPECT_EQ(w.entered, 0);
}

TEST(ScreenViewTest, WithSessionShrinkingTurnsIntoFullScreenAndRestoreBringsTheProportion)
{
    Window w;
    w.loggedIn = true;
    w.view->SessionChanged();
    w.window.resize(500, 400);
    QTest::qWait(20);
    EXPECT_TRUE(w.view->FullScreen());
    EXPECT_EQ(w.entered, 1);
    EXPECT_EQ(w.sidePanelsHidden, 1);
    EXPECT_TRUE(w.controls->isHidden());
    EXPECT_FALSE(w.address->isEnabled());
    EXPECT_EQ(w.window.size(), QSize(500, 400));

    // Smaller still: taken as it is.
    w.window.resize(400, 300);
    QTest::qWait(20);
    EXPECT_EQ(w.window.size(), QSize(400, 300));
    EXPECT_EQ(w.entered, 1);

    w.view->mnuRestoreScreenClick();
    QTest::qWait(20);
    EXPECT_FALSE(w.view->FullScreen());
    EXPECT_EQ(w.left, 1);
    EXPECT_FALSE(w.controls->isHidden());
    EXPECT_TRUE(w.address->isEnabled());
    EXPECT_EQ(w.window.size(), QSize(780, 580));
}

TEST(ScreenViewTest, FullScreenFromTheMenuAndRestoreAtLargeSize)
{
    Window w;
    w.loggedIn = true;
    w.view->SessionChanged();
    w.window.resize(1560, 900);
    QTest::qWait(20);
    w.view->mnuFullScreenClick();
    EXPECT_TRUE(w.view->FullScreen());
    EXPECT_FALSE(w.window.menuBar()->isVisible());
    w.view->mnuRestoreScreenClick();
    QTest::qWait(20);
    EXPECT_EQ(w.window.size(), QSize(1560, 1160));
    EXPECT_TRUE(w.window.menuBar()->isVisible());
}

} // namespace
