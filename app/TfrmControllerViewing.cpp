// The main window's wiring of the viewing aids: zoom and statistics on the tiles, the playback timeline,
// the "Auto" resolution and the choices remembered between runs.
#include "app/TfrmController.h"
#include "archive/ui/ArchiveSession.h"
#include "layouts/WindowSizing.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/ScreenView.h"
#include "protocol/UnitClock.h"
#include "search/EventSearch.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/SessionState.h"
#include "session/StartModes.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ViewerPreferences.h"
#include "viewing/ui/RememberedChoices.h"
#include "viewing/ui/TileViewing.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QScreen>
#include <QVBoxLayout>

void TfrmController::wireViewing()
{
    // A child too, so that it is found like the window's other parts; the pointer makes it go before the display.
    m_viewing = std::make_unique<TileViewing>(*m_display, m_session->videoClient(), this);
    // The picture menu offers both, and their keys work anywhere in the window.
    m_popupCameras->addSeparator();
    m_popupCameras->addAction(m_viewing->resetZoomAction());
    m_popupCameras->addAction(m_viewing->statisticsAction());
    addAction(m_viewing->resetZoomAction());
    addAction(m_viewing->statisticsAction());

    // A session asked for on the command line or by a connection file brings its own layout and resolution.
    const bool startRequest =
        m_commandLine.outcome() == CommandLine::Outcome::Session || !m_commandLine.connectionFilePath().isEmpty();
    m_choices = new RememberedChoices(m_paths, startRequest, *this,
                                      {m_selection.get(), m_display.get(), m_cameraButtons, m_playbackPanel}, this);
    connect(m_popupCameras, &CameraPopupMenu::stretchToFillToggled, m_choices, &RememberedChoices::setStretchToFill);
    ConnectionLifecycle& life = m_session->lifecycle();
    connect(&life, &ConnectionLifecycle::connecting, this, [this] {
        // A new session shows whole pictures, and takes the remembered choices once logged in.
        m_viewing->resetAllZoom();
        m_choices->sessionStarting();
    });
    connect(m_session.get(), &Session::loginStateChanged, m_choices, [choices = m_choices](int state) {
        if (state == SessionState::LoggedIn)
            choices->sessionLoggedIn();
    });

    // The timeline under the pictures, while a playback session runs.
    m_timeline = new TimelineBar(*this, centralWidget());
    m_pictureColumn->addWidget(m_timeline);
    for (QAction* jump : m_timeline->jumpActions())
        addAction(jump);
    connect(m_timeline, &TimelineBar::gotoRequested, this,
            [this](qint64 seconds) { m_selection->GotoTimeT(qint32(seconds)); });
    connect(m_timeline, &TimelineBar::markClicked, m_eventSearch.get(), &EventSearch::PlayEvent);
    connect(m_eventSearch.get(), &EventSearch::rowsChanged, this, [this] {
        std::vector<Timeline::Mark> marks;
        const QList<EventRows::Row>& rows = m_eventSearch->rows();
        for (int i = 0; i < rows.size(); ++i)
            marks.push_back({qint64(rows.at(i).when.seconds), i, rows.at(i).camera});
        m_timeline->timeline().setMarks(std::move(marks));
        m_timeline->strip()->update();
    });

    const ViewerPreferences preferences(m_paths);
    if (const QByteArray geometry = preferences.windowGeometry(); !geometry.isEmpty()) {
        restoreGeometry(geometry);
    } else if (const QScreen* shown = screen()) {
        // The first start: a good share of the screen, centred; the size is remembered from then on.
        const QRect available = shown->availableGeometry();
        QRect frame({}, WindowSizing::FirstStartSize(available.size()));
        frame.moveCenter(available.center());
        resize(frame.size());
        move(frame.topLeft());
    }
    if (const std::optional<int> layout = m_choices->startLayout())
        m_session->startModes().setLayoutAfterConnect(*layout);
}

bool TfrmController::timelineActive() const
{
    return isLoggedIn() && m_selection->play().Playback();
}

bool TfrmController::timelineHidden() const
{
    return m_screenView->FullScreen();
}

std::optional<qint64> TfrmController::pictureSeconds() const
{
    if (archiveOpen())
        return m_archive->shownSeconds();
    const quint64 time = m_session->lifecycle().pictureTime();
    if (time == 0)
        return std::nullopt;
    return qint64(UnitClock::UnitTime::fromU64(time).seconds);
}

void TfrmController::saveRememberedChoices()
{
    ViewerPreferences(m_paths).setWindowGeometry(saveGeometry());
}
