/*
 * Switches a main window between a normal view and a full-screen view that hides the listed
 * controls, the menu bar and the status bar, and disables the address box. Resize events on the
 * window pass through eventFilter, where WindowSizing decides whether to enter the full-screen
 * view or to force another size. The window's minimum size follows both the view and the session
 * state.
 */
#include "layouts/ui/ScreenView.h"

#include "diagnostics/DebugLog.h"
#include "layouts/WindowSizing.h"
#include "layouts/ui/LayoutContext.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>

namespace {

void Trace(const char* name)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QLatin1String(name) + QStringLiteral("()"));
}

} // namespace

// Parented to the window so it is destroyed with it. The controls are held as QPointer, so a
// deleted widget later reads as null.
ScreenView::ScreenView(const LayoutContext& context, QMainWindow* window, QWidget* pictures,
                       std::vector<QWidget*> controls, QWidget* addressBox)
    : QObject(window), m_context(context), m_window(window), m_watchedWindow(window), m_pictures(pictures),
      m_addressBox(addressBox)
{
    for (QWidget* w : controls)
        m_controls.emplace_back(w);
    if (m_window)
        m_window->installEventFilter(this);
    applyMinimumSize();
}

void ScreenView::AddControls(const std::vector<QWidget*>& controls)
{
    for (QWidget* w : controls) {
        m_controls.emplace_back(w);
        // Added during the full-screen view: hidden now, and back with the others.
        if (m_fullScreen) {
            // Pads the record with false for controls added since it was taken, so index i of
            // m_shownBefore still matches index i of m_controls.
            m_shownBefore.resize(m_controls.size() - 1, false);
            m_shownBefore.push_back(w && !w->isHidden());
            if (w)
                w->hide();
        }
    }
}

void ScreenView::applyMinimumSize()
{
    if (!m_window)
        return;
    // With a session (or in full-screen view) a smaller size is taken; without one it is refused.
    const bool mayShrink = m_fullScreen || m_context.isLoggedIn();
    m_window->setMinimumSize(mayShrink ? QSize(0, 0) : QSize(WindowSizing::MinimumWidth, WindowSizing::MinimumHeight));
}

void ScreenView::SessionChanged()
{
    applyMinimumSize();
}

bool ScreenView::eventFilter(QObject* watched, QEvent* event)
{
    // m_resizing skips the events caused by this filter's own resize calls.
    if (event->type() == QEvent::Resize && watched == m_watchedWindow && !m_resizing && !m_window.isNull()) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        const WindowSizing::ResizeDecision decision =
            WindowSizing::CanResize(size, m_context.isLoggedIn(), m_fullScreen);
        if (decision.enterFullScreen) {
            Trace("FormCanResize");
            Q_EMIT sidePanelsHideRequested();
            SetImageSizeToFullScreen();
        } else if (decision.size != size) {
            m_resizing = true;
            m_window->resize(decision.size);
            m_resizing = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScreenView::mnuFullScreenClick()
{
    Trace("mnuFullScreenClick");
    Q_EMIT sidePanelsHideRequested();
    SetImageSizeToFullScreen();
}

void ScreenView::mnuRestoreScreenClick()
{
    Trace("mnuRestoreScreenClick");
    if (!m_window)
        return;
    // The controls come back first so that the window may take its normal size again.
    SetImageSizeToNormal();
    m_resizing = true;
    m_window->resize(WindowSizing::RestoreSize(m_window->size()));
    m_resizing = false;
}

void ScreenView::mnuAlwaysOnTopClick(bool onTop)
{
    Trace("mnuAlwaysOnTopClick");
    if (!m_window)
        return;
    const QRect geometry = m_window->geometry();
    // Changing a window flag on a shown Qt window hides it. The geometry is therefore saved before
    // and restored after, and show() makes the window visible again.
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    m_window->setGeometry(geometry);
    m_window->show();
    if (!onTop)
        m_window->raise();
}

void ScreenView::SetImageSizeToFullScreen()
{
    Trace("SetImageSizeToFullScreen");
    if (m_fullScreen)
        return;
    if (m_addressBox)
        m_addressBox->setEnabled(false);
    // Set before applyMinimumSize so the minimum drops to 0 x 0 for the full-screen view.
    m_fullScreen = true;
    HideAllControls(true);
    applyMinimumSize();
    Q_EMIT fullScreenEntered();
}

void ScreenView::SetImageSizeToNormal()
{
    Trace("SetImageSizeToNormal");
    if (!m_fullScreen)
        return;
    if (m_addressBox)
        m_addressBox->setEnabled(true);
    // Cleared before applyMinimumSize, so the full minimum returns unless a session is logged in.
    m_fullScreen = false;
    HideAllControls(false);
    applyMinimumSize();
    Q_EMIT fullScreenLeft();
}

void ScreenView::HideAllControls(bool hide)
{
    Trace("HideAllControls");
    if (hide) {
        m_shownBefore.clear();
        // Records whether each control was visible, in m_controls order, then hides it. A control
        // already deleted records false.
        for (const auto& w : m_controls) {
            m_shownBefore.push_back(w && !w->isHidden());
            if (w)
                w->hide();
        }
    } else {
        // Only controls recorded as visible come back. The bounds check covers controls that have
        // no record.
        for (size_t i = 0; i < m_controls.size(); ++i)
            if (m_controls[i] && i < m_shownBefore.size() && m_shownBefore[i])
                m_controls[i]->show();
    }
    if (m_window) {
        if (QMenuBar* bar = m_window->menuBar())
            bar->setVisible(!hide);
        if (QStatusBar* bar = m_window->statusBar())
            bar->setVisible(!hide);
    }
}
