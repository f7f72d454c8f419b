/*
 * Stores the operator's choices through ViewerPreferences as they are made, and reapplies the
 * stored choices at the first login after each sessionStarting. An Auto click sets
 * m_autoResolution and a concrete resolution click clears it. While it is set, every layout change
 * recomputes the resolution from the tile sizes. A start request holds back the remembered layout
 * and resolution, but not the replay speed.
 */
#include "viewing/ui/RememberedChoices.h"

#include "layouts/ui/CameraButtonPanel.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/PlaybackPanel.h"
#include "platform/ConfigPaths.h"
#include "video/ui/TClientDisplay.h"
#include "video/ui/TileGeometry.h"
#include "viewing/AutoResolution.h"
#include "viewing/ViewerPreferences.h"

#include <QSlider>

RememberedChoices::RememberedChoices(const ConfigPaths& paths, bool startRequest, const LayoutContext& context,
                                     const Parts& parts, QObject* parent)
    : QObject(parent), m_paths(paths), m_startRequest(startRequest), m_context(context), m_parts(parts)
{
    // "Auto" follows the layout; any other choice ends it. Both are remembered.
    connect(parts.cameras, &CameraButtonPanel::autoResolutionClicked, this, [this] {
        m_autoResolution = true;
        // Auto is stored as its own value, so a later run restores Auto rather than whichever
        // resolution it last worked out.
        ViewerPreferences(m_paths).setResolution(AutoResolution::Auto);
        applyAutoResolution();
    });
    connect(parts.cameras, &CameraButtonPanel::resolutionClicked, this, [this](int resolution) {
        m_autoResolution = false;
        ViewerPreferences(m_paths).setResolution(resolution);
    });
    // Every layout change calls applyAutoResolution, which returns at once unless Auto is on.
    connect(parts.display, &TClientDisplay::layoutChanged, this, &RememberedChoices::applyAutoResolution);

    // The replay speed the operator sets on the slider.
    QSlider* slider = parts.playback->TrackBar1();
    // Reads sliderPosition rather than value, because when actionTriggered fires the position
    // already reflects the action but the value does not yet.
    connect(slider, &QSlider::actionTriggered, this,
            [this, slider](int) { ViewerPreferences(m_paths).setReplaySpeed(slider->sliderPosition()); });
    // The layout the operator works in (layout changes of a starting or ending session are not choices).
    connect(parts.selection, &CameraSelection::layoutModeChanged, this, [this](int mode) {
        // Changes made while not logged in come from a session starting or ending, and are not
        // stored.
        if (m_context.isLoggedIn())
            ViewerPreferences(m_paths).setLayout(mode);
    });
    // How pictures fill their tiles is the viewer's own look, whatever session it shows.
    parts.display->setStretchToFill(ViewerPreferences(m_paths).stretchToFill().value_or(false));
}

void RememberedChoices::setStretchToFill(bool on)
{
    m_parts.display->setStretchToFill(on);
    ViewerPreferences(m_paths).setStretchToFill(on);
}

std::optional<int> RememberedChoices::startLayout() const
{
    // A start request brings its own layout, so nothing is offered.
    if (m_startRequest)
        return std::nullopt;
    return ViewerPreferences(m_paths).layout();
}

void RememberedChoices::sessionLoggedIn()
{
    // Runs once per sessionStarting. Later logins without a new sessionStarting apply nothing.
    if (!m_pending)
        return;
    m_pending = false;
    applyRememberedChoices();
}

void RememberedChoices::applyRememberedChoices()
{
    const ViewerPreferences preferences(m_paths);
    if (const std::optional<int> speed = preferences.replaySpeed())
        m_parts.playback->SetSliderPosition(*speed);
    const std::optional<int> resolution = preferences.resolution();
    // The resolution is left alone for start requests, when none is stored, and while the
    // selection is in playback. The replay speed above is applied in every case.
    if (m_startRequest || !resolution || m_parts.selection->play().Playback())
        return;
    if (*resolution == AutoResolution::Auto) {
        m_autoResolution = true;
        m_parts.cameras->PressAutoResolution();
        applyAutoResolution();
    } else if (*resolution != m_parts.selection->layout().Resolution()) {
        m_parts.selection->ResolutionClick(*resolution);
    }
}

void RememberedChoices::applyAutoResolution()
{
    if (!m_autoResolution || !m_context.isLoggedIn() || m_parts.selection->play().Playback())
        return;
    const TileLayoutSnapshot snapshot = m_parts.display->layoutSnapshot();
    std::vector<QSize> tiles;
    // Takes the first tileCount sizes, never more than MaxTiles.
    for (int i = 0; i < snapshot.tileCount && i < TileLayoutSnapshot::MaxTiles; ++i)
        tiles.push_back(snapshot.tileSizes[size_t(i)]);
    // Any pixel aspect other than the PAL one is taken as NTSC.
    const bool ntsc = m_parts.display->pixelAspect() != TileGeometry::PalPixelAspect;
    const int resolution = AutoResolution::For(tiles, ntsc);
    if (resolution != m_parts.selection->layout().Resolution())
        m_parts.selection->ResolutionClick(resolution);
    // Auto is pressed again after any ResolutionClick above.
    m_parts.cameras->PressAutoResolution();
}
