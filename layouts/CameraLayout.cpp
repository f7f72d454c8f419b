/*
 * Keeps the camera tables, active tiles and request masks of every layout for one unit, and turns
 * operator actions into ordered LayoutEffect lists for the main window. All tables share one
 * 65-entry array addressed through TileCount and TableOffset. Every write goes through
 * RecomputeMask or StoreFullCamera, so each mask matches its tiles and the Full entry mirrors
 * m_fullCamera. Public operations wrap Append* helpers, which let compound actions such as
 * ToggleFullOnDoubleClick chain several steps into one list. Without a login several operations
 * still change the tables but return fewer or no effects.
 */
#include "layouts/CameraLayout.h"

#include "diagnostics/DebugLog.h"
#include "layouts/PlayState.h"

#include <QString>

namespace {

constexpr std::array<int, CameraLayout::ModeCount> TileCounts{1, 4, 6, 6, 9, 10, 13, 16};
// Start of each mode's entries in the 65-entry table (eight plus two comes before nine there).
constexpr std::array<int, CameraLayout::ModeCount> Offsets{0, 1, 5, 11, 27, 17, 36, 49};
// The multi layouts in the order their tables are filled, checked and logged.
constexpr std::array<int, 7> MultiModesInTableOrder{
    CameraLayout::Quad, CameraLayout::FivePlusOne,   CameraLayout::Six,    CameraLayout::EightPlusTwo,
    CameraLayout::Nine, CameraLayout::TwelvePlusOne, CameraLayout::Sixteen};
constexpr quint32 AllCameraBits = 0xFFFF;

void Trace(const char* name)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QLatin1String(name) + QStringLiteral("()"));
}

} // namespace

CameraLayout::CameraLayout()
{
    ResetForNewConnection();
}

// Only the layout side is reset; unit facts, login state and channel id stay as they are.
void CameraLayout::ResetForNewConnection()
{
    m_mode = Full;
    m_lastMultiMode = Quad;
    for (int mode = 0; mode < ModeCount; ++mode) {
        for (int t = 0; t < TileCount(mode); ++t)
            m_tables[size_t(TableOffset(mode) + t)] = t + 1;
        m_activeTile[size_t(mode)] = 1;
        RecomputeMask(mode);
    }
    m_fullCamera = 1;
    m_resolution = Hi;
}

void CameraLayout::SetUnitCameras(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask)
{
    // The count is clamped into 1..16: 0 becomes 1 and 20 becomes 16. Bits of cameras above 16 are
    // dropped from every mask.
    m_cameraCount = qBound(1, cameraCount, MaxCameras);
    m_viewableMask = viewableMask & AllCameraBits;
    m_telemetryMask = telemetryMask & AllCameraBits;
    m_failMask = failMask & AllCameraBits;
}

int CameraLayout::TileCount(int mode)
{
    // Invalid modes have no tiles, so TileCamera and the per-tile loops do nothing for them.
    return ValidMode(mode) ? TileCounts[size_t(mode)] : 0;
}

int CameraLayout::TableOffset(int mode)
{
    return ValidMode(mode) ? Offsets[size_t(mode)] : -1;
}

bool CameraLayout::IsCameraInMask(int camera, quint32 mask)
{
    return (mask & CameraBit(camera)) != 0;
}

quint32 CameraLayout::CameraBit(int camera)
{
    // Cameras outside 1..32 give no bit, so an empty tile (camera 0) adds nothing to a mask; the
    // bound keeps the shift below 32.
    return camera >= 1 && camera <= 32 ? 1u << (camera - 1) : 0u;
}

// This caps NextMultiMode, which steps by mode value and wraps to Quad once it passes the cap.
int CameraLayout::HighestMultiMode(int cameraCount)
{
    if (cameraCount <= 4)
        return Quad;
    if (cameraCount <= 6)
        return Six;
    if (cameraCount <= 9)
        return EightPlusTwo;
    return Sixteen;
}

bool CameraLayout::LayoutMenuItemVisible(int mode, int cameraCount, bool ctrlHeld)
{
    // Full never has a menu item; Quad is always offered, and Ctrl shows every multi layout.
    if (!ValidMode(mode) || mode == Full)
        return false;
    if (ctrlHeld || mode == Quad)
        return true;
    // Example: with 7 cameras Quad, FivePlusOne, Six, Nine and EightPlusTwo show, while
    // TwelvePlusOne and Sixteen need more than 9.
    switch (mode) {
    case FivePlusOne:
    case Six:
        return cameraCount > 4;
    case Nine:
    case EightPlusTwo:
        return cameraCount > 6;
    default:
        return cameraCount > 9;
    }
}

int CameraLayout::TileCamera(int mode, int tile) const
{
    // Invalid modes fail here too, since their tile count is 0, before TableOffset's -1 could
    // index the table.
    if (tile < 1 || tile > TileCount(mode))
        return 0;
    return m_tables[size_t(TableOffset(mode) + tile - 1)];
}

int CameraLayout::ActiveTile(int mode) const
{
    return ValidMode(mode) ? m_activeTile[size_t(mode)] : 1;
}

quint32 CameraLayout::CameraMask(int mode) const
{
    return ValidMode(mode) ? m_masks[size_t(mode)] : 0;
}

std::array<int, CameraLayout::MaxCameras> CameraLayout::CurrentTileCameras() const
{
    std::array<int, MaxCameras> cameras{};
    for (int t = 1; t <= TileCount(m_mode); ++t)
        cameras[size_t(t - 1)] = TileCamera(m_mode, t);
    return cameras;
}

int CameraLayout::ActiveCamera() const
{
    return m_mode == Full ? m_fullCamera : TileCamera(m_mode, ActiveTile(m_mode));
}

std::array<quint32, CameraLayout::TableEntries> CameraLayout::Tables() const
{
    std::array<quint32, TableEntries> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = quint32(m_tables[i]);
    return out;
}

// The mask is rebuilt from the mode's tiles: a camera shown in two tiles sets one bit, and bits of
// replaced cameras vanish.
void CameraLayout::RecomputeMask(int mode)
{
    quint32 mask = 0;
    for (int t = 1; t <= TileCount(mode); ++t)
        mask |= CameraBit(TileCamera(mode, t));
    m_masks[size_t(mode)] = mask;
}

void CameraLayout::StoreFullCamera(int camera)
{
    // The full camera, its table entry and the Full mask change together here, and nowhere else.
    m_fullCamera = camera;
    m_tables[size_t(TableOffset(Full))] = camera;
    RecomputeMask(Full);
}

LayoutEffects CameraLayout::ChangeCamera(int camera)
{
    LayoutEffects effects;
    AppendChangeCamera(effects, camera);
    return effects;
}

void CameraLayout::AppendChangeCamera(LayoutEffects& effects, int camera)
{
    Trace("ChangeCamera");
    // An out-of-range camera returns no effects and leaves every table as it was.
    if (camera < 1 || camera > MaxCameras) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("ChangeCamera : camera %1 out of range").arg(camera));
        return;
    }
    effects.push_back({LayoutEffect::ClearPosText});
    // In a multi layout only the active tile of the current mode takes the camera; other modes'
    // tables are untouched.
    if (m_mode == Full) {
        StoreFullCamera(camera);
    } else {
        m_tables[size_t(TableOffset(m_mode) + ActiveTile(m_mode) - 1)] = camera;
        RecomputeMask(m_mode);
    }
    effects.push_back({LayoutEffect::PublishTileCameras});
    effects.push_back({LayoutEffect::PressCameraButton, camera});
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("Change camera : Cam = %1 ID = %2").arg(camera).arg(m_channelId));
    effects.push_back({LayoutEffect::CheckTelemetryEnabled});
    effects.push_back({LayoutEffect::RequestPictures});
}

LayoutEffects CameraLayout::SelectTile(int tile)
{
    LayoutEffects effects;
    AppendSelectTile(effects, tile);
    return effects;
}

void CameraLayout::AppendSelectTile(LayoutEffects& effects, int tile)
{
    Trace("SelectTile");
    // Full has only one tile; in a multi layout an out-of-range tile falls back to 1 with a logged
    // warning.
    if (m_mode == Full) {
        tile = 1;
    } else if (tile < 1 || tile > TileCount(m_mode)) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("SelectTile : tile %1 out of range").arg(tile));
        tile = 1;
    }
    // Without a login the active tile is not stored, and only the highlight effect is returned.
    if (m_loggedIn) {
        m_activeTile[size_t(m_mode)] = tile;
        effects.push_back({LayoutEffect::PublishActiveTile, tile});
        effects.push_back({LayoutEffect::CheckTelemetryEnabled});
    }
    Trace("HighlightActiveQuadrant");
    effects.push_back({LayoutEffect::HighlightActiveQuadrant, m_mode == Full ? 0 : tile});
    if (m_loggedIn) {
        const int camera = ActiveCamera();
        // In Full the button is always pressed; in a multi layout only when the active tile's
        // camera is viewable.
        if (m_mode == Full || IsCameraInMask(camera, m_viewableMask))
            effects.push_back({LayoutEffect::PressCameraButton, camera});
    }
}

LayoutEffects CameraLayout::SetTileCamera(int mode, int tile, int camera)
{
    Trace("SetTileCamera");
    if (!ValidMode(mode)) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("SetTileCamera : mode %1 out of range").arg(mode));
        return {};
    }
    if (mode == Full)
        return SetFullCamera(camera);
    // Unlike ChangeCamera, bad input is corrected rather than refused: camera and tile fall back
    // to 1. Any mode's table can be set, not only the current one's.
    if (camera < 1 || camera > MaxCameras)
        camera = 1;
    if (tile < 1 || tile > TileCount(mode))
        tile = 1;
    m_tables[size_t(TableOffset(mode) + tile - 1)] = camera;
    RecomputeMask(mode);
    // The table changes even without a session; effects come only with a login.
    if (!m_loggedIn)
        return {};
    return {{LayoutEffect::PublishTileCameras}, {LayoutEffect::CheckTelemetryEnabled}, {LayoutEffect::RequestPictures}};
}

LayoutEffects CameraLayout::SetFullCamera(int camera)
{
    Trace("SetFullCamera");
    if (camera < 1 || camera > MaxCameras)
        camera = 1;
    StoreFullCamera(camera);
    // The full camera is stored in any mode, but the display is told only while it shows Full.
    if (!m_loggedIn || m_mode != Full)
        return {};
    return {{LayoutEffect::PublishTileCameras}, {LayoutEffect::CheckTelemetryEnabled}, {LayoutEffect::RequestPictures}};
}

LayoutEffects CameraLayout::SetLayoutMode(int mode)
{
    LayoutEffects effects;
    AppendSetLayoutMode(effects, mode);
    return effects;
}

void CameraLayout::AppendSetLayoutMode(LayoutEffects& effects, int mode)
{
    Trace("SetLayoutMode");
    // An invalid mode falls back to Full and returns no effects, even with a login.
    if (!ValidMode(mode)) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("SetLayoutMode : mode %1 out of range").arg(mode));
        m_mode = Full;
        return;
    }
    m_mode = mode;
    // Without a session the layout only takes effect when the next one starts.
    if (!m_loggedIn)
        return;
    // The tile selection (highlight, camera button) comes before the display switch; then the
    // tiles are published, telemetry checked and pictures requested.
    AppendSelectTile(effects, ActiveTile(mode));
    effects.push_back({LayoutEffect::SetDisplayMode, mode});
    effects.push_back({LayoutEffect::PublishTileCameras});
    effects.push_back({LayoutEffect::CheckTelemetryEnabled});
    effects.push_back({LayoutEffect::RequestPictures});
    effects.push_back({LayoutEffect::ClearVideoDisplay});
}

int CameraLayout::NextMultiMode()
{
    Trace("NextMultiMode");
    // Example: with 4 cameras the cap is Quad, so every call returns Quad. The last multi layout
    // is updated as a side effect.
    int next = m_lastMultiMode + 1;
    if (next > HighestMultiMode(m_cameraCount))
        next = Quad;
    m_lastMultiMode = next;
    return next;
}

LayoutEffects CameraLayout::FullButtonClick(bool onlyWhenNotFull)
{
    LayoutEffects effects;
    if (onlyWhenNotFull && m_mode == Full)
        return effects;
    // ClearVideoDisplay is pushed even without a login, where AppendSetLayoutMode adds nothing.
    AppendSetLayoutMode(effects, Full);
    effects.push_back({LayoutEffect::ClearVideoDisplay});
    return effects;
}

LayoutEffects CameraLayout::MultiButtonClick()
{
    LayoutEffects effects;
    // From Full, Multi returns to the last multi layout without advancing; inside a multi layout
    // it steps to the next one.
    const int mode = m_mode == Full ? m_lastMultiMode : NextMultiMode();
    AppendSetLayoutMode(effects, mode);
    effects.push_back({LayoutEffect::ClearVideoDisplay});
    return effects;
}

LayoutEffects CameraLayout::LayoutMenuItemClick(int mode)
{
    LayoutEffects effects;
    if (!ValidMode(mode) || mode == Full) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("Layout menu : mode %1 out of range").arg(mode));
        return effects;
    }
    AppendSetLayoutMode(effects, mode);
    effects.push_back({LayoutEffect::PressMultiButton});
    // Recorded so that Multi from Full and a double-click in Full come back to this layout.
    m_lastMultiMode = mode;
    return effects;
}

LayoutEffects CameraLayout::ToggleFullOnDoubleClick(int tile)
{
    Trace("ToggleFullOnDoubleClick");
    LayoutEffects effects;
    if (m_mode != Full) {
        // An out-of-range tile falls back to tile 1.
        if (tile < 1 || tile > TileCount(m_mode))
            tile = 1;
        const int camera = TileCamera(m_mode, tile);
        // Stored before the mode switch, so the tile selection inside it already presses the
        // double-clicked camera; ChangeCamera then stores it again and adds its own effects.
        StoreFullCamera(camera);
        AppendSetLayoutMode(effects, Full);
        AppendChangeCamera(effects, camera);
        effects.push_back({LayoutEffect::PressFullButton});
        effects.push_back({LayoutEffect::PressLayoutButton});
        effects.push_back({LayoutEffect::ClearVideoDisplay});
    } else {
        // In Full a double-click returns to the last multi layout, with its tables and active tile
        // unchanged.
        AppendSetLayoutMode(effects, m_lastMultiMode);
        effects.push_back({LayoutEffect::ClearVideoDisplay});
        effects.push_back({LayoutEffect::PressMultiButton});
        effects.push_back({LayoutEffect::PressLayoutButton});
    }
    return effects;
}

LayoutEffects CameraLayout::SetInitialCameras()
{
    Trace("SetInitialCameras");
    std::vector<int> viewable;
    for (int camera = 1; camera <= MaxCameras; ++camera)
        if (IsCameraInMask(camera, m_viewableMask))
            viewable.push_back(camera);
    // With no viewable camera only a warning comes back; tables, masks and active tiles stay as
    // they were.
    if (viewable.empty())
        return {{LayoutEffect::WarnNoCameras}};

    // The full camera is the first viewable camera within the unit's count, else the lowest
    // viewable camera above it.
    int full = viewable.front();
    for (int camera = 1; camera <= m_cameraCount; ++camera) {
        if (IsCameraInMask(camera, m_viewableMask)) {
            full = camera;
            break;
        }
    }
    StoreFullCamera(full);
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("SetInitialCameras : Setting Full camera mask to %1").arg(CameraMask(Full)));

    // Tiles take the viewable cameras in turn, wrapping around: with cameras 2, 5 and 7 viewable
    // the quad shows 2, 5, 7, 2.
    for (int mode : MultiModesInTableOrder) {
        for (int t = 0; t < TileCount(mode); ++t)
            m_tables[size_t(TableOffset(mode) + t)] = viewable[size_t(t) % viewable.size()];
        // Masks follow the tables at once, so the first request already asks for the cameras shown.
        RecomputeMask(mode);
    }
    // Every layout, Full included, starts on tile 1.
    m_activeTile.fill(1);

    static const std::array<const char*, ModeCount> Captions{
        "Initial Full Camera Mask :", "Initial Quad Camera Mask :", "Initial 5+1  Camera Mask :",
        "Initial Six  Camera Mask :", "Initial 8+2  Camera Mask :", "Initial Nine Camera Mask :",
        "Initial 12+1 Camera Mask :", "Initial 16   Camera Mask :"};
    // Full first, then table order, matching the captions one for one.
    static const std::array<int, ModeCount> LoggedModes{Full,         Quad, FivePlusOne,   Six,
                                                        EightPlusTwo, Nine, TwelvePlusOne, Sixteen};
    for (size_t i = 0; i < LoggedModes.size(); ++i)
        WriteDebugLine(Diagnostics::General, QLatin1String(Captions[i]) + QString::number(CameraMask(LoggedModes[i])));
    return {{LayoutEffect::PublishTileCameras}};
}

int CameraLayout::LowestViewableCamera() const
{
    for (int camera = 1; camera <= MaxCameras; ++camera)
        if (IsCameraInMask(camera, m_viewableMask))
            return camera;
    return 0;
}

bool CameraLayout::ReplaceNonViewableCameras()
{
    const int lowest = LowestViewableCamera();
    // With no viewable camera nothing is replaced and false is returned.
    if (lowest == 0)
        return false;
    bool changed = false;
    if (!IsCameraInMask(m_fullCamera, m_viewableMask)) {
        StoreFullCamera(lowest);
        changed = true;
    }
    // Example: with cameras 3 and 4 viewable, a quad showing 1, 2, 3, 4 becomes 3, 3, 3, 4, and
    // its mask drops from 0xF to 0xC.
    for (int mode : MultiModesInTableOrder) {
        for (int t = 0; t < TileCount(mode); ++t) {
            int& camera = m_tables[size_t(TableOffset(mode) + t)];
            if (!IsCameraInMask(camera, m_viewableMask)) {
                camera = lowest;
                changed = true;
            }
        }
        RecomputeMask(mode);
    }
    return changed;
}

Messages::ImageControlRequest CameraLayout::PictureRequest(const PlayState& play) const
{
    Trace("RequestPictures");
    // Playback asks for the recorded pictures of the same mask; live requests carry the stored
    // resolution.
    if (play.Playback())
        return play.RecordedRequest(CurrentMask());
    return Messages::LiveImageControl(CurrentMask(), quint32(m_resolution));
}

Messages::ImageControlRequest CameraLayout::SetResolution(int resolution)
{
    static const std::array<const char*, 3> Names{"Lo", "Med", "Hi"};
    // An out-of-range value keeps the previous resolution, yet a live request is still returned.
    // Names is indexed by the Lo, Med and Hi values 0 to 2.
    if (resolution < Lo || resolution > Hi) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("Resolution %1 out of range").arg(resolution));
    } else {
        m_resolution = resolution;
        WriteDebugLine(Diagnostics::General, QStringLiteral("Changing to %1 Res, Channel ID = %2")
                                                 .arg(QLatin1String(Names[size_t(resolution)]))
                                                 .arg(m_channelId));
    }
    return Messages::LiveImageControl(CurrentMask(), quint32(m_resolution));
}

CameraLayout::TelemetryVisibility CameraLayout::TelemetryVisibilityFor(bool playback, bool fullScreen) const
{
    Trace("CheckTelemetryEnabled");
    // Both stay hidden in playback or when the active camera has no telemetry. Otherwise full
    // screen shows only the preset label, and other views only the panel.
    if (playback || !IsCameraInMask(ActiveCamera(), m_telemetryMask))
        return {};
    return fullScreen ? TelemetryVisibility{false, true} : TelemetryVisibility{true, false};
}

CameraLayout::CameraMenuItem CameraLayout::CameraMenuItemState(int camera) const
{
    // The item is visible when the camera is viewable, and checked unless the camera is in the
    // fail mask.
    return {IsCameraInMask(camera, m_viewableMask), !IsCameraInMask(camera, m_failMask)};
}
