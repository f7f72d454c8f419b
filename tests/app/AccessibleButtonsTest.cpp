// What a screen reader's default action does on the viewer's toggle buttons, and the order Tab takes
// through the camera buttons.
#include "dialogs/AccessibleButtons.h"

#include "layouts/ui/CameraButtonPanel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Returns null when the widget has no accessible interface or that interface offers no actions.
QAccessibleActionInterface* ActionsOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->actionInterface() : nullptr;
}

class AccessibleButtonsTest : public ::testing::Test
{
protected:
    // Install runs before every test, before any button is created.
    void SetUp() override { AccessibleButtons::Install(); }
};

TEST_F(AccessibleButtonsTest, DefaultActionOnAToggleButtonClicksIt)
{
    QPushButton button(QStringLiteral("Play"));
    button.setCheckable(true);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QAccessibleActionInterface* actions = ActionsOf(&button);
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());

    // The first advertised action is taken as the default; on a checkable button it must act like
    // one click.
    actions->doAction(actions->actionNames().constFirst());
    EXPECT_EQ(clicked.count(), 1) << "the action must do what a click does";
    EXPECT_TRUE(button.isChecked());
    // The accessible state follows the new checked state.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&button)->state().checked);
}

TEST_F(AccessibleButtonsTest, ToolButtonOfACheckableActionTriggersTheAction)
{
    QAction action(QStringLiteral("Pause"));
    action.setCheckable(true);
    QToolButton button;
    button.setDefaultAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    QAccessibleActionInterface* actions = ActionsOf(&button);
    ASSERT_NE(actions, nullptr);

    // On a tool button that shows a checkable QAction, the toggle action triggers the action
    // itself once and checks it.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(action.isChecked());
}

TEST_F(AccessibleButtonsTest, DisabledToggleButtonOffersNoActionAndIgnoresOne)
{
    QPushButton button(QStringLiteral("Live"));
    button.setCheckable(true);
    button.setEnabled(false);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QAccessibleActionInterface* actions = ActionsOf(&button);
    ASSERT_NE(actions, nullptr);
    // A disabled button advertises no actions, and a forced toggle still changes nothing.
    EXPECT_TRUE(actions->actionNames().isEmpty());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button.isChecked());
}

TEST_F(AccessibleButtonsTest, RadioButtonActionClicksItAndPlainButtonPresses)
{
    QRadioButton radio(QStringLiteral("IP Address"));
    QPushButton plain(QStringLiteral("Connect"));
    // The same check for a radio button and a plain push button: the first action clicks each one
    // once.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(&radio), static_cast<QAbstractButton*>(&plain)}) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QAccessibleActionInterface* actions = ActionsOf(button);
        ASSERT_NE(actions, nullptr);
        ASSERT_FALSE(actions->actionNames().isEmpty());
        actions->doAction(actions->actionNames().constFirst());
        EXPECT_EQ(clicked.count(), 1) << button->text().toStdString();
    }
    EXPECT_TRUE(radio.isChecked());
}

// Tab goes row by row as the buttons are drawn: 1-8 and 9, then 9 again and 10-16, then the buttons below.
TEST(CameraButtonsOrder, TabFollowsTheRowsAndEveryButtonHasAName)
{
    CameraButtonPanel panel;
    QStringList order;
    // Walks the focus chain from camera 1, naming each push button it reaches.
    QWidget* first = panel.cameraButton(1);
    QWidget* w = first;
    do {
        // Widgets that are not push buttons are passed over without a name.
        if (auto* button = qobject_cast<QPushButton*>(w))
            order << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        w = w->nextInFocusChain();
    } while (w != first && order.size() < 40);
    const QStringList expected{QStringLiteral("Camera 1"),  QStringLiteral("Camera 2"),  QStringLiteral("Camera 3"),
                               QStringLiteral("Camera 4"),  QStringLiteral("Camera 5"),  QStringLiteral("Camera 6"),
                               QStringLiteral("Camera 7"),  QStringLiteral("Camera 8"),  QStringLiteral("Camera 9"),
                               QStringLiteral("Camera 9"),  QStringLiteral("Camera 10"), QStringLiteral("Camera 11"),
                               QStringLiteral("Camera 12"), QStringLiteral("Camera 13"), QStringLiteral("Camera 14"),
                               QStringLiteral("Camera 15"), QStringLiteral("Camera 16"), QStringLiteral("Full"),
                               QStringLiteral("Multi"),     QStringLiteral("Lo"),        QStringLiteral("Med"),
                               QStringLiteral("Hi"),        QStringLiteral("Auto")};
    EXPECT_EQ(order, expected);
}

} // namespace
