#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <vector>

class LayoutContext;
class QMainWindow;
class QWidget;

// The main window's two views: the normal one with every control, and the full-screen one where the
// pictures fill the window. It also keeps the window from shrinking below 780 x 580 with its controls
// shown, and places the window above or among the others.
class ScreenView : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Hide the event, site-database and alarm panels.
    void sidePanelsHideRequested();
    // The picture side of the change (display toolbar, transport buttons, telemetry): CameraSelection's
    // EnterFullScreenView and LeaveFullScreenView.
    void fullScreenEntered();
    void fullScreenLeft();

public:
    // `controls` are hidden in full-screen view; `pictures` is the display's host panel; `addressBox` is
    // disabled while the view is full-screen. The context says whether a session is logged in.
    ScreenView(const LayoutContext& context, QMainWindow* window, QWidget* pictures, std::vector<QWidget*> controls,
               QWidget* addressBox);

    bool FullScreen() const { return m_fullScreen; }
    // More controls for the full-screen view to hide, for areas that come after the view.
    void AddControls(const std::vector<QWidget*>& controls);

    void mnuFullScreenClick();
    void mnuRestoreScreenClick();
    void mnuAlwaysOnTopClick(bool onTop);
    // The session started or ended: a window with a session may shrink (into the full-screen view).
    void SessionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetImageSizeToFullScreen();
    void SetImageSizeToNormal();
    void HideAllControls(bool hide);
    void applyMinimumSize();

    const LayoutContext& m_context;
    QPointer<QMainWindow> m_window;
    // Compared with the watched object without casting: the filter also sees the window while it is being
    // destroyed, when it is no longer a QMainWindow.
    const QObject* m_watchedWindow = nullptr;
    QPointer<QWidget> m_pictures;
    std::vector<QPointer<QWidget>> m_controls;
    std::vector<bool> m_shownBefore;
    QPointer<QWidget> m_addressBox;
    bool m_fullScreen = false;
    bool m_resizing = false;
};
