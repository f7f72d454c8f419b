/*
 * Tests ScreenView's resize and full-screen rules against a real, shown QMainWindow. The Window
 * fixture acts as the view's LayoutContext: it reports the login state it holds and the view's own
 * full-screen state back to the view. It lays out the address, the picture area and the controls,
 * and counts the view's signals. Each test sets loggedIn and calls SessionChanged so the view
 * takes it up. It then resizes through resizedBy, which waits for the window's resize event before
 * the checks run.
 */
#include "layouts/ui/ScreenView.h"

#include "layouts/ui/LayoutContext.h"
#include "tests/support/WaitFor.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Counts the resize events of the window: a resize of a shown window is done, and the screen view has
// answered it, once its resize event came (the screen view watches the same events).
class ResizeWatch : public QObject
{
public:
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only Resize events add to the count.
        count += event->type() == QEvent::Resize ? 1 : 0;
        // Returning false lets every event go on to the window and to the screen view.
        return false;
    }
};

struct Window : LayoutContext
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
    ResizeWatch resizes;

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
        // The view gets the controls as panels to hide in full screen and the address field to
        // disable, as the full-screen test checks.
        view = std::make_unique<ScreenView>(*this, &window, pictures, std::vector<QWidget*>{controls}, address);
        QObject::connect(view.get(), &ScreenView::sidePanelsHideRequested, view.get(), [this] { ++sidePanelsHidden; });
        QObject::connect(view.get(), &ScreenView::fullScreenEntered, view.get(), [this] { ++entered; });
        QObject::connect(view.get(), &ScreenView::fullScreenLeft, view.get(), [this] { ++left; });
        // The view reads isLoggedIn here while it is still false, so tests that log in must call
        // SessionChanged again.
        view->SessionChanged();
        // The filter goes on after setup, so the count starts with the resizes the tests cause.
        window.installEventFilter(&resizes);
    }
    bool isLoggedIn() const override { return loggedIn; }
    // The null check covers calls made while ScreenView is still being built, before make_unique
    // has assigned view.
    bool isFullScreen() const override { return view && view->FullScreen(); }

    // Runs the step and waits until the window got the resize event it brings.
    bool resizedBy(const std::function<void()>& step)
    {
        const int before = resizes.count;
        step();
        // Comparing with the count taken before the step keeps an earlier resize from counting as
        // this one.
        return WaitFor([&] { return resizes.count > before; });
    }
    bool resizeTo(int width, int height)
    {
        return resizedBy([&] { window.resize(width, height); });
    }
};

TEST(ScreenViewTest, WithoutSessionTheWindowKeepsItsMinimum)
{
    Window w;
    ASSERT_TRUE(w.resizeTo(500, 400));
    // Without a session, 500x400 is below the 780x580 minimum, so the window is pushed back up.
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
    ASSERT_TRUE(w.resizeTo(500, 400));
    EXPECT_TRUE(w.view->FullScreen());
    EXPECT_EQ(w.entered, 1);
    EXPECT_EQ(w.sidePanelsHidden, 1);
    EXPECT_TRUE(w.controls->isHidden());
    EXPECT_FALSE(w.address->isEnabled());
    // With a session, the smaller size is taken exactly, and the view switches to full screen
    // instead.
    EXPECT_EQ(w.window.size(), QSize(500, 400));

    // Smaller still: taken as it is.
    ASSERT_TRUE(w.resizeTo(400, 300));
    EXPECT_EQ(w.window.size(), QSize(400, 300));
    EXPECT_EQ(w.entered, 1);

    // Restoring from 400x300 gives 780x580, because that width is below the minimum.
    ASSERT_TRUE(w.resizedBy([&] { w.view->mnuRestoreScreenClick(); }));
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
    ASSERT_TRUE(w.resizeTo(1560, 900));
    // Entering full screen from the menu does not resize the window, so no wait is needed.
    w.view->mnuFullScreenClick();
    EXPECT_TRUE(w.view->FullScreen());
    EXPECT_FALSE(w.window.menuBar()->isVisible());
    ASSERT_TRUE(w.resizedBy([&] { w.view->mnuRestoreScreenClick(); }));
    // The restore keeps the 780:580 proportion at 1560 wide: 1560 * 580 / 780 = 1160.
    EXPECT_EQ(w.window.size(), QSize(1560, 1160));
    EXPECT_TRUE(w.window.menuBar()->isVisible());
}

} // namespace
