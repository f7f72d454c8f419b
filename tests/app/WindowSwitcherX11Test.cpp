// Bringing up a window by the beginning of its title on a real X server (the test runs under Xvfb, with
// no window manager: the root's children are the top-level windows and their order is the stacking).
#include "platform/WindowSwitcher.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The top-level window on top of the stacking order.
xcb_window_t Topmost()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree || xcb_query_tree_children_length(tree.get()) == 0)
        return XCB_WINDOW_NONE;
    xcb_window_t topmost = XCB_WINDOW_NONE;
    // Qt keeps some unmapped windows of its own; the topmost mapped one is what the operator sees.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0 && topmost == XCB_WINDOW_NONE; --i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            topmost = children[i];
    }
    return topmost;
}

struct Case
{
    const char* name;
    const char* prefix;
    WindowSwitcher::Result result;
    int raised; // index of the window that ends on top: 0 the site plan, 1 the other program
};

class WindowSwitcherX11 : public ::testing::TestWithParam<Case>
{};

TEST_P(WindowSwitcherX11, FindsTheWindowByTheBeginningOfItsTitle)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under an X server";
    const Case& c = GetParam();
    QWidget sitePlan;
    sitePlan.setWindowTitle(QStringLiteral("Site plan - north gate"));
    sitePlan.resize(200, 100);
    sitePlan.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sitePlan));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other program"));
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(WaitFor([&] { return Topmost() == xcb_window_t(other.winId()); }));

    const std::unique_ptr<WindowSwitcher> switcher = WindowSwitcher::ForDesktop();
    EXPECT_EQ(switcher->RaiseWindowTitled(QString::fromUtf8(c.prefix)), c.result);
    // The switcher speaks on the application's X connection and the server takes its requests in order:
    // the stacking read back on the same connection already shows what it did, or that it did nothing.
    EXPECT_EQ(Topmost(), xcb_window_t((c.raised == 0 ? &sitePlan : &other)->winId()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSwitcherX11,
    ::testing::Values(Case{"WholeTitle", "Site plan - north gate", WindowSwitcher::Result::Raised, 0},
                      Case{"BeginningOfTitle", "Site plan", WindowSwitcher::Result::Raised, 0},
                      Case{"LetterCaseCounts", "site plan", WindowSwitcher::Result::NotFound, 1},
                      Case{"MiddleOfTitleIsNotABeginning", "north gate", WindowSwitcher::Result::NotFound, 1},
                      Case{"LongerThanTheTitle", "Site plan - north gate 2", WindowSwitcher::Result::NotFound, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
