#pragma once

#include "protocol/StatusMessages.h"
#include "video/DisplayMode.h"

#include <QtGlobal>
#include <array>
#include <vector>

class PlayState;

// One thing the main window must do after a layout operation. Operations return them in the order they are
// to be carried out; the layout has already changed its own state when they are returned.
struct LayoutEffect
{
    enum Kind
    {
        ClearPosText,            // empty the POS text window
        PublishTileCameras,      // copy CurrentTileCameras() to the display and the video channel client
        PublishActiveTile,       // copy the active tile of the current mode to the video channel client
        HighlightActiveQuadrant, // value: the tile whose title bar turns red, 0 for none (Full)
        PressCameraButton,       // value: camera whose button is pressed
        SetDisplayMode,          // value: the layout the display switches to
        CheckTelemetryEnabled,   // apply TelemetryVisibility() with the window's playback and full-screen state
        RequestPictures,         // send PictureRequest() over the session's control transport
        ClearVideoDisplay,
        PressFullButton,
        PressMultiButton,
        PressLayoutButton, // the display toolbar's button of the current layout
        WarnNoCameras,     // message box "This unit has no cameras attached", caption "Warning"
    };
    Kind kind;
    int value = 0;
    friend bool operator==(const LayoutEffect&, const LayoutEffect&) = default;
};
using LayoutEffects = std::vector<LayoutEffect>;

// Which cameras are shown and how: the layout, the camera of every tile of every layout, the active tile of
// each layout and the mask of cameras asked of the unit for each layout. The masks always equal the tables.
class CameraLayout
{
public:
    using DisplayMode = Layouts::DisplayMode;
    using enum Layouts::DisplayMode;
    enum Resolution : int
    {
        Lo = 0,
        Med = 1,
        Hi = 2,
    };
    static constexpr int ModeCount = Layouts::DisplayModeCount;
    static constexpr int MaxCameras = 16;
    // The camera table of every layout, in the order full, quad, five plus one, six, eight plus two, nine,
    // twelve plus one, sixteen.
    static constexpr int TableEntries = 65;

    struct TelemetryVisibility
    {
        bool panel = false;       // the telemetry panel (DisplayTelemetryControls)
        bool presetLabel = false; // the display's PresetLabel in full-screen view
        friend bool operator==(const TelemetryVisibility&, const TelemetryVisibility&) = default;
    };
    struct CameraMenuItem
    {
        bool visible = false;
        bool checked = false;
    };

    CameraLayout();

    // The state of a new connection: Full on camera 1, tile n shows camera n, tile 1 active, Hi resolution.
    void ResetForNewConnection();

    // Facts about the unit's cameras (connect reply, System Status); masks keep bits of cameras 1..16 only.
    void SetUnitCameras(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask);
    void SetLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }
    void SetChannelId(quint32 channelId) { m_channelId = channelId; }

    int CameraCount() const { return m_cameraCount; }
    quint32 ViewableMask() const { return m_viewableMask; }
    quint32 TelemetryMask() const { return m_telemetryMask; }
    quint32 FailMask() const { return m_failMask; }
    bool LoggedIn() const { return m_loggedIn; }

    int CurrentMode() const { return m_mode; }
    int LastMultiMode() const { return m_lastMultiMode; }
    int FullCamera() const { return m_fullCamera; }
    int Resolution() const { return m_resolution; }
    // Camera of a tile (1-based) of a layout; 0 outside the layout.
    int TileCamera(int mode, int tile) const;
    // The selected tile of a layout (always 1 for Full).
    int ActiveTile(int mode) const;
    quint32 CameraMask(int mode) const;
    quint32 CurrentMask() const { return CameraMask(m_mode); }
    // The cameras of the current layout's tiles, tile 1 first, 0 past its last tile.
    std::array<int, MaxCameras> CurrentTileCameras() const;
    // The camera the operator is looking at: the full camera, or the active tile's camera.
    int ActiveCamera() const;
    // The 65-entry table in the order given by TableEntries.
    std::array<quint32, TableEntries> Tables() const;

    static int TileCount(int mode);
    static int TableOffset(int mode);
    static bool IsCameraInMask(int camera, quint32 mask);
    static quint32 CameraBit(int camera);
    // The highest multi layout that Multi cycles to for a unit with this many cameras.
    static int HighestMultiMode(int cameraCount);
    // Whether a layout menu item is shown (Ctrl held shows them all).
    static bool LayoutMenuItemVisible(int mode, int cameraCount, bool ctrlHeld);

    LayoutEffects ChangeCamera(int camera);
    LayoutEffects SelectTile(int tile);
    LayoutEffects SetTileCamera(int mode, int tile, int camera);
    LayoutEffects SetFullCamera(int camera);
    LayoutEffects SetLayoutMode(int mode);
    int NextMultiMode();
    // The Full button released (only acts outside Full) and the display toolbar's Full (always acts).
    LayoutEffects FullButtonClick(bool onlyWhenNotFull);
    // The Multi button released or the display toolbar's Multi.
    LayoutEffects MultiButtonClick();
    // A layout menu item.
    LayoutEffects LayoutMenuItemClick(int mode);
    LayoutEffects ToggleFullOnDoubleClick(int tile);
    LayoutEffects SetInitialCameras();
    // The lowest-numbered viewable camera, 0 when none is viewable.
    int LowestViewableCamera() const;
    // A System Status changed the viewable cameras: every tile (and the full view) showing a camera that is
    // not viewable moves to the lowest viewable camera. Returns whether anything changed.
    bool ReplaceNonViewableCameras();

    // The request that asks for the current layout's pictures in the current play state.
    Messages::ImageControlRequest PictureRequest(const PlayState& play) const;
    // A resolution button: stores it and returns the live request to send.
    Messages::ImageControlRequest SetResolution(int resolution);

    TelemetryVisibility TelemetryVisibilityFor(bool playback, bool fullScreen) const;
    CameraMenuItem CameraMenuItemState(int camera) const;

private:
    static bool ValidMode(int mode) { return mode >= 0 && mode < ModeCount; }
    void RecomputeMask(int mode);
    void StoreFullCamera(int camera);
    void AppendSelectTile(LayoutEffects& effects, int tile);
    void AppendSetLayoutMode(LayoutEffects& effects, int mode);
    void AppendChangeCamera(LayoutEffects& effects, int camera);

    int m_mode = Full;
    int m_lastMultiMode = Quad;
    int m_fullCamera = 1;
    std::array<int, TableEntries> m_tables{}; // entry TableOffset(Full) mirrors m_fullCamera
    std::array<int, ModeCount> m_activeTile{};
    std::array<quint32, ModeCount> m_masks{};
    int m_resolution = Hi;

    int m_cameraCount = MaxCameras;
    quint32 m_viewableMask = 0;
    quint32 m_telemetryMask = 0;
    quint32 m_failMask = 0;
    bool m_loggedIn = false;
    quint32 m_channelId = 0;
};
