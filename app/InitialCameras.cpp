/*
 * Picks a session's starting cameras from a viewable-camera bit mask, where bit n-1 stands for
 * camera n. The lowest viewable camera fills the full view, and every other layout's tiles cycle
 * through the viewable list in ascending order.
 */
#include "app/InitialCameras.h"

#include "video/TileCameras.h"
#include "video/TileGeometry.h"

#include <vector>

namespace InitialCameras {

ModeMasks DefaultMasks()
{
    return {0x1, 0xF, 0x3F, 0x3F, 0x1FF, 0x3FF, 0xFFF, 0xFFFF};
}

bool Set(TileCameras& tables, ModeMasks& masks, quint32 viewableMask, int cameraCount)
{
    std::vector<int> viewable;
    for (int camera = 1; camera <= qBound(0, cameraCount, 16); ++camera)
        if (viewableMask & (1u << (camera - 1)))
            viewable.push_back(camera);
    if (viewable.empty())
        return false;

    const int full = viewable.front();
    tables.setCamera(0, 1, full);
    // Only mode 0's mask is changed here: with camera 3 as the first viewable camera it becomes 1u
    // << 2, which is 0x4.
    masks[0] = 1u << (full - 1);
    for (int mode = 1; mode < ModeCount; ++mode) {
        for (int tile = 1; tile <= TileGeometry::TileCount(mode); ++tile)
            tables.setCamera(mode, tile, viewable[size_t(tile - 1) % viewable.size()]);
    }
    return true;
}

} // namespace InitialCameras
