// The main window's keys need a window with the keyboard and a control that can take it: the keyboard home
// gives both back when they are lost.
#include "layouts/ui/KeyboardHome.h"

#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with the pictures (the home) and a panel whose one button has the focus.
class KeyboardHomeTest : public ::testing::Test
{
protected:
    // Builds the window with the home above the panel, hands the window and home to KeyboardHome,
    // watches the panel and shows the window. Home, panel and button are children of m_window, so
    // the unique_ptr frees them.
    KeyboardHomeTest()
    {
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        m_home = new QWidget(m_window.get());
        m_home->setMinimumSize(100, 80);
        m_panel = new QWidget(m_window.get());
        m_button = new QPushButton(QStringLiteral("Go"), m_panel);
        (new QVBoxLayout(m_panel))->addWidget(m_button);
        column->addWidget(m_home);
        column->addWidget(m_panel);
        m_keys = new KeyboardHome(m_window.get(), m_home);
        m_keys->watch(m_panel);
        m_window->show();
    }
    // The window's focus is on something the keys can reach.
    bool focusUsable() const
    {
        const QWidget* focus = m_window->focusWidget();
        return focus && focus->isVisible() && focus->isEnabled();
    }

    std::unique_ptr<QWidget> m_window;
    QWidget* m_home = nullptr;
    QWidget* m_panel = nullptr;
    QPushButton* m_button = nullptr;
    KeyboardHome* m_keys = nullptr;
};

TEST_F(KeyboardHomeTest, APanelThatTakesTheFocusAwayGivesItToThePictures)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Two ways the panel can lose the focus: being hidden or being disabled.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"hidden",
         [this] {
             m_panel->hide();
         }},
        {"disabled",
         [this] {
             m_panel->setEnabled(false);
         }},
    };
    for (const auto& [name, loseFocus] : cases) {
        // Each case first undoes the previous one by showing and enabling the panel and putting
        // the focus back on the button.
        m_panel->show();
        m_panel->setEnabled(true);
        m_button->setFocus();
        ASSERT_EQ(m_window->focusWidget(), m_button) << name;
        loseFocus();
        // Waits until some usable widget has the focus, then requires that widget to be the home.
        EXPECT_TRUE(WaitFor([&] { return focusUsable(); })) << name;
        EXPECT_EQ(m_window->focusWidget(), m_home) << name;
    }
}

TEST_F(KeyboardHomeTest, TakingTheKeyboardActivatesTheWindowWhenNoWindowHasIt)
{
    {
        // Another window takes the focus and is destroyed at the end of the block. The wait below
        // for no active window depends on that.
        QWidget other;
        other.show();
        ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    }
    ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == nullptr; }));
    m_keys->takeKeyboard();
    EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == m_window->windowHandle(); }));
    EXPECT_TRUE(focusUsable());
}

TEST_F(KeyboardHomeTest, AnotherWindowOfTheProgramKeepsTheKeyboard)
{
    QWidget dialog;
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    // With a dialog of the program active, takeKeyboard must leave it active. ServePostedEvents
    // lets any queued activation run before the check.
    m_keys->takeKeyboard();
    ASSERT_TRUE(ServePostedEvents());
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
}

} // namespace
