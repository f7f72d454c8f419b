#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// The camera buttons: how many are shown for a unit and which are enabled for its viewable cameras.
namespace CameraButtons {

struct Arrangement
{
    int shown = 4;        // buttons of cameras 1..shown are visible
    bool twoRows = false; // cameras 9 to 16 on a second row (camera 9 on the "9b" button), else one row ("9a")
    friend bool operator==(const Arrangement&, const Arrangement&) = default;
};

// DisplayCameraControls(true): 4 buttons up to 4 cameras, 6 up to 6, 9 up to 9, all 16 in two rows above.
Arrangement ArrangementFor(int cameraCount);

struct ControlState
{
    std::array<bool, 16> enabled{}; // the button of camera n+1
    int pressed = 0;                // the pressed button's camera afterwards
    std::vector<int> changeTo;      // cameras to pass to ChangeCamera, in order
};

// SetCameraControlState: a button is enabled when its camera is viewable; when the pressed button's camera
// stops being viewable, the first enabled button that is not pressed takes over (buttons of later cameras
// still have their previous state when that choice is made).
ControlState SetCameraControlState(quint32 viewableMask, int pressedCamera, const std::array<bool, 16>& enabled);

} // namespace CameraButtons
