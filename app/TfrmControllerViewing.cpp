// The main window's wiring of the viewing aids: zoom and statistics on the tiles, the playback timeline,
// the "Auto" resolution and the choices remembered between runs.
#include "app/TfrmController.h"
#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/PlaybackPanel.h"
#include "layouts/ui/ScreenView.h"
#include "search/EventSearch.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/SessionState.h"
#include "session/StartModes.h"
#include "video/TClientDisplay.h"
#include "video/TileGeometry.h"
#include "viewing/AutoResolution.h"
#include "viewing/ViewerPreferences.h"
#include "viewing/ui/TileViewing.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QSlider>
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

    ConnectionLifecycle& life = m_session->lifecycle();
    connect(&life, &ConnectionLifecycle::connecting, this, [this] {
        // A new session shows whole pictures, and takes the remembered choices once logged in.
        m_viewing->resetAllZoom();
        m_rememberedChoicesPending = true;
    });
    connect(m_session.get(), &Session::loginStateChanged, this, [this](int state) {
        if (state == SessionState::LoggedIn && m_rememberedChoicesPending) {
            m_rememberedChoicesPending = false;
            applyRememberedChoices();
        }
    });

    // The timeline under the pictures, while a playback session runs.
    m_timeline = new TimelineBar(centralWidget());
    m_pictureColumn->addWidget(m_timeline);
    m_timeline->Active = [this] {
        return isLoggedIn() && m_selection->play().Playback();
    };
    m_timeline->Hidden = [this] {
        return m_screenView->FullScreen();
    };
    m_timeline->PictureTime = [this]() -> std::optional<qint64> {
        const quint64 time = m_session->lifecycle().pictureTime();
        if (time == 0)
            return std::nullopt;
        return qint64(qint32(quint32(time >> 32)));
    };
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

    // "Auto" follows the layout; any other choice ends it. Both are remembered.
    connect(m_cameraButtons, &CameraButtonPanel::autoResolutionClicked, this, [this] {
        m_autoResolution = true;
        ViewerPreferences(m_paths).setResolution(AutoResolution::Auto);
        applyAutoResolution();
    });
    connect(m_cameraButtons, &CameraButtonPanel::resolutionClicked, this, [this](int resolution) {
        m_autoResolution = false;
        ViewerPreferences(m_paths).setResolution(resolution);
    });
    connect(m_display.get(), &TClientDisplay::layoutChanged, this, &TfrmController::applyAutoResolution);

    // The replay speed the operator sets on the slider.
    QSlider* slider = m_playbackPanel->TrackBar1();
    connect(slider, &QSlider::actionTriggered, this,
            [this, slider](int) { ViewerPreferences(m_paths).setReplaySpeed(slider->sliderPosition()); });
    // The layout the operator works in (layout changes of a starting or ending session are not choices).
    connect(m_selection.get(), &CameraSelection::layoutModeChanged, this, [this](int mode) {
        if (isLoggedIn())
            ViewerPreferences(m_paths).setLayout(mode);
    });

    const ViewerPreferences preferences(m_paths);
    if (const QByteArray geometry = preferences.windowGeometry(); !geometry.isEmpty())
        restoreGeometry(geometry);
    // A session asked for on the command line or by a connection file brings its own layout and resolution.
    const bool startRequest =
        m_commandLine.outcome() == CommandLine::Outcome::Session || !m_commandLine.connectionFilePath().isEmpty();
    if (!startRequest)
        if (const std::optional<int> layout = preferences.layout())
            m_session->startModes().setLayoutAfterConnect(*layout);
}

void TfrmController::applyRememberedChoices()
{
    const ViewerPreferences preferences(m_paths);
    if (const std::optional<int> speed = preferences.replaySpeed())
        m_playbackPanel->SetSliderPosition(*speed);
    const bool startRequest =
        m_commandLine.outcome() == CommandLine::Outcome::Session || !m_commandLine.connectionFilePath().isEmpty();
    const std::optional<int> resolution = preferences.resolution();
    if (startRequest || !resolution || m_selection->play().Playback())
        return;
    if (*resolution == AutoResolution::Auto) {
        m_autoResolution = true;
        m_cameraButtons->PressAutoResolution();
        applyAutoResolution();
    } else if (*resolution != m_selection->layout().Resolution()) {
        m_selection->ResolutionClick(*resolution);
    }
}

void TfrmController::applyAutoResolution()
{
    if (!m_autoResolution || !isLoggedIn() || m_selection->play().Playback())
        return;
    const TileLayoutSnapshot snapshot = m_display->layoutSnapshot();
    std::vector<QSize> tiles;
    for (int i = 0; i < snapshot.tileCount && i < TileLayoutSnapshot::MaxTiles; ++i)
        tiles.push_back(snapshot.tileSizes[size_t(i)]);
    const bool ntsc = m_display->pixelAspect() != TileGeometry::PalPixelAspect;
    const int resolution = AutoResolution::For(tiles, ntsc);
    if (resolution != m_selection->layout().Resolution())
        m_selection->ResolutionClick(resolution);
    m_cameraButtons->PressAutoResolution();
}

void TfrmController::saveRememberedChoices()
{
    ViewerPreferences(m_paths).setWindowGeometry(saveGeometry());
}
