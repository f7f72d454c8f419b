#pragma once

#include "layouts/CameraLayout.h"
#include "layouts/PlayState.h"
#include "layouts/ui/LayoutContext.h"
#include "session/SessionCameras.h"

#include <QObject>
#include <QPointer>
#include <optional>

class CameraButtonPanel;
class PlaybackPanel;
class TClientDisplay;

// Carries out what CameraLayout and PlayState decide: it listens to the camera buttons, the transport, the
// tiles and the display toolbar, applies the layout and play-state rules, and acts on the display and the
// panels. What belongs to the session (channels, the control transport, other windows) it asks for with the
// signals below, which the main window connects.
class CameraSelection : public QObject, public SessionCameras
{
    Q_OBJECT

Q_SIGNALS:
    // The display switched to another layout (the window ticks its layout menu's item).
    void layoutModeChanged(int mode);
    // Over the control transport.
    void imageControlRequested(const Messages::ImageControlRequest& request);
    // ChannelClose with value 1.
    void channelCloseRequested();
    // Marks the session not logged in and closes the video channel.
    void videoChannelCloseRequested();
    void videoChannelOpenRequested(bool playback);
    void tcpControlCloseRequested(); // when connected
    void tcpControlOpenRequested();  // when the session does not use UDP
    void freshConnectionCleared();
    void posTextCleared();
    void telemetryControlsShown(bool show);
    void activeTileChanged(int tile); // for the video channel client
    void warningRequested(const QString& caption, const QString& text);
    void infoRequested(const QString& text);

public:
    CameraSelection(const LayoutContext& context, TClientDisplay* display, CameraButtonPanel* cameras,
                    PlaybackPanel* playback, QObject* parent = nullptr);

    CameraLayout& layout() { return m_layout; }
    const CameraLayout& layout() const { return m_layout; }
    PlayState& play() { return m_play; }
    const PlayState& play() const { return m_play; }

    // The session's side (SessionCameras).
    void ResetForNewConnection() override;
    // The video channel's connect reply: the unit's cameras on the camera buttons. The reply of a fresh
    // connection also starts every layout from the viewable cameras; a reopened channel keeps the selection.
    void ConnectReply(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask, quint32 channelId,
                      bool fresh) override;
    void TakeRecordedSessionStart(UnitClock::UnitTime unitTime, bool featureReply) override;
    // A session started from the command line or a connection file: its camera in the full view, or the
    // first viewable camera when it cannot be viewed.
    void ShowStartCamera(int camera) override;
    void ShowLayout(int mode) override;
    void SetGotoControls(const QString& time, const QString& date) override;
    quint32 CurrentMask() const override { return m_layout.CurrentMask(); }
    int Resolution() const override { return m_layout.Resolution(); }
    // Such a session asking for recorded pictures: playback forward from `from`, or from where playback
    // last left off, with the transport showing it.
    Messages::ImageControlRequest StartRecordedSession(std::optional<UnitClock::UnitTime> from) override;
    Messages::ImageControlRequest SessionPlayRequest() const override;
    // Rewind, Forward and Play are offered only when the user may play recordings.
    void SetPlaybackAllowed(bool allowed) override;
    // A System Status: keeps the selection on viewable cameras and asks for pictures again.
    void SystemStatus(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask);
    void SetCameraControlState();
    // Re-ask for the current layout's pictures (only while logged in).
    void RequestPictures();

    // Operator actions (also reachable from the panels' and the display's signals).
    void CamButtonClick(int camera);
    void TileClick(int tile);
    // The test panel's Active Quad buttons: the tile becomes the selected one, as a click makes it.
    void SelectTile(int tile);
    void TileDoubleClick(int tile);
    void FullClick(bool onlyWhenNotFull);
    void MultiClick();
    void LayoutMenuItemClick(int mode);
    void ResolutionClick(int resolution) override;
    void LiveClick(bool fromToolbar);
    void PlayClick(bool fromToolbar);
    void RewindClick();
    void ForwardClick();
    void PauseClick(bool fromToolbar);
    void FrameReviewClick(bool fromToolbar);
    void FrameAdvanceClick(bool fromToolbar);
    void RewindDblClick();
    void ForwardDblClick();
    void ToolbarSpeedChangeFF(int speed);
    void ToolbarSpeedChangeREW(int speed);
    void TrackBar1Change(int position);
    void GotoClick();
    // The go-to of a time (unit seconds) once it is known: the typed go-to and the timeline both end here.
    void GotoTimeT(qint32 timeT);
    void TimeNowClick();
    void DateNowClick();

    // The event panel: opening it shows the full layout paused; an event is replayed in the full view of its
    // camera from the event's time, played or still; closing it gives the play controls back.
    void OpenForEvents();
    void ReplayEvent(int camera, UnitClock::UnitTime from, bool still);
    void CloseEvents();

    // The picture side of the window's full-screen view and of its restore.
    void EnterFullScreenView();
    void LeaveFullScreenView();

    void Apply(const LayoutEffects& effects);
    void Apply(const PlayState::TransportAction& action);

private:
    void connectPanels();
    void installToolbarHandlers();
    void CheckTelemetryEnabled();
    void PublishTileCameras();
    // The display, its toolbar and the Full and Multi buttons show the layout's current mode.
    void ShowCurrentMode();
    void AfterTransport();
    bool loggedIn() const;

    const LayoutContext& m_context;
    CameraLayout m_layout;
    PlayState m_play;
    QPointer<CameraButtonPanel> m_cameras;
    QPointer<PlaybackPanel> m_playback;
    TClientDisplay* m_display = nullptr;
};
