/*
 * Replaces Qt's accessible interface for push, tool, check and radio buttons with one whose press
 * and toggle actions call click(), so assistive tools reach the same clicked() path as the mouse.
 * Install registers ButtonFactory once. Qt then calls it with a class name and an object, and it
 * returns a ClickingButtonInterface for the four button classes, or nullptr so that Qt's other
 * factories handle every other widget. Role, state, name and actions are read from the button on
 * each query.
 */
#include "dialogs/AccessibleButtons.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Decides everything when asked, not when made: Qt makes the interface as soon as a button exists, before
// the button is made checkable or given a menu.
class ClickingButtonInterface : public QAccessibleWidget
{
public:
    explicit ClickingButtonInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // Falls back to the button's caption with the '&' mnemonic markers removed, so &Close
        // gives Close.
        if (t == QAccessible::Name && text.isEmpty())
            text = QString(button()->text()).remove(QLatin1Char('&'));
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Set on every call, so a button made checkable after creation still reports it.
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        state.hasPopup = menu() != nullptr;
        return state;
    }

    QAccessible::Role role() const override
    {
        // Radio buttons are tested first because they are also checkable and would otherwise
        // report CheckBox.
        if (qobject_cast<QRadioButton*>(button()) != nullptr)
            return QAccessible::RadioButton;
        if (menu() != nullptr)
            return QAccessible::ButtonMenu;
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers only the base class's actions.
        if (button()->isEnabled()) {
            if (menu() != nullptr)
                names << showMenuAction();
            else
                names << (button()->isCheckable() ? toggleAction() : pressAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (!button()->isEnabled())
            return;
        if (actionName == showMenuAction() && menu() != nullptr)
            showMenu();
        else if (actionName == toggleAction() || actionName == pressAction())
            button()->click(); // clicked() is what the program listens to, as for the mouse
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        // Reports the button's shortcut in the platform's own text form; any other action falls to
        // the base class.
        if ((actionName == toggleAction() || actionName == pressAction()) && !button()->shortcut().isEmpty())
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QMenu* menu() const
    {
        if (const auto* push = qobject_cast<QPushButton*>(button()))
            return push->menu();
        if (const auto* tool = qobject_cast<QToolButton*>(button()))
            return tool->menu();
        return nullptr;
    }

    void showMenu() const
    {
        if (auto* push = qobject_cast<QPushButton*>(button()))
            push->showMenu();
        else if (auto* tool = qobject_cast<QToolButton*>(button()))
            tool->showMenu();
    }
};

QAccessibleInterface* ButtonFactory(const QString& className, QObject* object)
{
    static const QStringList ButtonClasses{QStringLiteral("QPushButton"), QStringLiteral("QToolButton"),
                                           QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton")};
    // Matches exact class names only; any other class gets nullptr from this factory.
    if (!ButtonClasses.contains(className))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    return button != nullptr ? new ClickingButtonInterface(button) : nullptr; // Qt's cache owns it
}

} // namespace

namespace AccessibleButtons {

void Install()
{
    // Qt asks the factories installed last first, and its own is installed with the application object.
    static const bool installed = [] {
        // The static initialiser runs once, so repeated Install calls add no second factory.
        QAccessible::installFactory(ButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace AccessibleButtons
