// The main window's two views (normal and full-screen), the picture menu, and where the keyboard goes.
#include "app/TfrmController.h"
#include "archive/ui/ArchiveSession.h"
#include "diagnostics/ui/TestPanel.h"
#include "discovery/ui/UnitLocator.h"
#include "export/ExportAvailability.h"
#include "export/widgets/FileExportUi.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/KeyboardHome.h"
#include "layouts/ui/LayoutMenu.h"
#include "layouts/ui/ScreenView.h"
#include "recording/RecordingControl.h"
#include "recording/ui/RecordingUi.h"
#include "search/EventSearch.h"
#include "search/ui/EventPanel.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/SessionState.h"
#include "telemetry/ui/TelemetryPanel.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QPushButton>

// ---- Full screen, restore and the right-click menu of the pictures ----------------------------------

void TfrmController::wireScreenView()
{
    // The view gets the window, the picture panel m_panel1 and a list of controls; the address box
    // appears both in the list and as the last argument.
    m_screenView = new ScreenView(*this, this, m_panel1,
                                  {m_cboIPADDR, m_mmcmdInitialConnection, m_mmcmdDisconnect, m_mmcmdEvent, m_mmcmdSetup,
                                   m_pnlControlButtons, m_pnlTesting},
                                  m_cboIPADDR);
    // The event panel closes; the site-database and alarm panels are not built yet.
    connect(m_screenView, &ScreenView::sidePanelsHideRequested, this, [this] {
        // Closes only an event search that exists and is open, so a closed panel is left alone.
        if (m_eventSearch && m_eventSearch->view().page != EventSearch::Page::Closed)
            m_eventSearch->cmdEventCloseClick();
    });
    // Both directions go through ScreenViewChanged, which keeps the selection and the menu in step
    // with the view.
    connect(m_screenView, &ScreenView::fullScreenEntered, this, [this] { ScreenViewChanged(true); });
    connect(m_screenView, &ScreenView::fullScreenLeft, this, [this] { ScreenViewChanged(false); });
    connect(m_session.get(), &Session::loginStateChanged, m_screenView, &ScreenView::SessionChanged);
    // Called once now so that the view matches the login state before the first change signal
    // arrives.
    m_screenView->SessionChanged();

    m_popupCameras = new CameraPopupMenu(this);
    // Full Screen (F11) and Restore (Escape) work from the keyboard too.
    addAction(m_popupCameras->mnuFullScreen());
    // Added to the window so that their shortcuts work while the menu is closed.
    addAction(m_popupCameras->mnuRestoreScreen());
    // The menu starts in its normal-view state, matching the window at start.
    m_popupCameras->SetFullScreen(false);
    // A right press on a tile opens the menu at the mouse pointer.
    connect(m_display.get(), &TClientDisplay::tileRightPressed, this, &TfrmController::popupCamerasPopup);
    // The keyboard's way to the picture menu: Shift+F10 here, the menu key in contextMenuEvent.
    auto* pictureMenuKey = new QAction(tr("Picture Menu"), this);
    pictureMenuKey->setObjectName(QStringLiteral("actPictureMenu"));
    pictureMenuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    // From the keyboard, the menu opens over the centre of the pictures, since the mouse may be
    // anywhere.
    connect(pictureMenuKey, &QAction::triggered, this, [this] { popupCamerasAt(picturesCentre()); });
    addAction(pictureMenuKey);
    connect(m_popupCameras, &CameraPopupMenu::fullScreenClicked, m_screenView, &ScreenView::mnuFullScreenClick);
    connect(m_popupCameras, &CameraPopupMenu::restoreClicked, m_screenView, &ScreenView::mnuRestoreScreenClick);
    connect(m_popupCameras, &CameraPopupMenu::alwaysOnTopToggled, m_screenView, &ScreenView::mnuAlwaysOnTopClick);
    connect(m_popupCameras, &CameraPopupMenu::cameraClicked, m_selection.get(), &CameraSelection::CamButtonClick);
    connect(m_popupCameras, &CameraPopupMenu::aspectRatioToggled, m_layoutItems, &LayoutMenu::setMaintainAspectRatio);
}

void TfrmController::wireKeyboard()
{
    m_keyboardHome = new KeyboardHome(this, m_panel1);
    // KeyboardHome watches each of these panels, as well as the picture panel it was given.
    for (QWidget* panel : std::initializer_list<QWidget*>{m_pnlControlButtons, m_pnlTelemetry, m_pnlEvents,
                                                          m_pnlTesting, m_unitLocator.get()})
        m_keyboardHome->watch(panel);
    // Entering or leaving full screen settles the focus afterwards, not during the switch.
    connect(m_screenView, &ScreenView::fullScreenEntered, m_keyboardHome, &KeyboardHome::settleFocusLater);
    connect(m_screenView, &ScreenView::fullScreenLeft, m_keyboardHome, &KeyboardHome::settleFocusLater);
    // After the login's own windows have closed.
    connect(
        m_session.get(), &Session::loginStateChanged, m_keyboardHome,
        [home = m_keyboardHome](int state) {
            // Only LoggedIn hands the keyboard to its home; other login states leave the focus
            // where it is.
            if (state == SessionState::LoggedIn)
                home->takeKeyboard();
        },
        Qt::QueuedConnection);
}

void TfrmController::wireSessionEnd()
{
    // A session that ends in full-screen view (a time-out, the unit going away) leaves the operator with the
    // controls to connect again.
    connect(&m_session->lifecycle(), &ConnectionLifecycle::sessionEnded, m_screenView, [view = m_screenView] {
        // Restores only from full screen, since the normal view already shows the connect
        // controls.
        if (view->FullScreen())
            view->mnuRestoreScreenClick();
    });
}

// The selection is told first, then the menu's Full Screen and Restore items follow the same flag.
void TfrmController::ScreenViewChanged(bool fullScreen)
{
    if (fullScreen)
        m_selection->EnterFullScreenView();
    else
        m_selection->LeaveFullScreenView();
    m_popupCameras->SetFullScreen(fullScreen);
}

// The menu key on a control without a menu of its own opens the picture menu, over the pictures.
void TfrmController::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse right-click goes to the base class; only a menu-key request opens the picture menu
    // here.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    popupCamerasAt(picturesCentre());
    // Accepted so that the event does not go on to the parent widgets.
    event->accept();
}

QPoint TfrmController::picturesCentre() const
{
    // Mapped to screen coordinates because the menu pops up at a global position.
    return m_panel1->mapToGlobal(m_panel1->rect().center());
}

void TfrmController::popupCamerasPopup()
{
    popupCamerasAt(QCursor::pos());
}

// The menu is prepared again before each popup, from the current playback, view, layout, recording
// and session masks. The archive adds to that state, and the export items follow the unit's
// version, its interval and the Export right.
void TfrmController::popupCamerasAt(const QPoint& globalPosition)
{
    const SessionState& session = m_session->facts();
    CameraPopupMenu::State state;
    state.playback = m_selection->play().Playback();
    state.playMode = m_selection->play().PlayMode();
    state.fullScreen = m_screenView->FullScreen();
    state.fullLayout = m_display->displayMode() == TClientDisplay::Full;
    state.aviRecording = m_recording->control().AviRecordingStarted();
    state.stretchToFill = m_display->stretchToFill();
    state.viewableMask = session.viewableMask;
    state.failMask = session.failedMask;
    for (const QString& title : session.titles)
        state.titles << title;
    // Called after the session's fields are filled in, so that the archive's cameras are added to
    // the same state.
    m_archive->describeCameras(state);
    m_popupCameras->mnuMaintainAspectRatio()->setChecked(m_layoutItems->maintainAspectRatio());
    m_popupCameras->Prepare(state);
    m_fileExport->PrepareMenu(ExportAvailability::UnitExports(session.unitVersion, session.interval),
                              session.hasRight(SessionState::Export));
    m_popupCameras->popup(globalPosition);
}
