/*
 * Keeps the keyboard focus in the window. Watched panels report their show, hide and enable
 * changes through the event filter, which queues one focus settle for after the current event,
 * while takeKeyboard activates the window and settles at once. Settling leaves a usable focus
 * alone and otherwise gives it to the home control, or to the window itself when the home is
 * hidden.
 */
#include "layouts/ui/KeyboardHome.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

KeyboardHome::KeyboardHome(QWidget* window, QWidget* home) : QObject(window), m_window(window), m_home(home) {}

void KeyboardHome::watch(QWidget* panel)
{
    if (panel)
        panel->installEventFilter(this);
}

void KeyboardHome::takeKeyboard()
{
    if (!m_window || !m_window->isVisible() || m_window->isMinimized())
        return;
    const QWidget* active = QApplication::activeWindow();
    if (!active || active == m_window)
        m_window->activateWindow();
    settleFocus();
}

void KeyboardHome::settleFocusLater()
{
    // Qt moves the focus off a control that hides only after the hide has been announced.
    if (m_settlePending)
        return;
    // The flag folds several events within one pass into a single queued settle; it is cleared
    // before settling, so a later event can queue another.
    m_settlePending = true;
    QTimer::singleShot(0, this, [this] {
        m_settlePending = false;
        settleFocus();
    });
}

void KeyboardHome::settleFocus()
{
    if (!m_window || !m_window->isVisible())
        return;
    const QWidget* focus = m_window->focusWidget();
    if (focus && focus->isVisible() && focus->isEnabled())
        return;
    if (m_home && m_home->isVisible())
        m_home->setFocus(Qt::OtherFocusReason);
    else
        m_window->setFocus(Qt::OtherFocusReason);
}

bool KeyboardHome::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::EnabledChange)
        settleFocusLater();
    return QObject::eventFilter(watched, event);
}
