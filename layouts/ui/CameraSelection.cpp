/*
 * Connects the camera button panel, the playback panel and the client display to two model
 * objects, m_layout for the tile layout and m_play for playback. Each handler refreshes m_layout's
 * logged-in flag where the model needs it, asks a model for either a list of LayoutEffects or a
 * PlayState::TransportAction, and hands the result to the matching Apply overload. Apply turns
 * each item into widget updates or emitted signals for requests, channel opens and closes, and
 * messages. Any of the three widgets may be null, and the code checks each one before use. Every
 * transport action ends in AfterTransport, which presses the play-state buttons again on both the
 * panel and the display toolbar.
 */
#include "layouts/ui/CameraSelection.h"

#include "diagnostics/DebugLog.h"
#include "layouts/CameraButtons.h"
#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/PlaybackPanel.h"
#include "session/GotoTime.h"
#include "video/ui/TClientDisplay.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

namespace {

// Logs the name with "()" appended to the function-trace channel, e.g. Trace("CamButtonClick")
// writes "CamButtonClick()".
void Trace(const char* name)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QLatin1String(name) + QStringLiteral("()"));
}

} // namespace

CameraSelection::CameraSelection(const LayoutContext& context, TClientDisplay* display, CameraButtonPanel* cameras,
                                 PlaybackPanel* playback, QObject* parent)
    : QObject(parent), m_context(context), m_cameras(cameras), m_playback(playback), m_display(display)
{
    // Both steps depend only on the pointers the initializer list has just stored.
    connectPanels();
    installToolbarHandlers();
}

bool CameraSelection::loggedIn() const
{
    return m_context.isLoggedIn();
}

void CameraSelection::connectPanels()
{
    if (m_cameras) {
        connect(m_cameras, &CameraButtonPanel::cameraClicked, this, &CameraSelection::CamButtonClick);
        // The panel's Full button passes true, so a Full layout is left as it is; the display
        // toolbar calls FullClick(false) instead.
        connect(m_cameras, &CameraButtonPanel::fullReleased, this, [this] { FullClick(true); });
        connect(m_cameras, &CameraButtonPanel::multiReleased, this, &CameraSelection::MultiClick);
        connect(m_cameras, &CameraButtonPanel::resolutionClicked, this, &CameraSelection::ResolutionClick);
        connect(m_cameras, &CameraButtonPanel::layoutMenuItemClicked, this, &CameraSelection::LayoutMenuItemClick);
    }
    if (m_playback) {
        // Panel buttons pass false for fromToolbar; the display's toolbar handlers pass true,
        // which changes the trace name and, for Pause, the model call.
        connect(m_playback, &PlaybackPanel::liveClicked, this, [this] { LiveClick(false); });
        connect(m_playback, &PlaybackPanel::playClicked, this, [this] { PlayClick(false); });
        connect(m_playback, &PlaybackPanel::rewindClicked, this, &CameraSelection::RewindClick);
        connect(m_playback, &PlaybackPanel::forwardClicked, this, &CameraSelection::ForwardClick);
        connect(m_playback, &PlaybackPanel::pauseClicked, this, [this] { PauseClick(false); });
        connect(m_playback, &PlaybackPanel::frameReviewClicked, this, [this] { FrameReviewClick(false); });
        connect(m_playback, &PlaybackPanel::frameAdvanceClicked, this, [this] { FrameAdvanceClick(false); });
        connect(m_playback, &PlaybackPanel::rewindDoubleClicked, this, &CameraSelection::RewindDblClick);
        connect(m_playback, &PlaybackPanel::forwardDoubleClicked, this, &CameraSelection::ForwardDblClick);
        connect(m_playback, &PlaybackPanel::sliderChanged, this, &CameraSelection::TrackBar1Change);
        connect(m_playback, &PlaybackPanel::gotoClicked, this, &CameraSelection::GotoClick);
        connect(m_playback, &PlaybackPanel::timeNowClicked, this, &CameraSelection::TimeNowClick);
        connect(m_playback, &PlaybackPanel::dateNowClicked, this, &CameraSelection::DateNowClick);
    }
    if (m_display) {
        connect(m_display, &TClientDisplay::tileClicked, this, &CameraSelection::TileClick);
        // A right press goes to the same handler as a left click, so it also selects the tile.
        connect(m_display, &TClientDisplay::tileRightPressed, this, &CameraSelection::TileClick);
        connect(m_display, &TClientDisplay::tileDoubleClicked, this, &CameraSelection::TileDoubleClick);
    }
}

void CameraSelection::installToolbarHandlers()
{
    // Without a display there are no toolbar callbacks to set, so none of these handlers are
    // installed.
    if (!m_display)
        return;
    // Every toolbar command also empties the preset label.
    const auto clearPreset = [this] {
        if (m_display->presetLabel())
            m_display->presetLabel()->clear();
    };
    // Assigning the display's callback members replaces any handler set before, so calling this a
    // second time leaves only these lambdas in place.
    m_display->OnToolbarLive = [this, clearPreset](QObject*) {
        clearPreset();
        LiveClick(true);
    };
    m_display->OnToolbarPlay = [this, clearPreset](QObject*) {
        clearPreset();
        PlayClick(true);
    };
    m_display->OnToolbarPause = [this, clearPreset](QObject*) {
        clearPreset();
        PauseClick(true);
    };
    m_display->OnToolbarFrameReview = [this, clearPreset](QObject*) {
        clearPreset();
        FrameReviewClick(true);
    };
    m_display->OnToolbarFrameAdvance = [this, clearPreset](QObject*) {
        clearPreset();
        FrameAdvanceClick(true);
    };
    m_display->OnSpeedChangeFF = [this, clearPreset](QObject*, int speed) {
        clearPreset();
        ToolbarSpeedChangeFF(speed);
    };
    m_display->OnSpeedChangeREW = [this, clearPreset](QObject*, int speed) {
        clearPreset();
        ToolbarSpeedChangeREW(speed);
    };
    // The layout commands are the only toolbar handlers that leave the preset label alone.
    m_display->OnToolbarFull = [this](QObject*) {
        Trace("mnuFullClick");
        FullClick(false);
    };
    m_display->OnToolbarQuad = [this](QObject*) {
        Trace("mnuQuadClick");
        MultiClick();
    };
}

void CameraSelection::PublishTileCameras()
{
    Trace("PublishTileCameras");
    if (!m_display)
        return;
    // Fills the display's table for every mode, not only the current one, with tiles numbered from
    // 1, and then publishes it once.
    for (int mode = 0; mode < CameraLayout::ModeCount; ++mode)
        for (int tile = 1; tile <= CameraLayout::TileCount(mode); ++tile)
            m_display->tileCameras().setCamera(mode, tile, m_layout.TileCamera(mode, tile));
    m_display->publishTileCameras();
}

void CameraSelection::CheckTelemetryEnabled()
{
    const bool fullScreen = m_context.isFullScreen();
    // Which telemetry parts show depends on both playback and full-screen state; the preset label
    // is set here directly, while the panel is reached only through the signal.
    const CameraLayout::TelemetryVisibility visible = m_layout.TelemetryVisibilityFor(m_play.Playback(), fullScreen);
    if (m_display && m_display->presetLabel())
        m_display->presetLabel()->setVisible(visible.presetLabel);
    Q_EMIT telemetryControlsShown(visible.panel);
}

void CameraSelection::RequestPictures()
{
    // Nothing is requested while logged out; the request itself is built by m_layout from the
    // current playback state.
    if (!loggedIn())
        return;
    Q_EMIT imageControlRequested(m_layout.PictureRequest(m_play));
}

// Effects run in list order, so a model that puts PublishTileCameras before RequestPictures has
// the display's table up to date before the request goes out.
void CameraSelection::Apply(const LayoutEffects& effects)
{
    m_layout.SetLoggedIn(loggedIn());
    for (const LayoutEffect& effect : effects) {
        switch (effect.kind) {
        case LayoutEffect::ClearPosText:
            Q_EMIT posTextCleared();
            break;
        case LayoutEffect::PublishTileCameras:
            PublishTileCameras();
            break;
        case LayoutEffect::PublishActiveTile:
            Q_EMIT activeTileChanged(effect.value);
            break;
        case LayoutEffect::HighlightActiveQuadrant:
            // Colours the title bar of the tile equal to effect.value red and resets all the
            // others; a value outside 1..TileCount resets every tile.
            if (m_display)
                for (int tile = 1; tile <= TClientDisplay::TileCount; ++tile)
                    m_display->setTitleBarColour(tile, tile == effect.value ? QColor(255, 0, 0) : QColor());
            break;
        case LayoutEffect::PressCameraButton:
            if (m_cameras)
                m_cameras->PressCamera(effect.value);
            break;
        case LayoutEffect::SetDisplayMode:
            // The mode goes to the display and also out through layoutModeChanged, even with no
            // display.
            if (m_display)
                m_display->SetDisplayMode(effect.value);
            Q_EMIT layoutModeChanged(effect.value);
            break;
        case LayoutEffect::CheckTelemetryEnabled:
            CheckTelemetryEnabled();
            break;
        case LayoutEffect::RequestPictures:
            RequestPictures();
            break;
        case LayoutEffect::ClearVideoDisplay:
            Trace("ClearVideoDisplay");
            if (m_display)
                m_display->clearTiles();
            break;
        case LayoutEffect::PressFullButton:
            if (m_cameras)
                m_cameras->PressFull();
            break;
        case LayoutEffect::PressMultiButton:
            if (m_cameras)
                m_cameras->PressMulti();
            break;
        case LayoutEffect::PressLayoutButton:
            if (m_display)
                m_display->PressLayoutButton();
            break;
        case LayoutEffect::WarnNoCameras:
            Q_EMIT warningRequested(tr("Warning"), tr("This unit has no cameras attached"));
            break;
        }
    }
}

void CameraSelection::Apply(const PlayState::TransportAction& action)
{
    // Each field of the action is applied independently, in this fixed order: the closes are
    // emitted before the reopen and the TCP open, and the slider moves before its own request.
    if (action.hideResolutionAndTelemetry) {
        if (m_cameras)
            m_cameras->DisplayResolution(false);
        Q_EMIT telemetryControlsShown(false);
    }
    if (action.enablePlayControls && m_playback)
        m_playback->EnablePlayControls(*action.enablePlayControls);
    if (action.sendChannelClose)
        Q_EMIT channelCloseRequested();
    if (action.closeVideoChannel)
        Q_EMIT videoChannelCloseRequested();
    if (action.closeTcpControlChannel)
        Q_EMIT tcpControlCloseRequested();
    if (action.clearFreshConnection)
        Q_EMIT freshConnectionCleared();
    if (action.reopenVideoChannel)
        Q_EMIT videoChannelOpenRequested(m_play.Playback());
    if (action.openTcpControlChannel)
        Q_EMIT tcpControlOpenRequested();
    if (action.sliderPosition && m_playback)
        m_playback->SetSliderPosition(*action.sliderPosition);
    if (action.sliderRequest)
        Q_EMIT imageControlRequested(*action.sliderRequest);
    if (action.request) {
        // The request is copied out of the action, which is only a reference, so the delayed
        // lambda holds its own copy; the timer uses this as its context, so the request is dropped
        // if this object is destroyed first.
        const Messages::ImageControlRequest request = *action.request;
        if (action.requestDelayMs > 0)
            QTimer::singleShot(action.requestDelayMs, this, [this, request] { Q_EMIT imageControlRequested(request); });
        else
            Q_EMIT imageControlRequested(request);
    }
    if (action.buttons != PlayState::Buttons::Unchanged) {
        // PauseSet shows the pause-mode buttons on both panels; any other value apart from
        // Unchanged shows the play-mode buttons.
        const bool paused = action.buttons == PlayState::Buttons::PauseSet;
        if (m_playback) {
            if (paused)
                m_playback->DisplayPauseModeButtons();
            else
                m_playback->DisplayPlayModeButtons();
        }
        if (m_display)
            m_display->SetPauseButtons(paused);
    }
    // Runs for every action, including one whose fields are all empty.
    AfterTransport();
}

void CameraSelection::AfterTransport()
{
    // Both panels are pressed from m_play's current state, not from the action, so they show where
    // the model ended up.
    if (m_playback)
        m_playback->PressStateButton(m_play.Playback(), m_play.PlayMode());
    if (m_display)
        m_display->PressPlayStateButton(m_play.Playback(), int(m_play.PlayMode()));
}

void CameraSelection::ShowCurrentMode()
{
    // Shows m_layout's mode everywhere it is displayed: the display and its layout button, Full or
    // Multi on the panel, and the signal.
    const int mode = m_layout.CurrentMode();
    if (m_display) {
        m_display->SetDisplayMode(mode);
        m_display->PressLayoutButton();
    }
    if (m_cameras) {
        if (mode == CameraLayout::Full)
            m_cameras->PressFull();
        else
            m_cameras->PressMulti();
    }
    Q_EMIT layoutModeChanged(mode);
}

void CameraSelection::ResetForNewConnection()
{
    // Both models are reset before the widgets, because the widget updates below read from the
    // models.
    m_layout.ResetForNewConnection();
    m_play.ResetForNewConnection();
    if (m_playback) {
        m_playback->SetSliderPosition(PlayState::SliderMinimum);
        m_playback->DisplayPlayModeButtons();
        m_playback->EnablePlayControls(false);
    }
    if (m_cameras) {
        m_cameras->PressResolution(CameraLayout::Hi);
        m_cameras->DisplayResolution(true);
        // The panel starts on the Hi resolution, with resolution buttons shown and camera 1
        // pressed; playback controls start disabled, with the slider at its minimum.
        m_cameras->PressCamera(1);
    }
    if (m_display)
        m_display->SetPauseButtons(false);
    // The tile table, the layout mode and the play-state buttons are published last, from the
    // freshly reset models.
    PublishTileCameras();
    ShowCurrentMode();
    AfterTransport();
}

void CameraSelection::ConnectReply(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask,
                                   quint32 channelId, bool fresh)
{
    // The unit's masks are stored before the panel shows its buttons, so DisplayCameraControls and
    // SetCameraControlState see the new camera count and viewable mask.
    m_layout.SetUnitCameras(cameraCount, viewableMask, telemetryMask, failMask);
    m_layout.SetChannelId(channelId);
    m_layout.SetLoggedIn(loggedIn());
    if (m_cameras) {
        m_cameras->DisplayCameraControls(true, m_layout.CameraCount());
        // Resolution buttons are only offered for live pictures.
        m_cameras->DisplayResolution(!m_play.Playback());
    }
    SetCameraControlState();
    // A reply that is not fresh updates only the buttons; the initial cameras and the layout are
    // applied only for a fresh connection.
    if (!fresh)
        return;
    Apply(m_layout.SetInitialCameras());
    // A layout chosen while no session was open takes effect now.
    ShowCurrentMode();
}

void CameraSelection::ShowStartCamera(int camera)
{
    // Numbers outside 1..MaxCameras are ignored without a change.
    if (camera < 1 || camera > CameraLayout::MaxCameras)
        return;
    if (!CameraLayout::IsCameraInMask(camera, m_layout.ViewableMask())) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("Selected camera non-viewable , finding next viewable one "));
        // If no camera is viewable, LowestViewableCamera gives 0 and the requested camera is kept.
        if (const int viewable = m_layout.LowestViewableCamera())
            camera = viewable;
    }
    // The session is not up yet: this only chooses what its first request asks for.
    m_layout.SetLoggedIn(false);
    Apply(m_layout.SetLayoutMode(CameraLayout::Full));
    Apply(m_layout.SetFullCamera(camera));
    PublishTileCameras();
    ShowCurrentMode();
    if (m_cameras)
        m_cameras->PressCamera(camera);
}

Messages::ImageControlRequest CameraSelection::StartRecordedSession(std::optional<UnitClock::UnitTime> from)
{
    // The recorded session starts in the model first, so the slider position, play mode, speed and
    // start time read below come from the new session.
    m_play.BeginRecordedSession(from);
    if (m_cameras)
        m_cameras->DisplayResolution(false);
    Q_EMIT telemetryControlsShown(false);
    if (m_playback) {
        m_playback->EnablePlayControls(true);
        m_playback->SetSliderPosition(m_play.SliderPosition());
        m_playback->DisplayPlayModeButtons();
    }
    if (m_display)
        m_display->SetPauseButtons(false);
    AfterTransport();
    // Asks for recorded pictures of the current cameras from the last play time up to the open
    // end, at the model's play mode and wire speed.
    Messages::ImageControlRequest request;
    request.mode = Messages::RecordedImages;
    request.cameraMask = m_layout.CurrentMask();
    request.resolutionOrPlayMode = m_play.PlayMode();
    request.speed = m_play.WireSpeed();
    request.from = m_play.LastPlayTime();
    request.to = UnitClock::UnitTime::fromU64(UnitClock::OpenEnd);
    return request;
}

Messages::ImageControlRequest CameraSelection::SessionPlayRequest() const
{
    return m_play.SessionPlayRequest(m_layout.CurrentMask());
}

void CameraSelection::TakeRecordedSessionStart(UnitClock::UnitTime unitTime, bool featureReply)
{
    m_play.TakeRecordedSessionStart(unitTime, featureReply);
}

void CameraSelection::SetGotoControls(const QString& time, const QString& date)
{
    if (m_playback)
        m_playback->SetGotoControls(time, date);
}

void CameraSelection::ShowLayout(int mode)
{
    // Full goes through the panel's Full path, so a Full layout is left alone; every other mode is
    // handled as if picked from the layout menu.
    if (mode == CameraLayout::Full)
        FullClick(true);
    else
        LayoutMenuItemClick(mode);
}

void CameraSelection::SetPlaybackAllowed(bool allowed)
{
    if (m_playback)
        m_playback->SetPlaybackAllowed(allowed);
}

void CameraSelection::SystemStatus(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask)
{
    m_layout.SetUnitCameras(cameraCount, viewableMask, telemetryMask, failMask);
    // Tiles are published again only when a camera that is no longer viewable had to be replaced.
    if (m_layout.ReplaceNonViewableCameras())
        PublishTileCameras();
    SetCameraControlState();
    // The picture request is refreshed after every status update, but only while logged in.
    RequestPictures();
}

void CameraSelection::SetCameraControlState()
{
    if (!m_cameras)
        return;
    // CameraButtons decides from the viewable mask, the pressed camera and the current enabled
    // states which buttons to enable and which cameras to switch to.
    const CameraButtons::ControlState state = CameraButtons::SetCameraControlState(
        m_layout.ViewableMask(), m_cameras->PressedCamera(), m_cameras->EnabledStates());
    // Each switch goes through CamButtonClick, so it changes the layout and requests pictures like
    // an operator's click, and happens before the new enabled states are set.
    for (int camera : state.changeTo)
        CamButtonClick(camera);
    m_cameras->SetEnabledStates(state.enabled);
}

void CameraSelection::CamButtonClick(int camera)
{
    Trace("CamButtonClick");
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.ChangeCamera(camera));
}

void CameraSelection::TileClick(int tile)
{
    Trace("MyImageClickHandler");
    SelectTile(tile);
}

void CameraSelection::SelectTile(int tile)
{
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.SelectTile(tile));
}

void CameraSelection::TileDoubleClick(int tile)
{
    Trace("MyImageDblClickHandler");
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.ToggleFullOnDoubleClick(tile));
}

void CameraSelection::FullClick(bool onlyWhenNotFull)
{
    // The panel path logs here; the toolbar path has already logged its own name.
    if (onlyWhenNotFull)
        Trace("mmcmdFullClick");
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.FullButtonClick(onlyWhenNotFull));
}

void CameraSelection::MultiClick()
{
    Trace("mmcmdQuadClick");
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.MultiButtonClick());
}

void CameraSelection::LayoutMenuItemClick(int mode)
{
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.LayoutMenuItemClick(mode));
}

void CameraSelection::ResolutionClick(int resolution)
{
    const Messages::ImageControlRequest request = m_layout.SetResolution(resolution);
    // The panel is pressed with the resolution m_layout settled on, not the clicked value, and the
    // request goes out without a login check.
    if (m_cameras)
        m_cameras->PressResolution(m_layout.Resolution());
    Q_EMIT imageControlRequested(request);
}

void CameraSelection::LiveClick(bool fromToolbar)
{
    Trace(fromToolbar ? "mnuLiveClick" : "mmcmdLiveClick");
    // After the transport action, the resolution buttons come back and the telemetry controls are
    // checked again for live viewing.
    Apply(m_play.Live(loggedIn(), fromToolbar));
    if (m_cameras)
        m_cameras->DisplayResolution(true);
    CheckTelemetryEnabled();
}

void CameraSelection::PlayClick(bool fromToolbar)
{
    Trace(fromToolbar ? "mnuPlayClick" : "mmcmdPlayClick");
    Apply(m_play.PlayCommand(m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::RewindClick()
{
    Trace("mmcmdRewindClick");
    Apply(m_play.RewindCommand(m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::ForwardClick()
{
    Trace("mmcmdForwardClick");
    Apply(m_play.ForwardCommand(m_layout.CurrentMask()));
}

void CameraSelection::PauseClick(bool fromToolbar)
{
    Trace(fromToolbar ? "mnuPauseClick" : "mmcmdPauseClick");
    // The toolbar's Pause also passes the login state to the model; the panel's Pause uses the
    // model's plain pause command.
    Apply(fromToolbar ? m_play.ToolbarPause(m_layout.CurrentMask(), loggedIn())
                      : m_play.PauseCommand(m_layout.CurrentMask()));
}

void CameraSelection::FrameReviewClick(bool fromToolbar)
{
    Trace(fromToolbar ? "mnuFrameReviewClick" : "mmcmdFrameReviewClick");
    Apply(m_play.FrameReview(m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::FrameAdvanceClick(bool fromToolbar)
{
    Trace(fromToolbar ? "mnuFrameAdvanceClick" : "mmcmdFrameAdvanceClick");
    Apply(m_play.FrameAdvance(m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::RewindDblClick()
{
    Trace("mmcmdRewindDblClick");
    Apply(m_play.RewindDoubleClick(m_layout.CurrentMask()));
}

void CameraSelection::ForwardDblClick()
{
    Trace("mmcmdForwardDblClick");
    Apply(m_play.ForwardDoubleClick(m_layout.CurrentMask()));
}

void CameraSelection::ToolbarSpeedChangeFF(int speed)
{
    Trace("ToolbarSpeedChangeFFHandler");
    Apply(m_play.ToolbarSpeedChangeFF(speed, m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::ToolbarSpeedChangeREW(int speed)
{
    Trace("ToolbarSpeedChangeREWHandler");
    Apply(m_play.ToolbarSpeedChangeREW(speed, m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::TrackBar1Change(int position)
{
    // Every slider change goes to the model with the current camera mask; the model decides
    // whether it becomes a request.
    Apply(m_play.SliderChanged(position, m_layout.CurrentMask()));
}

void CameraSelection::GotoClick()
{
    Trace("mmcmdGotoClick");
    if (!m_playback)
        return;
    QLineEdit* time = m_playback->mskGotoTime();
    QLineEdit* date = m_playback->mskGotoDate();
    // Moving the focus commits what is being typed.
    m_playback->TrackBar1()->setFocus();
    // The time field is checked before the date field, and the first field that fails gets the
    // focus back.
    if (!time->hasAcceptableInput()) {
        time->setFocus();
        return;
    }
    if (!date->hasAcceptableInput()) {
        date->setFocus();
        return;
    }
    const GotoTime::Result result =
        GotoTime::GetTimeTFromGotoFields(time->text(), date->text(), GotoTime::DateOrder(m_playback->locale()));
    // An incomplete field only gets the focus back, while an invalid time and date shows a
    // message; only None goes on to the jump.
    switch (result.failure) {
    case GotoTime::Failure::TimeIncomplete:
        time->setFocus();
        return;
    case GotoTime::Failure::DateIncomplete:
        date->setFocus();
        return;
    case GotoTime::Failure::Invalid:
        Q_EMIT infoRequested(GotoTime::InvalidMessage());
        return;
    case GotoTime::Failure::None:
        break;
    }
    GotoTimeT(result.timeT);
}

void CameraSelection::GotoTimeT(qint32 timeT)
{
    // The button change is held back so the play or pause set is shown only after the camera's
    // layout effects have run.
    PlayState::TransportAction action = m_play.Goto(m_layout.CurrentMask(), GotoTime::GotoStartTime(timeT));
    const PlayState::Buttons buttons = action.buttons;
    action.buttons = PlayState::Buttons::Unchanged;
    Apply(action);
    // The camera is chosen again, which repeats the request from the position just reached.
    m_layout.SetLoggedIn(loggedIn());
    Apply(m_layout.ChangeCamera(m_layout.ActiveCamera()));
    PlayState::TransportAction buttonsOnly;
    buttonsOnly.buttons = buttons;
    // This Apply changes only the buttons; it also runs AfterTransport again, after the layout
    // effects.
    Apply(buttonsOnly);
}

void CameraSelection::TimeNowClick()
{
    Trace("mnuTimeNowClick");
    if (m_playback)
        m_playback->SetGotoTexts(
            GotoTime::SetGotoControlsToLocalTime(QDateTime::currentDateTime(), 0, m_playback->locale()));
}

void CameraSelection::DateNowClick()
{
    Trace("mnuDateNowClick");
    if (m_playback)
        m_playback->SetGotoTexts(
            GotoTime::SetGotoControlsToLocalTime(QDateTime::currentDateTime(), 1, m_playback->locale()));
}

void CameraSelection::EnterFullScreenView()
{
    if (m_display) {
        m_display->setFullScreen(true);
        // The display toolbar takes over from the transport: same button set, same pressed state.
        m_display->SetPauseButtons(m_playback && m_playback->PauseSetShown());
        m_display->PressPlayStateButton(m_play.Playback(), int(m_play.PlayMode()));
        // The tiles are arranged after the toolbar state is set, and telemetry is checked again
        // for the full-screen view.
        m_display->ArrangeTiles();
    }
    CheckTelemetryEnabled();
}

void CameraSelection::LeaveFullScreenView()
{
    if (m_display)
        m_display->setFullScreen(false);
    // In playback the resolution and telemetry controls stay hidden, and a paused session gets its
    // pause buttons and play controls back; live viewing only checks telemetry again.
    if (m_play.Playback()) {
        if (m_cameras)
            m_cameras->DisplayResolution(false);
        Q_EMIT telemetryControlsShown(false);
        if (m_playback && m_play.PlayMode() == PlayState::PauseOrStep) {
            m_playback->DisplayPauseModeButtons();
            m_playback->EnablePlayControls(true);
        }
    } else {
        CheckTelemetryEnabled();
    }
    AfterTransport();
    if (m_cameras) {
        // The panel's Full or Multi button is pressed again from the model's mode before the tiles
        // are arranged.
        if (m_layout.CurrentMode() == CameraLayout::Full)
            m_cameras->PressFull();
        else
            m_cameras->PressMulti();
    }
    if (m_display)
        m_display->ArrangeTiles();
}

void CameraSelection::OpenForEvents()
{
    m_layout.SetLoggedIn(loggedIn());
    // The events view always uses the Full layout, cleared and with its button pressed, before the
    // model opens the events playback.
    LayoutEffects effects = m_layout.SetLayoutMode(CameraLayout::Full);
    // The pause (or the reopened channel) that follows asks for the pictures.
    std::erase_if(effects, [](const LayoutEffect& e) { return e.kind == LayoutEffect::RequestPictures; });
    effects.push_back({LayoutEffect::ClearVideoDisplay});
    effects.push_back({LayoutEffect::PressFullButton});
    Apply(effects);
    Apply(m_play.OpenForEvents(m_layout.CurrentMask(), loggedIn()));
}

void CameraSelection::ReplayEvent(int camera, UnitClock::UnitTime from, bool still)
{
    m_layout.SetLoggedIn(loggedIn());
    LayoutEffects effects = m_layout.SetFullCamera(camera);
    // The replay's own request follows; the layout's plain request would start from the present.
    std::erase_if(effects, [](const LayoutEffect& e) { return e.kind == LayoutEffect::RequestPictures; });
    // The camera's button is pressed, and the replay asks for only that camera's bit, from the
    // given time, as a still when still is set.
    effects.push_back({LayoutEffect::PressCameraButton, camera});
    Apply(effects);
    Apply(m_play.ReplayEvent(CameraLayout::CameraBit(camera), from, still));
}

void CameraSelection::CloseEvents()
{
    // Closing events only makes the play controls usable again; the layout and the playback state
    // stay as they are.
    if (m_playback)
        m_playback->EnablePlayControls(true);
}
