#pragma once

#include <QSize>
#include <vector>

// The "Auto" resolution choice: the smallest of Lo, Med and Hi whose pictures are at least as large as the
// largest tile of the layout, so that no tile shows a picture stretched up; Hi when none is.
namespace AutoResolution {

// The live resolutions as the buttons number them (0 Lo, 1 Med, 2 Hi).
enum Choice : int
{
    Lo = 0,
    Med = 1,
    Hi = 2,
    Auto = 3, // remembered as a choice; never sent
};

// The picture size of a live resolution: CIF, 2CIF and 4CIF of the unit's video standard.
QSize PictureSize(int resolution, bool ntsc);
// The resolution for tiles of these sizes (empty sizes are left out); Hi when there are none.
int For(const std::vector<QSize>& tiles, bool ntsc);

} // namespace AutoResolution
