#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the keyboard with the main window. Its shortcuts (F11, Escape, the layout keys) and the full-screen
// steering keys hear nothing while another window, or no window, has the keyboard, or while the focus sits
// on a control that is hidden or disabled. After a login (nobody clicked anything when it came from the
// command line) the window takes the keyboard; whenever a watched panel appears or disappears, or the view
// changes, a focus left on nothing usable goes to the home control (the pictures).
class KeyboardHome : public QObject
{
    Q_OBJECT

public:
    KeyboardHome(QWidget* window, QWidget* home);

    // A panel that comes and goes: its showing, hiding, enabling and disabling settle the focus.
    void watch(QWidget* panel);
    // The window becomes the active window, unless another window of the program (a dialog, a message)
    // has the keyboard; then the focus is settled.
    void takeKeyboard();
    // After the current event: a focus on nothing usable goes to the home control.
    void settleFocusLater();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settleFocus();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_home;
    bool m_settlePending = false;
};
