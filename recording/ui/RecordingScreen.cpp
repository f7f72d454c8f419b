/*
 * Answers RecordingControl's questions about the screen from the client display and the session:
 * the view mode, the cameras shown in the tiles, the session's failed cameras, and a tile's last
 * picture and texts. setRecording forwards to the video client.
 */
#include "recording/ui/RecordingScreen.h"

#include "session/Session.h"
#include "video/TTCPClient.h"
#include "video/ui/TClientDisplay.h"
#include "video/ui/TileGeometry.h"

#include <QLabel>

bool RecordingScreen::fullView() const
{
    return m_display.displayMode() == TClientDisplay::Full;
}

quint32 RecordingScreen::layoutCameras() const
{
    return m_display.tileCameras().mask(m_display.displayMode());
}

quint32 RecordingScreen::failedCameras() const
{
    return m_session.facts().failedMask;
}

int RecordingScreen::firstTileOf(int camera) const
{
    const int mode = m_display.displayMode();
    const auto cameras = m_display.tileCameras().cameras(mode);
    const int tiles = TileGeometry::TileCount(mode);
    // Tiles are numbered from 1, and the search stops at whichever is smaller, the mode's tile
    // count or the cameras listed. The first tile showing the camera wins, and 0 means it is not
    // on screen.
    for (int tile = 1; tile <= tiles && tile <= int(cameras.size()); ++tile)
        if (cameras[size_t(tile - 1)] == camera)
            return tile;
    return 0;
}

RecordingControl::TileShot RecordingScreen::tile(int tile) const
{
    RecordingControl::TileShot shot;
    shot.jpeg = m_display.lastJpeg(tile);
    // A tile without a title or status label leaves that text empty.
    if (const QLabel* title = m_display.titleBar(tile))
        shot.caption = title->text();
    if (const QLabel* status = m_display.statusBar(tile))
        shot.status = status->text();
    shot.pixelAspect = m_display.pixelAspect();
    return shot;
}

void RecordingScreen::setRecording(bool on)
{
    m_session.videoClient().setRecording(on);
}
