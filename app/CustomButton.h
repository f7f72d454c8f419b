#pragma once

#include "platform/WindowSwitcher.h"

#include <QObject>
#include <QString>
#include <memory>

class QPushButton;
class QWidget;
struct SessionRequest;

// mmcmdCustom: the button that a connection file or a handed-over session may bring along. It carries a
// caption and the beginning of another program's window title (the target); clicking it brings that
// window up, ends the session and minimises the viewer, so the operator is back where the session came
// from. The button shows with the session's buttons while a session is logged in.
class CustomButton : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The window side of a click, in this order: the session ends, then the viewer is minimised.
    void disconnectRequested();
    void minimiseRequested();

public:
    // The button is created on buttonParent (the window's button row); the switcher is the desktop's.
    CustomButton(QWidget* buttonParent, QObject* parent = nullptr);
    ~CustomButton() override;

    void setWindowSwitcher(std::unique_ptr<WindowSwitcher> switcher) { m_switcher = std::move(switcher); }

    // The caption and target of a start request; a request without a caption leaves the button undefined.
    void Define(const SessionRequest& request);
    // Shown only with a session (and only when defined).
    void SessionChanged(bool loggedIn);

    bool defined() const { return m_defined; }
    QString target() const { return m_target; }
    QPushButton* mmcmdCustom() const { return m_button; }

    void mmcmdCustomClick();

private:
    void updateVisibility();

    QPushButton* m_button = nullptr;
    std::unique_ptr<WindowSwitcher> m_switcher;
    QString m_target;
    bool m_defined = false;
    bool m_loggedIn = false;
};
